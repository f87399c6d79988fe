// The workbook: where rows go, what cells hold, and the written file read
// back by a real spreadsheet program (LibreOffice, when it is installed).
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "output/workbook_writer.h"
#include "support/string_table.h"

namespace plinthor::output {
namespace {

using plinthor::testing::StringTable;

// Each sheet keeps row 0 for the header and so takes rowsPerSheet - 1 list rows: with 3 per sheet,
// list rows 0 and 1 fill sheet 0, list row 2 opens sheet 1 at row 1, and list row 4 is 4 / 2, so
// sheet 2, row 1.
TEST(SheetLayout, RowsFillASheetAndThenTheNext) {
    const struct {
        qsizetype listRow, rowsPerSheet, sheet, row;
    } cases[] = {
        {0, kSheetRowLimit, 0, 1},
        {1048574, kSheetRowLimit, 0, 1048575},  // the last row of a full sheet
        {1048575, kSheetRowLimit, 1, 1},        // under the next sheet's header
        {2 * 1048575, kSheetRowLimit, 2, 1},
        {0, 3, 0, 1}, {1, 3, 0, 2}, {2, 3, 1, 1}, {4, 3, 2, 1},
    };
    for (const auto& c : cases) {
        const SheetPlace p = PlaceRow(c.listRow, c.rowsPerSheet);
        EXPECT_EQ(p.sheet, c.sheet) << c.listRow;
        EXPECT_EQ(p.row, c.row) << c.listRow;
    }
    // The sheets a list needs: the last row's sheet and those before it.
    EXPECT_EQ(PlaceRow(1048575 - 1).sheet + 1, 1);
    // 1,048,576 rows end at index 1,048,575, one past a full sheet, so they need two sheets; five
    // rows at three per sheet end at index 4, on sheet 2, so they need three.
    EXPECT_EQ(PlaceRow(1048576 - 1).sheet + 1, 2);
    EXPECT_EQ(PlaceRow(5 - 1, 3).sheet + 1, 3);
    // An empty list still gets a sheet, with its header.
    const QTemporaryDir dir;
    // With no rows there is no last row to count from, yet one sheet is reported.
    EXPECT_EQ(WriteWorkbook(StringTable({u"Results"_qs}, {}), dir.filePath(u"empty.xlsx"_qs)).sheets, 1);
}

// The sheet layout's rules on the list's texts (they work on UTF-8).
QString ShownCellText(int column, const QString& cell) {
    // The layout function takes UTF-8 and a scratch buffer, and the buffer lives until the result
    // is back in a QString.
    QByteArray out;
    const QByteArray utf8 = cell.toUtf8();
    return QString::fromUtf8(output::ShownCellText(column, utf8, out));
}
struct CellText {
    QString escaped;
    bool cut;
};
CellText EscapedCellText(const QString& shown) {
    QByteArray out;
    const bool cut = output::EscapedCellText(shown.toUtf8(), out);
    return {QString::fromUtf8(out), cut};
}

// Column 0 keeps its equals signs, and any other column drops each one and nothing else, so "x = y
// == z" keeps both spaces around each sign and "===" becomes empty.
TEST(SheetLayout, OnlyTheFirstColumnKeepsItsEqualsSigns) {
    const struct {
        int column;
        QString cell, shown;
    } cases[] = {
        {0, u"=1+1"_qs, u"=1+1"_qs},
        {0, u"a=b"_qs, u"a=b"_qs},
        {1, u"x = y == z"_qs, u"x  y  z"_qs},
        {1, u"=SUM(A1)="_qs, u"SUM(A1)"_qs},
        {1, u"==="_qs, QString()},
        {1, u"no equals"_qs, u"no equals"_qs},
        {2, u"a=b"_qs, u"ab"_qs},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownCellText(c.column, c.cell), c.shown) << c.cell.toStdString();
}

// A look-alike of an _xHHHH_ escape, with hex of either case, has its underscore written as
// _x005F_ so it reads back literally, and U+FFFE and U+FFFF become escapes. The limit counts
// characters, a pair as one, so limit - 1 letters plus an emoji stay whole, while past the limit a
// pair or an escape is dropped in full.
TEST(SheetLayout, CellTextIsEscapedSoTheCellShowsItExactly) {
    const QString full(kCellTextLimit, u'a');
    const struct {
        const char* what;
        QString shown, escaped;
        bool cut;
    } cases[] = {
        {"plain", u"plain text"_qs, u"plain text"_qs, false},
        {"an escape look-alike", u"a_x0041_b"_qs, u"a_x005F_x0041_b"_qs, false},
        {"lower-case look-alike", u"_xabcd_"_qs, u"_x005F_xabcd_"_qs, false},
        {"not hex: unchanged", u"_x00G1_ my_file"_qs, u"_x00G1_ my_file"_qs, false},
        {"non-characters", u"a\uFFFEb\uFFFF"_qs, u"a_xFFFE_b_xFFFF_"_qs, false},
        {"pairs are one character", u"😀😀"_qs, u"😀😀"_qs, false},
        {"at the limit", full, full, false},
        {"over the limit", full + u"bc"_qs, full, true},
        {"a cut never splits a pair", full.left(kCellTextLimit - 1) + u"😀"_qs, full.left(kCellTextLimit - 1) + u"😀"_qs,
         false},
        {"pair past the limit dropped whole", full + u"😀"_qs, full, true},
        {"an escape that does not fit is dropped whole", full.left(kCellTextLimit - 3) + u"_x0041_"_qs,
         full.left(kCellTextLimit - 3), true},
    };
    for (const auto& c : cases) {
        const CellText t = EscapedCellText(c.shown);
        EXPECT_EQ(t.escaped, c.escaped) << c.what;
        EXPECT_EQ(t.cut, c.cut) << c.what;
    }
}

// ListLength of the UTF-8 must equal QString::size, which counts UTF-16 units: "Äöü" is six bytes
// but 3, "😀" is 2, and "a😀b😀" is 6.
TEST(SheetLayout, TextsAreMeasuredInTheListsOwnUnits) {
    for (const QString& text : {QString(), u"abc"_qs, u"Äöü"_qs, u"€ 中文"_qs, u"😀"_qs, u"a😀b😀"_qs, u"tab\there"_qs})
        EXPECT_EQ(ListLength(text.toUtf8()), text.size()) << text.toStdString();
}

// The width is the longest text plus two, capped at 255: 1 gives 3, 15 gives 17, and 253 reaches
// the cap; 0 leaves the default width.
TEST(SheetLayout, ColumnsAreFittedToTheirLongestText) {
    EXPECT_EQ(FittedWidth(0), 0) << "an empty column keeps the default width";
    EXPECT_EQ(FittedWidth(1), 3);
    EXPECT_EQ(FittedWidth(15), 17);
    EXPECT_EQ(FittedWidth(253), 255);
    EXPECT_EQ(FittedWidth(100000), 255);
}

// --- the written file ---

QString Quoted(const QString& text) {
    // An empty cell is an empty field, without quotes.
    if (text.isEmpty()) return {};
    QString q = text;
    // Inner quotes are doubled, so say "hi", then go becomes "say ""hi"", then go".
    return u'"' + q.replace(u'"', u"\"\""_qs) + u'"';
}

// The CSV a sheet should give: every non-empty cell quoted (the export quotes
// text cells only, so a formula or a number would show unquoted).
QString ExpectedCsv(const std::vector<QStringList>& sheetRows) {
    QString csv;
    for (const QStringList& row : sheetRows) {
        QStringList fields;
        for (const QString& cell : row) fields << Quoted(cell);
        csv += fields.join(u',') + u'\n';
    }
    return csv;
}

// Each test gets its own temporary folder for its books, the CSV output and the program's profile.
class WorkbookFile : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    // Converts every workbook to CSV, one file per sheet, in one run of the
    // spreadsheet program; empty when it is not installed.
    QString ConvertToCsv(const QStringList& books) {
        const QString soffice = QStandardPaths::findExecutable(u"soffice"_qs);
        if (soffice.isEmpty()) return {};
        const QString out = Path(u"csv"_qs);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        // The profile is kept in the temporary folder, away from the user's own. The filter
        // options give the CSV form that ExpectedCsv models, written as <book>-SheetN.csv.
        p.start(soffice, QStringList{u"--headless"_qs,
                                     u"-env:UserInstallation=file://"_qs + Path(u"lo-profile"_qs),
                                     u"--convert-to"_qs,
                                     u"csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true,true,false,false,false,-1"_qs,
                                     u"--outdir"_qs, out} +
                             books);
        // These checks are non-fatal: after a timeout the folder is still returned, and the
        // missing files then fail the comparisons.
        EXPECT_TRUE(p.waitForFinished(180000)) << "soffice did not finish";
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
        return out;
    }
    static QString Csv(const QString& folder, const QString& name) {
        QFile f(folder + u'/' + name);
        // A missing file reads as "<no name>", so the failure names it.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : u"<no "_qs + name + u'>';
    }

    QTemporaryDir dir_;
};

TEST_F(WorkbookFile, ASpreadsheetProgramReadsBackEveryCellAsText) {
    // Ten characters over the limit, giving the one cut that cutCells counts.
    const QString longCell = QString(kCellTextLimit + 10, u'w');
    // Texts a spreadsheet would otherwise read as a formula, number, date, boolean or escape, plus
    // quotes, line breaks, edge spaces, non-ASCII, a control character, a non-character, nothing
    // and too much.
    const QStringList tricky{
        u"=1+1"_qs, u"a=b"_qs, u"+1"_qs, u"-1"_qs, u"@SUM(A1)"_qs, u"0123"_qs, u"1e5"_qs, u"2024-01-02"_qs,
        u"TRUE"_qs, u"_x0041_"_qs, u"say \"hi\", then go"_qs, u"line\nbreak"_qs, u"lone\rcr"_qs, u"tab\there"_qs,
        u" lead"_qs, u"trail "_qs, u"Äöü € 中文 😀"_qs, u"ctl"_qs + QChar(1) + u"x"_qs, u"nonchar\uFFFF"_qs, QString(),
        longCell};
    std::vector<QStringList> plainRows;
    for (const QString& t : tricky) plainRows.push_back({t});
    const StringTable plain({u"Results"_qs}, plainRows);
    const StringTable withSource({u"Source Filename"_qs, u"Extraction Results"_qs},
                                 {{u"/a=b/x.rtf"_qs, u"x = y == z"_qs}, {u"=1+1"_qs, u"=1+1"_qs}});
    std::vector<QStringList> fiveRows;
    for (int i = 1; i <= 5; ++i) fiveRows.push_back({u"p"_qs + QString::number(i), u"r="_qs + QString::number(i)});
    const StringTable split({u"Source Filename"_qs, u"Extraction Results"_qs}, fiveRows);

    const WorkbookOutcome a = WriteWorkbook(plain, Path(u"plain.xlsx"_qs));
    const WorkbookOutcome b = WriteWorkbook(withSource, Path(u"source.xlsx"_qs));
    // kNoYield fills the callback slot so the fourth argument can give three rows per sheet: a
    // header and two rows each, so five rows take three sheets.
    const WorkbookOutcome c = WriteWorkbook(split, Path(u"split.xlsx"_qs), kNoYield, 3);
    ASSERT_TRUE(a.Written()) << a.description.toStdString();
    ASSERT_TRUE(b.Written()) << b.description.toStdString();
    ASSERT_TRUE(c.Written()) << c.description.toStdString();
    EXPECT_EQ(a.cutCells, 1);
    EXPECT_EQ(a.sheets, 1);
    EXPECT_EQ(c.sheets, 3);

    const QString csv = ConvertToCsv({Path(u"plain.xlsx"_qs), Path(u"source.xlsx"_qs), Path(u"split.xlsx"_qs)});
    // The outcomes above are checked even without the program; only the read-back is skipped.
    if (csv.isEmpty()) GTEST_SKIP() << "LibreOffice (soffice) is not installed: install libreoffice-calc-nogui";

    std::vector<QStringList> expectedPlain{{u"Results"_qs}};
    // Every text reads back unchanged, "=1+1" and "_x0041_" included; only the long cell is cut,
    // to kCellTextLimit characters.
    for (const QString& t : tricky) expectedPlain.push_back({t == longCell ? longCell.left(kCellTextLimit) : t});
    EXPECT_EQ(Csv(csv, u"plain-Sheet1.csv"_qs), ExpectedCsv(expectedPlain));
    EXPECT_EQ(Csv(csv, u"source-Sheet1.csv"_qs),
              ExpectedCsv({{u"Source Filename"_qs, u"Extraction Results"_qs},
                           {u"/a=b/x.rtf"_qs, u"x  y  z"_qs},
                           {u"=1+1"_qs, u"1+1"_qs}}));
    const QStringList header{u"Source Filename"_qs, u"Extraction Results"_qs};
    // Each sheet repeats the header, and the second column's "r=1" reads back as "r1".
    EXPECT_EQ(Csv(csv, u"split-Sheet1.csv"_qs), ExpectedCsv({header, {u"p1"_qs, u"r1"_qs}, {u"p2"_qs, u"r2"_qs}}));
    EXPECT_EQ(Csv(csv, u"split-Sheet2.csv"_qs), ExpectedCsv({header, {u"p3"_qs, u"r3"_qs}, {u"p4"_qs, u"r4"_qs}}));
    EXPECT_EQ(Csv(csv, u"split-Sheet3.csv"_qs), ExpectedCsv({header, {u"p5"_qs, u"r5"_qs}}));
}

TEST_F(WorkbookFile, AFullSheetOverflowsOntoASecondSheetWithTheSameHeader) {
    // 1,048,576 rows: a full sheet holds the header and 1,048,575 of them.
    constexpr qsizetype kRows = kSheetRowLimit;
    // The rows' numbers, made as they are read.
    class Numbers final : public ResultTable {
    public:
        int ColumnCount() const override { return 1; }
        QString Header(int) const override { return u"Results"_qs; }
        qsizetype RowCount() const override { return kRows; }
        // Rows are made on demand, so no million strings are held; row i shows i + 1, which puts
        // 1048576 on the second sheet at A2.
        QString Cell(qsizetype row, int) const override { return QString::number(row + 1); }
    };
    const QString path = Path(u"big.xlsx"_qs);
    const WorkbookOutcome outcome = WriteWorkbook(Numbers(), path);
    ASSERT_TRUE(outcome.Written()) << outcome.description.toStdString();
    EXPECT_EQ(outcome.sheets, 2);

    // The second sheet, read from the package: the header and the last row.
    QProcess python;
    // The sheet's XML is read straight from the xlsx package with Python's zipfile.
    python.start(u"python3"_qs,
                 {u"-c"_qs, u"import sys, zipfile; sys.stdout.write(zipfile.ZipFile(sys.argv[1]).read("
                            "'xl/worksheets/sheet2.xml').decode())"_qs,
                  path});
    if (!python.waitForStarted(10000)) GTEST_SKIP() << "no python3 here to read the package with (Windows)";
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString sheet2 = QString::fromUtf8(python.readAllStandardOutput());
    // The header and the number are both inline strings, so the number stays text.
    EXPECT_TRUE(sheet2.contains(u"<c r=\"A1\" t=\"inlineStr\"><is><t>Results</t></is></c>"_qs)) << sheet2.toStdString();
    EXPECT_TRUE(sheet2.contains(u"<c r=\"A2\" t=\"inlineStr\"><is><t>1048576</t></is></c>"_qs)) << sheet2.toStdString();
    // Nothing comes after A2, so the second sheet holds the header and one row.
    EXPECT_FALSE(sheet2.contains(u"r=\"A3\""_qs));
}

TEST_F(WorkbookFile, AFileThatCannotBeWrittenFailsAndLeavesNothing) {
    const QString path = Path(u"missing/r.xlsx"_qs);
    const WorkbookOutcome outcome = WriteWorkbook(StringTable({u"Results"_qs}, {{u"a"_qs}}), path);
    EXPECT_EQ(outcome.status, WorkbookOutcome::Status::Failed);
    EXPECT_FALSE(outcome.description.isEmpty());
    // The failure leaves no file at the path.
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(WorkbookFile, AStoppedExportLeavesNoFile) {
    // The callback answers true for its first allowed calls and false after that; even with three
    // allowed, the two-row export must end Stopped and leave no file.
    for (int allowed : {0, 1, 3}) {
        int calls = 0;
        const QString path = Path(u"stopped.xlsx"_qs);
        const WorkbookOutcome outcome =
            WriteWorkbook(StringTable({u"Results"_qs}, {{u"a"_qs}, {u"b"_qs}}), path, [&] { return calls++ < allowed; });
        EXPECT_EQ(outcome.status, WorkbookOutcome::Status::Stopped) << allowed;
        EXPECT_FALSE(QFile::exists(path)) << allowed;
    }
}

}  // namespace
}  // namespace plinthor::output
