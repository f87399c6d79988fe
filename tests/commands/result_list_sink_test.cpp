// ResultListSink: a run's results in ResultList, and "Remove duplicate
// results" judged against the list as it is: rows the user removes while the
// run goes on no longer count as held.
#include <gtest/gtest.h>

#include <QHash>

#include "commands/list_pruning.h"
#include "commands/result_list_sink.h"
#include "extract/run.h"
#include "support/memory_files.h"

namespace plinthor::commands {
namespace {

using gui::ListModel;

// Files whose texts are given, read by a run whose yields run `onYield`
// (what the user does while the window handles its events).
class Files final : public testing::MemoryFiles, public RunReport {
public:
    std::function<void()> onYield;

    void Add(const QString& path, const QStringList& lines) { MemoryFiles::Add(path, lines.join(u"\r\n"_qs)); }
    void Message(const QString&) override {}
    void FileFailed(const QString&, int, const QString&) override {}
    void BadNumber(int, const QString&, const QString&) override {}
};

// The results the list shows, "|" between them.
std::string Rows(const ListModel& m) {
    QStringList rows;
    for (qsizetype i = 0; i < m.Count(); ++i) rows << (m.Columns().size() > 1 ? m.SubItem(i) : m.Text(i));
    return rows.join(u'|').toStdString();
}

TEST(ResultListSink, RowsRemovedDuringARunNoLongerCountAsDuplicates) {
    for (const bool showSource : {false, true}) {
        SCOPED_TRACE(showSource ? "with source" : "results alone");
        Files files;
        files.Add(u"/a.rtf"_qs, {u"alpha"_qs, u"beta"_qs, u"gamma"_qs});
        files.Add(u"/b.rtf"_qs, {u"alpha"_qs, u"beta"_qs, u"delta"_qs});
        ListModel results;
        ResultListSink sink(results);
        NoDisplay display;
        // Once the first file's rows are in, the user removes those holding
        // "alpha" (Remove Results Containing X while the run goes on).
        bool removed = false;
        const Yield yield = [&] {
            if (!removed && files.converted == 1 && results.Count() == 3) {
                removed = true;
                if (showSource) RemoveRowsWithSubItemContaining(results, u"alpha"_qs);
                else RemoveRowsContaining(results, u"alpha"_qs);
            }
            return true;
        };
        RunOptions options;
        options.removeDuplicates = true;
        options.showSource = showSource;
        RunAllLines(RunParts{files, sink, files, display, yield}, options);
        ASSERT_TRUE(removed);
        // "alpha" of the second file is no duplicate of a row the list still
        // holds; "beta" is.
        EXPECT_EQ(Rows(results), "beta|gamma|alpha|delta");
    }
}

TEST(ResultListSink, TheDuplicateSetFollowsTheListItFills) {
    ListModel results;
    ResultListSink sink(results);
    sink.Clear();
    sink.SetLayout(false);
    EXPECT_FALSE(sink.Holds(u"x"_qs));
    ASSERT_TRUE(sink.Add(u"/a.rtf"_qs, Result{u"x"_qs, 1}));
    EXPECT_TRUE(sink.Holds(u"x"_qs));
    results.RemoveAt(0);
    EXPECT_FALSE(sink.Holds(u"x"_qs)) << "the row is gone";
    ASSERT_TRUE(sink.Add(u"/a.rtf"_qs, Result{u"y"_qs, 2}));
    results.AddRow(u"z"_qs);  // a row the sink did not add
    EXPECT_TRUE(sink.Holds(u"y"_qs));
    results.Clear();
    EXPECT_FALSE(sink.Holds(u"y"_qs)) << "the list was cleared";
}

}  // namespace
}  // namespace plinthor::commands
