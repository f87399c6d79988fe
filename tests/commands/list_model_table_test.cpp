// ListModelTable: the window's list as the writers read it. A workbook made
// from the list's own UTF-8 holds exactly what one made from the same texts
// as strings holds, cell for cell, in both layouts.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include "commands/list_model_table.h"
#include "output/sheet_layout.h"
#include "output/workbook_writer.h"
#include "support/string_table.h"

namespace plinthor::commands {
namespace {

using plinthor::testing::StringTable;

// The sheet's XML and the workbook's shared strings, as the file holds them.
QByteArray SheetOf(const QString& book) {
    // SheetOf asks python3's zipfile to print every worksheet part and xl/sharedStrings.xml in
    // sorted name order, each one preceded by its name and a newline. Two workbooks can then be
    // compared byte for byte on just the parts that hold cell content.
    QProcess python;
    python.start(u"python3"_qs, {u"-c"_qs,
                                 u"import sys, zipfile\n"
                                 "z = zipfile.ZipFile(sys.argv[1])\n"
                                 "for n in sorted(z.namelist()):\n"
                                 "    if n.startswith('xl/worksheets/') or n == 'xl/sharedStrings.xml':\n"
                                 "        sys.stdout.buffer.write(n.encode() + b'\\n' + z.read(n))\n"_qs,
                                 book});
    // The wait is capped at 60000 ms. A missing python3 or an unreadable archive shows up as a
    // failed expectation that carries stderr, and whatever was printed is still returned.
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

TEST(ListModelTable, AWorkbookFromTheListsOwnBytesHoldsWhatItsTextsDo) {
    // The texts cover formula-like starts, escape-shaped "_x0041_" runs, noncharacters, surrogate
    // pairs, an empty string and control characters. Two of them are longer than
    // output::kCellTextLimit, and one of those puts emoji right at the limit.
    const QStringList texts{u"=1+1"_qs, u"a=b"_qs, u"_x0041_ and _X00e9_"_qs, u"nonchar\uFFFE\uFFFF"_qs,
                            u"Äöü € 中文 😀"_qs, QString(), u"line\nbreak\ttab"_qs,
                            QString(output::kCellTextLimit - 2, u'w') + u"😀😀x"_qs,
                            QString(output::kCellTextLimit + 5, u'_')};
    QTemporaryDir dir;
    // Each pass builds the list in one layout. With showSource the path is the row text and the
    // result is its sub-item, so one row fills two columns.
    for (const bool showSource : {false, true}) {
        SCOPED_TRACE(showSource ? "with source" : "results alone");
        gui::ListModel list;
        std::vector<QStringList> rows;
        QStringList headers;
        if (showSource) {
            headers = {u"Source Filename"_qs, u"Extraction Results"_qs};
            list.SetColumns({{headers[0], 3000}, {headers[1], 4400}});
        } else {
            headers = {u"Results"_qs};
            list.SetColumns({{headers[0], 7000}});
        }
        for (qsizetype i = 0; i < texts.size(); ++i) {
            // i / 3 gives three rows in a row the same source, so rows 0 to 2 all end in "-0.rtf".
            // The path itself starts with "=" and holds "_x0041_".
            const QString source = u"/docs/=file_x0041_-"_qs + QString::number(i / 3) + u".rtf"_qs;
            if (showSource) {
                list.AddRow(source);
                list.SetLastSubItem(texts[i]);
                rows.push_back({source, texts[i]});
            } else {
                list.AddRow(texts[i]);
                rows.push_back({texts[i]});
            }
        }
        const QString fromList = dir.filePath(u"list.xlsx"_qs), fromTexts = dir.filePath(u"texts.xlsx"_qs);
        const output::WorkbookOutcome a = output::WriteWorkbook(ListModelTable(list), fromList);
        const output::WorkbookOutcome b = output::WriteWorkbook(StringTable(headers, rows), fromTexts);
        ASSERT_TRUE(a.Written()) << a.description.toStdString();
        ASSERT_TRUE(b.Written()) << b.description.toStdString();
        // Only the two texts longer than kCellTextLimit are cut, because the paths are short, so
        // the count is 2 in both layouts.
        EXPECT_EQ(a.cutCells, 2);
        EXPECT_EQ(a.cutCells, b.cutCells);
        const QByteArray sheet = SheetOf(fromList);
        // A literal "_x0041_" must be written in its escaped form "_x005F_x0041_", so that a
        // reader does not decode it into a character.
        EXPECT_TRUE(sheet.contains("_x005F_x0041_")) << sheet.left(2000).toStdString();
        // The full dump must match, so any difference between reading the list's UTF-8 and the
        // QString texts fails here.
        EXPECT_EQ(sheet, SheetOf(fromTexts));
    }
}

}  // namespace
}  // namespace plinthor::commands
