// Pruning the window's lists: the routines remove the rows the filters
// find, a huge list in one compaction, and a list changed while they yield
// is scanned again.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "commands/list_pruning.h"

namespace plinthor::commands {
namespace {

using gui::ListModel;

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
    int yields = 0;
    const Yield userActs = [&] {
        ++yields;
        if (yields == 2) m.RemoveAt(0);
        if (yields == 7) m.AddRow(u"odd late"_qs);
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
}  // namespace plinthor::commands
