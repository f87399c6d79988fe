// The modes' rules and runs without a window: fake roles that serve texts
// instead of converting files and record what the window would show, and
// the results in a ResultList model.
#include <gtest/gtest.h>

#include <QHash>

#include "commands/result_list_sink.h"
#include "extract/help_texts.h"
#include "extract/modes.h"
#include "extract/run.h"
#include "gui/list_model.h"
#include "support/memory_files.h"

#include <memory>

namespace plinthor {
namespace {

using commands::ResultListSink;
using gui::ListModel;

// Serves files from memory and records the report and display, with results going to a
// ResultListSink over a ListModel. Yields are counted, and a test may act at a chosen yield.
class FakeRun : public testing::MemoryFiles, public RunReport, public Display {
public:
    QStringList messages;
    // Both FileFailed and BadNumber add here, with the line number the run passes, such as 124 or
    // 126.
    QStringList errors;  // "line: description"
    // Progress positions, with 0 added at each SetIdle. A run of three files gives 33, 0, 67, 0,
    // 100, 0.
    QList<int> positions;
    int yields = 0;
    // Receives the running yield count, so a test can change the box at the n-th yield.
    std::function<void(int)> onYield;

    // The roles of one run whose results go to `results`.
    RunParts On(ListModel& results) {
        // Each call makes a new sink over `results` and destroys the previous one. The old
        // RunParts must not be used after a later On.
        sink_ = std::make_unique<ResultListSink>(results);
        return RunParts{*this, *sink_, *this, *this, [this] { return YieldOnce(); }};
    }
    void Message(const QString& text) override { messages << text; }
    void FileFailed(const QString&, int line, const QString& description) override {
        errors << QStringLiteral("%1: %2").arg(line).arg(description);
    }
    void BadNumber(int line, const QString&, const QString& description) override {
        errors << QStringLiteral("%1: %2").arg(line).arg(description);
    }
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void SetProgress(int position, const QString&) override { positions << position; }
    void SetProgressText(const QString&) override {}
    void SetIdle() override { positions << 0; }
    // Always returns true, so a yield never ends the run; stopping comes only from StopRequested.
    bool YieldOnce() {
        ++yields;
        if (onYield) onYield(yields);
        return true;
    }
    // Becomes true once `converted` reaches stopAfterFiles. The default of -1 never stops.
    bool StopRequested() const override { return stopAfterFiles >= 0 && converted >= stopAfterFiles; }
    int stopAfterFiles = -1;  // Esc once this many files were read

private:
    std::unique_ptr<ResultListSink> sink_;
};

// A two-column list shows as "text|sub-item" and a one-column list as its text.
QStringList Rows(const ListModel& m) {
    QStringList rows;
    for (qsizetype i = 0; i < m.Count(); ++i) rows << (m.Columns().size() > 1 ? m.Text(i) + u'|' + m.SubItem(i) : m.Text(i));
    return rows;
}

// Files are given with CRLF between lines, as the runs split them.
const QString kCrLf = QStringLiteral("\r\n");

// ---------------------------------------------------------------- containing

TEST(Containing, MatchesWithoutRegardToCaseAndTheTwoModesSplitTheLines) {
    FakeRun host;
    host.Add(QStringLiteral("/a.rtf"),
             QStringList{"RTF files", "plain", "", "Rtf", "convert.rtf", "r t f", "RTF"}.join(kCrLf));
    ListModel results;
    RunContaining(host.On(results), {}, true, [] { return QStringLiteral("rtf"); });
    EXPECT_EQ(Rows(results), (QStringList{"RTF files", "Rtf", "convert.rtf", "RTF"}));
    RunContaining(host.On(results), {}, false, [] { return QStringLiteral("rtf"); });
    EXPECT_EQ(Rows(results), (QStringList{"plain", "", "r t f"}));
    RunContaining(host.On(results), {}, true, [] { return QStringLiteral(" "); });
    EXPECT_EQ(Rows(results), (QStringList{"RTF files", "r t f"}));
    RunContaining(host.On(results), {}, true, [] { return QStringLiteral("a much longer text"); });
    EXPECT_TRUE(Rows(results).isEmpty());
    RunContaining(host.On(results), {true, false}, false, [] { return QStringLiteral("zzz"); });
    EXPECT_EQ(Rows(results).count(QString()), 1);  // one empty line survives duplicates removal
}

// The first run has no files and an empty box, and it still gives the fill-out message, so the box
// is checked before the file list. Rows stay untouched in all three runs.
TEST(Containing, EmptyBoxOrNoFilesLeaveTheResultsAlone) {
    FakeRun host;
    ListModel results;
    results.SetColumns({{QStringLiteral("Results"), 7000}});
    results.AddRow(QStringLiteral("earlier"));
    RunContaining(host.On(results), {}, true, [] { return QString(); });
    host.Add(QStringLiteral("/a.rtf"), QStringLiteral("x"));
    RunContaining(host.On(results), {}, true, [] { return QString(); });
    host.files.clear();
    RunContaining(host.On(results), {}, true, [] { return QStringLiteral("x"); });
    EXPECT_EQ(host.messages, (QStringList{"Fill out text to use to extract lines.", "Fill out text to use to extract lines.",
                                          "No files added."}));
    EXPECT_EQ(Rows(results), QStringList{"earlier"});
}

TEST(Containing, TheBoxIsReadAfreshForEveryLine) {
    FakeRun host;
    host.Add(QStringLiteral("/a.rtf"), QStringList{"apple", "banana", "apple", "banana"}.join(kCrLf));
    QString box = QStringLiteral("apple");
    // One yield for the file, then one before each line: after the second
    // line the user types another text.
    host.onYield = [&](int n) {
        if (n == 4) box = QStringLiteral("banana");
    };
    ListModel results;
    RunContaining(host.On(results), {}, true, [&] { return box; });
    EXPECT_EQ(Rows(results), (QStringList{"apple", "banana"}));
}

// ---------------------------------------------------------------- numbers

TEST(Numbers, LeadingNumberAndSixteenBitNormalisation) {
    // Leading numbers skip blanks, so "1 2" gives 12. They stop at the first non-number, so "2-5"
    // gives 2. "1e2" gives 100, and a text with no number gives 0.
    const struct {
        const char* text;
        double leading;
    } leading[] = {{"2-5", 2}, {" 2 ", 2}, {"1 2", 12}, {"abc", 0}, {"", 0}, {"40000", 40000}, {"-3x", -3},
                   {"2.5", 2.5}, {"1e2", 100}, {".5", 0.5}, {"+", 0}};
    for (const auto& c : leading) EXPECT_EQ(LeadingNumber(QString::fromLatin1(c.text)), c.leading) << c.text;

    // The whole piece must be a number. Halves round to even: 2.5 gives 2, 3.5 gives 4 and -2.5
    // gives -2. The range is -32768 to 32767. A failure leaves value empty and names the error.
    const struct {
        const char* piece;
        int value;
        const char* error;
    } pieces[] = {{" 2 ", 2, nullptr},   {"2.5", 2, nullptr},         {"3.5", 4, nullptr},
                  {"-2.5", -2, nullptr}, {"32767", 32767, nullptr},   {"-32768", -32768, nullptr},
                  {"", 0, "Type mismatch"}, {"2-5", 0, "Type mismatch"}, {"abc", 0, "Type mismatch"},
                  {"40000", 0, "Overflow"},  {"   ", 0, "Type mismatch"}};
    for (const auto& c : pieces) {
        const Integer16 number = ToInteger16(QString::fromLatin1(c.piece));
        if (c.error) {
            EXPECT_FALSE(number.value) << c.piece;
            EXPECT_EQ(number.error.toStdString(), c.error) << c.piece;
        } else {
            EXPECT_EQ(number.value, c.value) << c.piece;
        }
    }
}

TEST(Numbers, RunSelectsLinesByNumberInFileOrder) {
    FakeRun host;
    const QString letters = QStringList{"A", "B", "C", "D", "E", "F", "G"}.join(kCrLf);
    host.Add(QStringLiteral("/a.rtf"), letters);
    host.Add(QStringLiteral("/short.rtf"), QStringLiteral("x") + kCrLf + QStringLiteral("y"));
    host.Add(QStringLiteral("/end.rtf"), QStringLiteral("first") + kCrLf);
    ListModel results;
    const struct {
        const char* list;
        QStringList rows;
        int errors;
    } cases[] = {
        {"1,3,4", {"A", "C", "D", "x", "first"}, 0},
        {"4,1", {"A", "D", "x", "first"}, 0},
        {"1,,3", {"A", "C", "x", "first"}, 1},
        {"1,3,", {"A", "C", "x", "first"}, 1},
        {" 2 ", {"B", "y", ""}, 0},
        {"2-5", {"B", "y", ""}, 1},
        {"0,-1,99", {}, 0},
        {"  ", {}, 1},
        {"3,3", {"C"}, 0},
        {"40000", {}, 1},
    };
    for (const auto& c : cases) {
        host.errors.clear();
        RunByNumber(host.On(results), {}, QString::fromLatin1(c.list));
        EXPECT_EQ(Rows(results), c.rows) << c.list;
        EXPECT_EQ(host.errors.size(), c.errors) << c.list;
    }
    // Errors are cleared before each case, so this is the error from "40000".
    EXPECT_EQ(host.errors.front(), QStringLiteral("124: Overflow"));
}

TEST(Numbers, OutOfRangePieceStillMatchesByItsLeadingNumber) {
    FakeRun host;
    QStringList lines;
    for (int i = 1; i <= 40001; ++i) lines << QString::number(i);
    host.Add(QStringLiteral("/long.rtf"), lines.join(kCrLf));
    ListModel results;
    RunByNumber(host.On(results), {}, QStringLiteral("40000"));
    EXPECT_EQ(Rows(results), QStringList{"40000"});
    EXPECT_EQ(host.errors, QStringList{"124: Overflow"});
}

// ---------------------------------------------------------------- between

TEST(Between, GetTextBetweenCases) {
    // X "p" in any case and Y "n" in exact case give "pai" from "spain" and "plai" from "plain".
    // The piece keeps X and stops before Y.
    const QString rain = QStringLiteral("The rain in spain falls mainly on the plain.");
    const struct {
        QString text, x, y;
        QStringList pieces;
    } cases[] = {
        {rain, "p", "n", {"pai", "plai"}},
        {rain, "P", "n", {"pai", "plai"}},  // X matches any case
        {rain, "p", "N", {}},               // Y matches exactly
        {"abc", "b", "z", {}},              // no Y: nothing
        {"..X..Y", "X", "Y", {"X.."}},
        {"X1 X2 Y", "X", "Y", {"X1 X2 "}},  // the first X starts the piece
        {"aY XbY Xc", "X", "Y", {"Xb"}},    // after the last Y: never used
        {"Xa\r\nbY", "x", "Y", {"Xa\r\nb"}},
        {"XY", "X", "Y", {"X"}},
        {"", "X", "Y", {}},
        {"abXYcd", "XY", "Y", {}},          // an X containing Y is never found
    };
    // Each case states its expected pieces; an empty list means nothing lies between.
    for (const auto& c : cases) EXPECT_EQ(GetTextBetween(c.text, c.x, c.y), c.pieces) << c.text.toStdString();
    // The piece stops just before " target", so the closing quote stays in it.
    EXPECT_EQ(GetTextBetween(kBetweenHtmlSample, QStringLiteral("remove="), QStringLiteral(" target")),
              QStringList{QStringLiteral("remove=") + kBetweenHtmlAddress + u'"'});
}

// With duplicates removed, b.rtf's "<b>one" equals a.rtf's and is dropped, yet it still costs a
// yield: 3 file yields plus 4 piece yields. "<b></b>" gives "<b>", which is non-empty because X is
// kept. The missing file reports 126.
TEST(Between, RunAddsNonEmptyPiecesAndYieldsLikeTheOtherRuns) {
    FakeRun host;
    host.Add(QStringLiteral("/a.rtf"), QStringLiteral("<b>one</b> <b></b> <b>two</b>"));
    host.Add(QStringLiteral("/b.rtf"), QStringLiteral("<b>one</b>"));
    host.files << QStringLiteral("/missing.rtf");
    ListModel results;
    RunBetween(host.On(results), {true, true}, QStringLiteral("<B>"), QStringLiteral("</b>"));
    EXPECT_EQ(Rows(results), (QStringList{"/a.rtf|<b>one", "/a.rtf|<b>", "/a.rtf|<b>two"}));
    // Once per file and once per piece; the window keeps handling its events
    // while a file is converted.
    EXPECT_EQ(host.yields, 3 + 4);
    EXPECT_EQ(host.unyieldingConverts, 0);
    EXPECT_EQ(host.errors, QStringList{"126: File not found."});
    // The progress resets after every file.
    EXPECT_EQ(host.positions, (QList<int>{33, 0, 67, 0, 100, 0}));
    // An empty Y gives the message, and the three earlier rows stay.
    RunBetween(host.On(results), {}, QStringLiteral("x"), QString());
    EXPECT_EQ(host.messages.back(), QStringLiteral("Fill out starting text (or character) and fill out ending text (or character)."));
    EXPECT_EQ(results.Count(), 3);
}

// Yield 2 comes at the first file's piece, after its X and Y were read. The second and third files
// therefore take "<i>" and "</i>".
TEST(Between, EscStopsAfterTheFileAndXAndYAreReadForEveryFile) {
    FakeRun host;
    for (const char* name : {"/1.rtf", "/2.rtf", "/3.rtf"})
        host.Add(QString::fromLatin1(name), QStringLiteral("<b>bold</b> <i>italic</i>"));
    QString x = QStringLiteral("<b>"), y = QStringLiteral("</b>");
    // The user types other texts while the first file's pieces are added:
    // the next files use them.
    host.onYield = [&](int n) {
        if (n == 2) x = QStringLiteral("<i>"), y = QStringLiteral("</i>");
    };
    ListModel results;
    RunBetween(host.On(results), {}, [&] { return x; }, [&] { return y; });
    EXPECT_EQ(Rows(results), (QStringList{"<b>bold", "<i>italic", "<i>italic"}));

    host.onYield = nullptr;
    host.converted = 0;
    host.positions.clear();
    // The second file's piece is still added; the stop takes effect before the third file.
    host.stopAfterFiles = 2;  // Esc while the second file is read
    RunBetween(host.On(results), {}, QStringLiteral("<b>"), QStringLiteral("</b>"));
    EXPECT_EQ(Rows(results), (QStringList{"<b>bold", "<b>bold"}));
    EXPECT_EQ(host.positions, (QList<int>{33, 0, 67, 0}));  // and the display is idle
}

// ---------------------------------------------------------------- text sets

TEST(TextSet, StoredFormRoundTrips) {
    // An empty set joins to an empty string, and an empty string splits to no items rather than
    // one empty item. A trailing empty item leaves a trailing separator.
    EXPECT_EQ(JoinTextSet({}), QString());
    EXPECT_EQ(SplitTextSet(QString()), QStringList());
    EXPECT_EQ(JoinTextSet({"a", " b ", ""}), QStringLiteral("a!!!TWINE!!! b !!!TWINE!!!"));
    EXPECT_EQ(SplitTextSet(QStringLiteral("a!!!TWINE!!! b !!!TWINE!!!")), (QStringList{"a", " b ", ""}));
    // An item holding the separator comes back as two.
    EXPECT_EQ(SplitTextSet(JoinTextSet({"x!!!TWINE!!!y"})), (QStringList{"x", "y"}));
}

// Plain "i" in any case matches the "I" lines. Lines holding two items, "i" and "width" or "i" and
// "misery", appear twice. The earlier row stays first, and the header goes back to "Results".
TEST(TextSet, RunOffersALineOncePerItemAndKeepsEarlierRows) {
    FakeRun host;
    const QStringList poem{"A door just opened on a street--", "   I, lost, was passing by--",
                           "An instant 's width of warmth disclosed", "   And wealth, and company.", "",
                           "The door as sudden shut, and I,", "   I, lost, was passing by,--",
                           "Lost doubly, but by contrast most,", "   Enlightening misery."};
    host.Add(QStringLiteral("/poem.rtf"), poem.join(kCrLf));
    const QStringList items{"i", "width", "misery"};
    ListModel results;
    results.SetColumns({{QStringLiteral("Results"), 7000}});
    results.AddRow(QStringLiteral("earlier"));
    EXPECT_TRUE(RunTextSet(host.On(results), {}, [&] { return items; }));
    EXPECT_EQ(Rows(results), (QStringList{"earlier", "   I, lost, was passing by--", "An instant 's width of warmth disclosed",
                                          "An instant 's width of warmth disclosed", "The door as sudden shut, and I,",
                                          "   I, lost, was passing by,--", "   Enlightening misery.",
                                          "   Enlightening misery."}));
    EXPECT_EQ(results.Columns()[0].header, QStringLiteral("Results"));

    // Again with duplicates removed: nothing equal to an existing row is added.
    EXPECT_TRUE(RunTextSet(host.On(results), {true, false}, [&] { return items; }));
    EXPECT_EQ(results.Count(), 8);

    // With the source shown the first header reads "Results" at the end.
    ListModel withSource;
    RunTextSet(host.On(withSource), {true, true}, [&] { return items; });
    EXPECT_EQ(withSource.Columns()[0].header, QStringLiteral("Results"));
    EXPECT_EQ(withSource.Columns()[1].header, QStringLiteral("Extraction Results"));
    EXPECT_EQ(withSource.Count(), 5);
}

// With no files the run returns false. An empty set returns true, keeps the row and resets the
// header from its "Looking at" form to "Results".
TEST(TextSet, EmptySetAndEmptyFileList) {
    FakeRun host;
    ListModel results;
    results.SetColumns({{QStringLiteral("Results - Looking at: /x"), 7000}});
    results.AddRow(QStringLiteral("kept"));
    EXPECT_FALSE(RunTextSet(host.On(results), {}, [] { return QStringList{"a"}; }));
    EXPECT_EQ(host.messages.back(), QStringLiteral("No files added."));
    host.Add(QStringLiteral("/a.rtf"), QStringLiteral("a"));
    EXPECT_TRUE(RunTextSet(host.On(results), {}, [] { return QStringList(); }));
    EXPECT_EQ(host.messages.back(), QStringLiteral("Fill out combobox text to use to extract lines."));
    EXPECT_EQ(Rows(results), QStringList{"kept"});
    EXPECT_EQ(results.Columns()[0].header, QStringLiteral("Results"));
}

// ---------------------------------------------------------------- help texts

TEST(HelpTexts, LinesAreJoinedByCarriageReturns) {
    // Each help text uses carriage returns alone, so no line feed appears anywhere in them.
    EXPECT_TRUE(NumberHelpText().startsWith(QStringLiteral("If one of the files has this for content:\r\rA\rB\rC")));
    EXPECT_TRUE(NumberHelpText().contains(QStringLiteral("\rand your input is: 1,3,4\r\rthen \r\rA\rC\rD\r\rwill be extracted.\r\r")));
    EXPECT_FALSE(NumberHelpText().contains(u'\n'));
    EXPECT_TRUE(BetweenHelpText().contains(QStringLiteral("and your input is: \rp\rn\r\rthen \r\rai\rlai\r\r")));
    EXPECT_TRUE(BetweenHelpText().contains(QStringLiteral("\rremove=\r target\r\rthen \r\r") + kBetweenHtmlAddress +
                                           QStringLiteral("\r\rwill be extracted.")));
    EXPECT_TRUE(TextSetHelpText().contains(QStringLiteral("street--\r   I, lost, was passing by--\r")));
    EXPECT_TRUE(TextSetHelpText().endsWith(QStringLiteral("Results:\r\rI, lost, was passing by--\rAn instant 's width of "
                                                          "warmth disclosed\rThe door as suddent shut, and I,\rI, lost, "
                                                          "was passing by,--\rEnlightening misery.")));
}

}  // namespace
}  // namespace plinthor
