// The list filters: which rows match, which are removed, and that a huge
// list is pruned in one compaction.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "output/list_filters.h"

namespace plinthor::output {
namespace {

using platform::ListModel;

struct MatchCase {
    const char* what;
    QString text;
    QString x;
    bool matches;
};

TEST(ListFilters, MatchIsALoweredSubstringSearch) {
    const MatchCase cases[] = {
        {"same case", u"report.rtf"_qs, u"rtf"_qs, true},
        {"upper X, lower text", u"C:/docs/report.rtf"_qs, u"RTF"_qs, true},
        {"mixed case text", u"Doc.RtF"_qs, u"rtf"_qs, true},
        {"empty text never matches", QString(), u"a"_qs, false},
        {"X longer than the text", u"abc"_qs, u"abcd"_qs, false},
        {"leading blank kept", u"a b"_qs, u" b"_qs, true},
        {"leading blank needs a blank", u"ab"_qs, u" b"_qs, false},
        {"trailing blank needs a blank", u"a b"_qs, u"b "_qs, false},
        {"no wildcards", u"abc"_qs, u"a*"_qs, false},
        {"literal star", u"a*c"_qs, u"a*"_qs, true},
        {"question mark is literal", u"abc"_qs, u"a?c"_qs, false},
        {"non-ASCII lowered", u"xÄBx"_qs, u"äb"_qs, true},
        {"Cyrillic lowered", u"ПРИВЕТ мир"_qs, u"привет"_qs, true},
        {"lowering is not folding", u"straße"_qs, u"STRASSE"_qs, false},
        {"capital sharp s lowers to sharp s", u"straße"_qs, u"STRAẞE"_qs, true},
        {"tab inside", u"a\tb"_qs, u"A\tB"_qs, true},
    };
    for (const MatchCase& c : cases)
        EXPECT_EQ(LoweredContains(c.text, c.x.toLower()), c.matches) << c.what;
}

struct RemoveCase {
    const char* what;
    QStringList texts;
    QString x;
    Remove which;
    std::vector<qsizetype> removed;
};

TEST(ListFilters, CollectsThePositionsToRemove) {
    const QStringList abc{u"alpha"_qs, u"beta"_qs, u"gamma"_qs};
    const RemoveCase cases[] = {
        {"containing", abc, u"A"_qs, Remove::Matching, {0, 1, 2}},
        {"not containing", abc, u"mm"_qs, Remove::NotMatching, {0, 1}},
        {"X longer than every text: containing removes none", abc, u"alphabetagamma"_qs, Remove::Matching, {}},
        {"X longer than every text: not containing removes all", abc, u"alphabetagamma"_qs, Remove::NotMatching,
         {0, 1, 2}},
        {"adjacent matches", {u"xa"_qs, u"xb"_qs, u"c"_qs, u"xd"_qs}, u"x"_qs, Remove::Matching, {0, 1, 3}},
        {"empty text stays for containing", {QString(), u"a"_qs}, u"a"_qs, Remove::Matching, {1}},
        {"empty text goes for not containing", {QString(), u"a"_qs}, u"a"_qs, Remove::NotMatching, {0}},
        {"empty list", {}, u"a"_qs, Remove::Matching, {}},
    };
    for (const RemoveCase& c : cases) {
        std::vector<QStringList> rows;
        for (const QString& t : c.texts) rows.push_back({t});
        EXPECT_EQ(RowsToRemove(StringTable({u"Results"_qs}, rows), 0, c.x, c.which), c.removed) << c.what;
    }
}

ListModel& WithSource(ListModel& m, const std::vector<std::pair<QString, QString>>& rows) {
    m.SetColumns({{u"Source Filename"_qs, 3000}, {u"Extraction Results"_qs, 4400}});
    for (const auto& [path, text] : rows) {
        m.AddRow(path);
        m.SetLastSubItem(text);
    }
    return m;
}

QStringList Rows(const ListModel& m) {
    QStringList out;
    for (qsizetype i = 0; i < m.Count(); ++i) out << m.Text(i) + u'|' + m.SubItem(i);
    return out;
}

TEST(ListFilters, SubItemRoutinesTestTheExtractedTextNotThePath) {
    const std::vector<std::pair<QString, QString>> rows{
        {u"/alpha/a.rtf"_qs, u"beta"_qs}, {u"/b.rtf"_qs, u"ALPHA"_qs}, {u"/c.rtf"_qs, u"alphabet"_qs}};
    {
        ListModel m;
        RemoveRowsWithSubItemContaining(WithSource(m, rows), u"alpha"_qs);
        EXPECT_EQ(Rows(m), QStringList{u"/alpha/a.rtf|beta"_qs});
    }
    {
        ListModel m;
        RemoveRowsWithSubItemNotContaining(WithSource(m, rows), u"alpha"_qs);
        EXPECT_EQ(Rows(m), (QStringList{u"/b.rtf|ALPHA"_qs, u"/c.rtf|alphabet"_qs}));
    }
    {
        ListModel m;
        RemoveRowsContaining(WithSource(m, rows), u"alpha"_qs);
        EXPECT_EQ(Rows(m), (QStringList{u"/b.rtf|ALPHA"_qs, u"/c.rtf|alphabet"_qs})) << "row text is the path";
    }
    {
        ListModel m;
        RemoveRowsNotContaining(WithSource(m, rows), u"/alpha/"_qs);
        EXPECT_EQ(Rows(m), QStringList{u"/alpha/a.rtf|beta"_qs});
        EXPECT_EQ(m.Columns().size(), 2) << "columns stay";
    }
}

TEST(ListFilters, AMillionRowsArePrunedInOneCompaction) {
    constexpr qsizetype kRows = 1'000'000;
    ListModel m;
    m.SetColumns({{u"Results"_qs, 7000}});
    for (qsizetype i = 0; i < kRows; ++i) m.AddRow((i % 3 == 0 ? u"Keep "_qs : u"drop "_qs) + QString::number(i));
    m.Flush();  // the view knows every row, as after a run
    QSignalSpy resets(&m, &QAbstractItemModel::modelAboutToBeReset);
    QSignalSpy removals(&m, &QAbstractItemModel::rowsAboutToBeRemoved);

    RemoveRowsContaining(m, u"DROP"_qs);

    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(removals.count(), 0);
    ASSERT_EQ(m.Count(), (kRows + 2) / 3);
    EXPECT_EQ(m.rowCount(), m.Count());
    EXPECT_EQ(m.Text(0), u"Keep 0"_qs);
    EXPECT_EQ(m.Text(1), u"Keep 3"_qs);
    EXPECT_EQ(m.Text(m.Count() - 1), u"Keep 999999"_qs);
}

TEST(ListFilters, RowsRemovedWhileTheWindowHandlesEventsStartTheScanAgain) {
    ListModel m;
    m.SetColumns({{u"Results"_qs, 7000}});
    for (int i = 0; i < 1000; ++i) m.AddRow((i % 2 ? u"odd "_qs : u"even "_qs) + QString::number(i));
    // While the filter yields, the user removes the first row, and later a
    // run adds one: the filter removes exactly the rows that match in the
    // list as it was when its last scan began, and nothing else.
    int paces = 0;
    const Pace userActs = [&] {
        ++paces;
        if (paces == 2) m.RemoveAt(0);
        if (paces == 7) m.AddRow(u"odd late"_qs);
        return true;
    };
    EXPECT_TRUE(RemoveRowsContaining(m, u"ODD"_qs, userActs));
    ASSERT_EQ(m.Count(), 500);
    EXPECT_EQ(m.Text(0), u"even 2"_qs);
    EXPECT_EQ(m.Text(498), u"even 998"_qs);
    EXPECT_EQ(m.Text(499), u"odd late"_qs);
    // Stopped by the window closing: nothing is removed.
    EXPECT_FALSE(RemoveRowsContaining(m, u"even"_qs, [] { return false; }));
    EXPECT_EQ(m.Count(), 500);
}

TEST(ListFilters, NothingToRemoveLeavesTheViewAlone) {
    ListModel m;
    m.AddRow(u"a"_qs);
    m.Flush();
    QSignalSpy resets(&m, &QAbstractItemModel::modelAboutToBeReset);
    RemoveRowsContaining(m, u"zzz"_qs);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(m.Count(), 1);
}

}  // namespace
}  // namespace plinthor::output
