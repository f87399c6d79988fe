// Aligned text: the widths, the text file's lines and the clipboard text.
#include <gtest/gtest.h>

#include "output/aligned_text.h"
#include "support/string_table.h"

namespace plinthor::output {
namespace {

using plinthor::testing::StringTable;

// The two header sets of the results list: one column, or a source column and a results column.
const QStringList kPlain{u"Results"_qs};
const QStringList kWithSource{u"Source Filename"_qs, u"Extraction Results"_qs};

QString FileText(const ResultTable& table) {
    // The file's widths count the headers, so a header longer than every cell still sets its
    // column's width.
    const auto widths = ColumnWidths(table, Headers::Counted);
    QString text = HeaderLine(table, *widths);
    // Each row is appended in turn, and every append must report success.
    for (qsizetype r = 0; r < table.RowCount(); ++r) EXPECT_TRUE(AppendRowLine(text, table, r, *widths));
    return text;
}

struct TextCase {
    const char* what;
    QStringList headers;
    std::vector<QStringList> rows;
    QString expected;
};

TEST(AlignedText, FileLines) {
    // Each cell is padded with spaces to its column's width and followed by a tab, and each line
    // ends with "\r\n". With widths 15 and 18, "C:\a.rtf" (8 characters) gets 7 spaces and "Hello"
    // gets 13.
    const TextCase cases[] = {
        {"one column, no rows", kPlain, {}, u"Results\t\r\n"_qs},
        {"two columns, widths 15 and 18",
         kWithSource,
         {{u"C:\\a.rtf"_qs, u"Hello"_qs}},
         u"Source Filename\tExtraction Results\t\r\nC:\\a.rtf       \tHello             \t\r\n"_qs},
        {"a long cell widens the header",
         kPlain,
         {{u"a result of 19 char"_qs}, {u"x"_qs}},
         u"Results            \t\r\na result of 19 char\t\r\nx                  \t\r\n"_qs},
        {"an empty cell is all spaces", kPlain, {{QString()}}, u"Results\t\r\n       \t\r\n"_qs},
        {"cells written unchanged",
         kPlain,
         {{u"a\tb\nc\rd"_qs}},
         u"Results\t\r\na\tb\nc\rd\t\r\n"_qs},
        {"widths in UTF-16 code units", {u"R"_qs}, {{u"😀"_qs}, {u"a"_qs}}, u"R \t\r\n😀\t\r\na \t\r\n"_qs},
        {"trailing spaces of a cell stay", kPlain, {{u"x  "_qs}}, u"Results\t\r\nx      \t\r\n"_qs},
    };
    // Each case is turned into a string table and compared, with its description shown if it
    // fails.
    for (const TextCase& c : cases) EXPECT_EQ(FileText(StringTable(c.headers, c.rows)), c.expected) << c.what;
}

TEST(AlignedText, ClipboardText) {
    // Clipboard text has no header line and takes its widths from the cells only. Trailing spaces
    // are trimmed from the last column. Example: "C:\long.rtf" (11 characters) sets the first
    // width, so "C:\a.rtf" gets 3 spaces.
    const TextCase cases[] = {
        {"one column, trailing fill removed", kPlain, {{u"alpha"_qs}, {u"be"_qs}}, u"alpha\r\nbe\r\n"_qs},
        {"two columns, no header, last column unfilled",
         kWithSource,
         {{u"C:\\a.rtf"_qs, u"Hello"_qs}, {u"C:\\long.rtf"_qs, u"Hi"_qs}},
         u"C:\\a.rtf   \tHello\r\nC:\\long.rtf\tHi\r\n"_qs},
        {"empty last cell keeps the tab before it",
         kWithSource,
         {{u"a"_qs, QString()}, {u"bb"_qs, u"x"_qs}},
         u"a \t\r\nbb\tx\r\n"_qs},
        {"last cell loses its own trailing spaces", kPlain, {{u"x  "_qs}, {u"abc"_qs}}, u"x\r\nabc\r\n"_qs},
        {"trailing tab of a cell stays", kPlain, {{u"x\t "_qs}}, u"x\t\r\n"_qs},
        {"headers do not widen a column", kWithSource, {{u"a"_qs, u"b"_qs}}, u"a\tb\r\n"_qs},
        {"an all-blank row becomes an empty line", kPlain, {{u"   "_qs}, {u"a"_qs}}, u"\r\na\r\n"_qs},
        {"empty list", kPlain, {}, QString()},
    };
    // Each case is compared with its description shown if it fails.
    for (const TextCase& c : cases) EXPECT_EQ(ClipboardText(StringTable(c.headers, c.rows)), c.expected) << c.what;
}

TEST(AlignedText, ACellLongerThanItsWidthGetsNoFill) {
    QString line;
    // A cell longer than its width is written in full with no fill; a shorter one is padded. Every
    // cell still gets its tab.
    AppendCell(line, u"abcdef"_qs, 3);
    AppendCell(line, u"ab"_qs, 3);
    EXPECT_EQ(line, u"abcdef\tab \t"_qs);
}

TEST(AlignedText, WidthsCountHeadersOnlyWhenAsked) {
    const StringTable t(kWithSource, {{u"abc"_qs, u"d"_qs}, {u"ab"_qs, u"a longer result text"_qs}});
    // Counted headers win where they are longer: "Source Filename" (15) beats "abc" (3). The
    // second column's 20-character cell beats its 18-character header either way.
    EXPECT_EQ(ColumnWidths(t, Headers::Counted), (std::vector<qsizetype>{15, 20}));
    EXPECT_EQ(ColumnWidths(t, Headers::Ignored), (std::vector<qsizetype>{3, 20}));
}

TEST(AlignedText, PaceCanStopEveryPass) {
    const StringTable t(kWithSource, {{u"a"_qs, u"b"_qs}, {u"c"_qs, u"d"_qs}});
    // Widths pass: 4 cells; the text pass: one call per row and per cell.
    for (int allowed : {0, 3, 4, 6, 9}) {
        int calls = 0;
        // The yield returns true for the first `allowed` calls, and the first false return makes
        // the whole result empty.
        const Yield yield = [&] { return calls++ < allowed; };
        EXPECT_FALSE(ClipboardText(t, yield).has_value()) << allowed;
    }
    int calls = 0;
    // The yield always agrees here, so the calls counted are exactly those made: 4 + 2 + 4 = 10.
    EXPECT_EQ(ClipboardText(t, [&] { return ++calls > 0; }), u"a\tb\r\nc\td\r\n"_qs);
    EXPECT_EQ(calls, 4 + 2 + 4);
}

TEST(AlignedText, RowsThatVanishMidWayAreNotRead) {
    // A list that shrinks while the writer yields: the row count is read afresh.
    struct Shrinking final : ResultTable {
        // The row count is mutable so the yield can shrink the table from inside a const call.
        mutable qsizetype rows = 3;
        int ColumnCount() const override { return 1; }
        QString Header(int) const override { return u"R"_qs; }
        qsizetype RowCount() const override { return rows; }
        QString Cell(qsizetype row, int) const override {
            // Fails if the writer asks for a row the table no longer has.
            EXPECT_LT(row, rows);
            return QString::number(row);
        }
    } table;
    int calls = 0;
    const auto text = ClipboardText(table, [&] {
        // One column of 3 rows makes 3 width-pass yields, so the 4th call is the first of the text
        // pass. After it only row 0 remains.
        if (++calls == 4) table.rows = 1;  // after the widths pass
        return true;
    });
    // Only the row that survived is written.
    EXPECT_EQ(text, u"0\r\n"_qs);
}

}  // namespace
}  // namespace plinthor::output
