/*
 * Tests for the platform layer, each building its own objects. ListModel stores rows at once but
 * announces them to views only on Flush or FlushAll, and shows views a shortened text while
 * keeping the whole text. TextTable keeps row texts and origins through removals and swaps, and
 * gives removed rows' memory back in time-sliced steps. The other tests cover open-dialog
 * selection and filter translation, message box width, ErrorTrap's report, settings read back by a
 * child run of this same test binary, and event-loop yielding.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QFile>
#include <QTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include "platform/dialogs.h"
#include "platform/error_trap.h"
#include "platform/list_model.h"
#include "platform/message_box.h"
#include "platform/qt_dialogs.h"
#include "platform/settings_store.h"
#include "platform/text_table.h"
#include "platform/yield.h"
#include "support/fake_dialogs.h"

namespace plinthor::platform {
namespace {

// Adding 1000 rows before any flush must end in a single insertion that the tester accepts as
// consistent.
TEST(ListModel, AnnouncesAddedRowsInOneBatch) {
    ListModel model;
    // QAbstractItemModelTester checks every signal and index the model gives; Fatal mode ends the
    // test at the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetColumns({{QStringLiteral("Results"), 7000}});
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    for (int i = 0; i < 1000; ++i) model.AddRow(QString::number(i));
    EXPECT_EQ(model.Count(), 1000);
    // Count reports stored rows, while rowCount reports only the rows already announced to views.
    EXPECT_EQ(model.rowCount(), 0);  // not yet announced
    FlushAll();
    EXPECT_EQ(model.rowCount(), 1000);
    // One rowsInserted covers all 1000 rows rather than one signal for each AddRow.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(model.data(model.index(999, 0), Qt::DisplayRole).toString(), QStringLiteral("999"));
}

TEST(ListModel, RowOperations) {
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetColumns({{QStringLiteral("Source Filename"), 3000}, {QStringLiteral("Extraction Results"), 4400}});
    // A list with no rows answers false even for an empty string.
    EXPECT_FALSE(model.RowExists(QString()));  // empty list
    // Each literal holds a path and its result, separated by '|'; AddRow takes the path and
    // SetLastSubItem gives the result to the row just added.
    for (const char* row : {"/a.rtf|x", "/b.rtf|y", "/c.rtf|z"}) {
        const QStringList cells = QString::fromUtf8(row).split(u'|');
        model.AddRow(cells[0]);
        model.SetLastSubItem(cells[1]);
    }
    EXPECT_TRUE(model.RowExists(QStringLiteral("/a.rtf")));
    EXPECT_FALSE(model.RowExists(QStringLiteral("/A.rtf")));  // case-sensitive
    // Taken before the removal and the swap, so the later check shows that these changes raised
    // the revision.
    const quint64 before = model.Revision();
    model.RemoveAt(0);
    EXPECT_FALSE(model.RowExists(QStringLiteral("/a.rtf")));
    // After the removal the rows are b then c; swapping gives c then b, and each sub-item moves
    // with its row (z, then y).
    model.SwapRows(0, 1);  // a row moved by the FileList drag
    EXPECT_EQ(model.Text(0), QStringLiteral("/c.rtf"));
    EXPECT_EQ(model.SubItem(0), QStringLiteral("z"));
    EXPECT_EQ(model.SubItem(1), QStringLiteral("y"));
    EXPECT_GT(model.Revision(), before);
    model.Clear();
    EXPECT_EQ(model.Count(), 0);
    EXPECT_EQ(model.columnCount(), 2);  // clearing rows keeps the columns
    EXPECT_FALSE(model.RowExists(QStringLiteral("/b.rtf")));
}

TEST(ListModel, TheViewGetsTheBeginningOfALongText) {
    ListModel model;
    model.SetColumns({{QStringLiteral("Results"), 7000}});
    // Two non-Latin characters, then three million 'x', far longer than a view is given.
    const QString line = QStringLiteral("αβ") + QString(3'000'000, u'x');
    model.AddRow(line);
    model.Flush();
    const QString shown = model.data(model.index(0, 0), Qt::DisplayRole).toString();
    // The view receives the first kShownCharacters characters plus one ellipsis (U+2026), so its
    // length is kShownCharacters + 1.
    EXPECT_EQ(shown.size(), ListModel::kShownCharacters + 1);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("αβxxx")));
    EXPECT_EQ(shown.back(), QChar(0x2026));
    EXPECT_EQ(model.Text(0), line);  // every output reads the whole text
}

// U+FEFF at the start of a result is a character like any other, not a
// byte-order mark to drop: every output reads it back.
TEST(TextTable, KeepsALeadingZeroWidthNoBreakSpace) {
    const QString bom(QChar(0xFEFF));
    TextTable table;
    // Four placements of the mark: before text, alone, doubled, and after another character; each
    // text fills both columns of a new row.
    for (const QString& text : {bom + QStringLiteral("Apples"), bom, bom + bom, QStringLiteral("a") + bom}) {
        table.Append(text);
        table.SetLastSecond(text);
        EXPECT_EQ(table.Text(table.RowCount() - 1, 0), text);
        EXPECT_EQ(table.Text(table.RowCount() - 1, 1), text);
    }
}

TEST(TextTable, GivesTheMemoryOfRemovedRowsBackInStepsAndReadsRightBetweenThem) {
    TextTable table;
    QStringList sources, texts;
    // Ten rows share each source, and the texts carry 0 to 49 'ü', so both columns hold duplicates
    // and non-ASCII text.
    for (int i = 0; i < 20000; ++i) {
        sources << QStringLiteral("/docs/file-%1.rtf").arg(i / 10);
        texts << QStringLiteral("line %1 %2").arg(i).arg(QString(i % 50, u'ü'));
        table.Append(sources.back());
        table.SetLastSecond(texts.back());
    }
    std::vector<qsizetype> removed;
    QStringList keptSources, keptTexts;
    for (int i = 0; i < 20000; ++i) {
        // Three of every four rows go, and rows 0, 4, 8 and so on stay in order, so the kept lists
        // mirror the expected table.
        if (i % 4) removed.push_back(i);
        else keptSources << sources[i], keptTexts << texts[i];
    }
    // Measured before the removal, to compare with the memory left once compaction finishes.
    const std::size_t before = table.MemoryUse();
    table.RemoveRows(removed);
    // RemoveRows leaves the freeing of storage as pending work rather than doing it at once.
    ASSERT_TRUE(table.CompactionPending());
    // Compares both columns of every expected row, including rows appended between compaction
    // steps.
    const auto readsRight = [&] {
        for (qsizetype r = 0; r < keptTexts.size(); ++r)
            if (table.Text(r, 0) != keptSources[r] || table.Text(r, 1) != keptTexts[r]) return false;
        return true;
    };
    int steps = 0;
    // Each step gets no time budget; CompactStep returns true once compaction has finished, so the
    // body runs after each unfinished step.
    while (!table.CompactStep(std::chrono::nanoseconds(0))) {
        ++steps;
        ASSERT_TRUE(readsRight()) << "after step " << steps;
        // A run adds rows between the steps, one repeating the row above.
        keptSources << keptSources.back() << QStringLiteral("/docs/late.rtf");
        keptTexts << QStringLiteral("late %1").arg(steps) << keptTexts.back();
        // The first new row reuses the last kept source with a fresh text, the second a fresh
        // source with the last kept text.
        table.Append(keptSources[keptSources.size() - 2]);
        table.SetLastSecond(keptTexts[keptTexts.size() - 2]);
        table.Append(keptSources.back());
        table.SetLastSecond(keptTexts.back());
    }
    EXPECT_GT(steps, 1) << "done in slices";
    EXPECT_TRUE(readsRight());
    // Three quarters of the rows were removed, so less than half the earlier memory must remain.
    EXPECT_LT(table.MemoryUse(), before / 2);

    // Another change gives pending work up; the table stays right.
    removed.clear();
    // Every row but the first is removed, which leaves compaction pending again.
    for (qsizetype r = 1; r < table.RowCount(); ++r) removed.push_back(r);
    keptSources = keptSources.mid(0, 1);
    keptTexts = keptTexts.mid(0, 1);
    table.RemoveRows(removed);
    ASSERT_TRUE(table.CompactionPending());
    // One step starts the work, so the Append and Swap that follow meet compaction in progress.
    table.CompactStep(std::chrono::nanoseconds(0));
    table.Append(QStringLiteral("/x.rtf"));
    keptSources << QStringLiteral("/x.rtf");
    // Append sets only the first column; the second reads back as an empty string.
    keptTexts << QString();
    table.Swap(0, 1);
    std::swap(keptSources[0], keptSources[1]);
    std::swap(keptTexts[0], keptTexts[1]);
    EXPECT_FALSE(table.CompactionPending());
    EXPECT_TRUE(readsRight());
}

TEST(TextTable, KeepsTextsCompactlyAndGivesMemoryBack) {
    TextTable table;
    for (int i = 0; i < 1000; ++i) {
        table.Append(QStringLiteral("/docs/file-%1.rtf").arg(i / 100));  // ten rows a file: one copy each
        table.SetLastSecond(QStringLiteral("line %1 ü").arg(i));
    }
    EXPECT_EQ(table.Text(250, 0), QStringLiteral("/docs/file-2.rtf"));
    EXPECT_EQ(table.Text(250, 1), QStringLiteral("line 250 ü"));
    EXPECT_EQ(table.Utf8(3, 1), QByteArrayView("line 3 \xC3\xBC"));
    std::vector<qsizetype> odd;
    for (qsizetype i = 1; i < 1000; i += 2) odd.push_back(i);
    // The even rows stay, so row 499 is the original row 998, whose source is file-9 because 998 /
    // 100 = 9.
    table.RemoveRows(odd);
    ASSERT_EQ(table.RowCount(), 500);
    EXPECT_EQ(table.Text(499, 1), QStringLiteral("line 998 ü"));
    EXPECT_EQ(table.Text(499, 0), QStringLiteral("/docs/file-9.rtf"));
    table.Swap(0, 499);
    table.RemoveAt(0);
    EXPECT_EQ(table.Text(498, 1), QStringLiteral("line 0 ü"));
    // A negative row index reads back as an empty string.
    EXPECT_EQ(table.Text(-1, 1), QString());
    table.Clear();
    EXPECT_EQ(table.RowCount(), 0);
    // Clear releases all storage, not only the rows.
    EXPECT_EQ(table.MemoryUse(), 0u);
}

TEST(TextTable, KeepsEachRowsOriginThroughRemovalsAndExchanges) {
    TextTable table;
    // Row 0 gets no SetLastOrigin, so it has no origin.
    table.Append(u"no origin");
    for (int i = 0; i < 30; ++i) {
        table.Append(QStringLiteral("line %1").arg(i));
        // Ten rows a file, the files' paths with non-Latin letters.
        table.SetLastOrigin(QStringLiteral("/docs/файл-%1.rtf").arg(i / 10), 100 + i);
    }
    EXPECT_EQ(table.OriginOf(0).source, QString());
    EXPECT_EQ(table.OriginOf(0).line, 0);
    // Row 15 was appended with i = 14: its source is file 14 / 10 = 1 and its line is 100 + 14.
    EXPECT_EQ(table.OriginOf(15).source, QStringLiteral("/docs/файл-1.rtf"));
    EXPECT_EQ(table.OriginOf(15).line, 114);
    EXPECT_EQ(table.OriginOf(31).line, 0);  // no such row
    table.RemoveRows({0, 1, 2, 20});
    ASSERT_EQ(table.RowCount(), 27);
    EXPECT_EQ(table.Text(0), QStringLiteral("line 2"));
    EXPECT_EQ(table.OriginOf(0).line, 102);
    EXPECT_EQ(table.OriginOf(17).source, QStringLiteral("/docs/файл-2.rtf"));
    EXPECT_EQ(table.OriginOf(17).line, 120);
    table.Swap(0, 26);
    EXPECT_EQ(table.OriginOf(0).line, 129);
    EXPECT_EQ(table.OriginOf(26).line, 102);
    table.RemoveAt(26);
    // Row 25 is the original row 29, appended with i = 28.
    EXPECT_EQ(table.OriginOf(25).line, 128);
    // A row appended after others had origins has none of its own.
    table.Append(u"plain");
    EXPECT_EQ(table.OriginOf(26).line, 0);
    // SetLastOrigin gives an origin to the newest row only.
    table.SetLastOrigin(u"/docs/файл-2.rtf", 7);
    EXPECT_EQ(table.OriginOf(26).source, QStringLiteral("/docs/файл-2.rtf"));
    table.Clear();
    EXPECT_EQ(table.MemoryUse(), 0u);
}

TEST(ListModel, RemovesScatteredRowsInOnePass) {
    ListModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.SetColumns({{QStringLiteral("Results"), 7000}});
    for (int i = 0; i < 10; ++i) model.AddRow(QString::number(i));
    // The rows are flushed first, so removing them changes rows that views already know.
    model.Flush();
    // Four scattered indices in one call; the rows left keep their order.
    model.RemoveRows({0, 3, 4, 9});
    QStringList left;
    for (qsizetype i = 0; i < model.Count(); ++i) left << model.Text(i);
    EXPECT_EQ(left.join(u','), QStringLiteral("1,2,5,6,7,8"));
    EXPECT_EQ(model.rowCount(), 6);
}

TEST(OpenDialog, SelectionAndBufferLimit) {
    // An empty selection gives an empty list.
    EXPECT_EQ(OpenDialogSelection({}), QStringList());
    EXPECT_EQ(OpenDialogSelection({QStringLiteral("/d/one.rtf")}), QStringList{QStringLiteral("/d/one.rtf")});
    EXPECT_EQ(OpenDialogSelection({QStringLiteral("/d/a.rtf"), QStringLiteral("/d/b.rtf")}),
              (QStringList{QStringLiteral("/d/a.rtf"), QStringLiteral("/d/b.rtf")}));
#ifndef Q_OS_WIN
    // Several files in the root folder: one separator after it.
    EXPECT_EQ(OpenDialogSelection({QStringLiteral("/a.rtf"), QStringLiteral("/b.rtf")}),
              (QStringList{QStringLiteral("/a.rtf"), QStringLiteral("/b.rtf")}));
#endif
    // 1,000 names of 21 characters (and their NULs) fit in 30,000; 1,400 do not.
    QStringList many;
    // Numbers are zero-padded to five digits, so every name has the same length.
    for (int i = 0; i < 1000; ++i) many << QStringLiteral("/d/file-number-%1.rtf").arg(i, 5, 10, QChar(u'0'));
    EXPECT_EQ(OpenDialogSelection(many).size(), 1000);
    // The further 400 names push the total past the buffer's size.
    for (int i = 1000; i < 1400; ++i) many << QStringLiteral("/d/file-number-%1.rtf").arg(i, 5, 10, QChar(u'0'));
    try {
        // This call must throw DialogError; returning normally counts as a failure.
        OpenDialogSelection(many);
        ADD_FAILURE() << "no buffer error";
    } catch (const DialogError& e) {
        EXPECT_EQ(e.Number(), kErrorBufferTooSmall);
    }
    // The patterns are appended in parentheses to the caption, even when the caption already lists
    // them.
    EXPECT_EQ(QtNameFilters(QStringLiteral("RTF Files (*.rtf)|*.rtf|")),
              QStringList{QStringLiteral("RTF Files (*.rtf) (*.rtf)")});
    // Semicolons between patterns become spaces.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Text|*.txt;*.csv|")), QStringList{QStringLiteral("Text (*.txt *.csv)")});
#ifndef Q_OS_WIN
    // Off Windows, "*.*" becomes "*", so files without an extension are listed too.
    EXPECT_EQ(QtNameFilters(QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|")),
              (QStringList{QStringLiteral("Text Files (*.txt) (*.txt)"), QStringLiteral("All Files (*.*) (*)")}));
#endif
}

TEST(MessageBoxes, AreWideEnoughForTheirTitle) {
    // A title bar needs the title's width and room for its buttons.
    const QString title = QStringLiteral("Plinthor - Extract Lines Containing These Text Sets and more");
    MessageBox box(nullptr, MessageIcon::None, title, QStringLiteral("Done."));
    box.AddButton(QStringLiteral("OK"), QDialog::Accepted, QStyle::SP_DialogOkButton);
    // A zero-delay timer fires inside exec's event loop, so the width is measured while the box is
    // open; accept ends exec.
    QTimer::singleShot(0, &box, [&] {
        EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(title) + 100);
        box.accept();
    });
    box.exec();
}

TEST(ErrorTrap, ShowsTheBoxAndGoesOn) {
    plinthor::testing::FakeDialogs dialogs;
    ErrorTrap trap(dialogs, QStringLiteral("Form1.PushButton13_Click"));
    int reached = 0;
    // Run returns false when the action throws, after showing the box for that error.
    EXPECT_FALSE(trap.Run(132, [] { throw Error(QStringLiteral("File not found.")); }));
    // The same trap still runs later actions and returns true when they finish.
    EXPECT_TRUE(trap.Run(134, [&] { ++reached; }));
    EXPECT_EQ(reached, 1);
    // Only the call that threw showed a box.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(dialogs.shown[0].icon, MessageIcon::Exclamation);
    // The text holds the error message, the prefixed handler name and the line given to Run,
    // separated by CR LF and CR.
    EXPECT_EQ(dialogs.shown[0].text,
              QStringLiteral("File not found.\r\nin Vaskel2021/08/31.Form1.PushButton13_Click at line 132\r\r"
                             "Please email screenshot of this message to support@plinthor.example.com"));
    // ErrorBoxText builds the same kind of text directly, here with kCollectorPrefix before the
    // handler name.
    EXPECT_EQ(ErrorBoxText(QStringLiteral("x"), QString::fromLatin1(kCollectorPrefix), QStringLiteral("AddFolder.GetSubDirectories2016"), 7),
              QStringLiteral("x\r\nin Brellin2021/08/31.AddFolder.GetSubDirectories2016 at line 7\r\r"
                             "Please email screenshot of this message to support@plinthor.example.com"));
}

// Values written by one process come back unchanged in the next.
TEST(SettingsStore, TextsRoundTripThroughTheFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Plinthor.conf"));
    // Spaces at both ends, non-Latin text with an emoji, separator and escape characters, an empty
    // string, a tab, and 100,000 characters.
    const QString values[] = {
        QStringLiteral("  leading and trailing  "), QStringLiteral("Привет, 世界 😊"), QStringLiteral("a=b;c,d\\e\"f"),
        QString(), QStringLiteral("tab\there"), QString(100000, u'x'),
    };
    const Setting settings[] = {Setting::ContainingText, Setting::NotContainingText, Setting::LineNumbers,
                                Setting::StartWith,      Setting::EndWith,           Setting::TextSet};
    {
        // The store lives only inside this block, so it is gone before any child reads the file.
        SettingsStore store(file);
        for (int i = 0; i < 6; ++i) store.Write(settings[i], values[i]);
    }
    for (int i = 0; i < 6; ++i) {
        // A new process: within one process every QSettings shares one cache.
        QProcess child;
        // Runs this test binary again with --read-setting, the file and the setting's key; the
        // child prints the value between "<<<" and ">>>".
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-setting"), file, KeyOf(settings[i])});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QByteArray out = child.readAllStandardOutput();
        // The value lies after the first "<<<" and before the last ">>>".
        const qsizetype start = out.indexOf("<<<") + 3, end = out.lastIndexOf(">>>");
        // Fails when a marker is missing or out of order; an empty value gives end equal to start.
        ASSERT_GT(end, start - 1);
        EXPECT_EQ(QString::fromUtf8(out.mid(start, end - start)), values[i]) << i;
    }
}

TEST(Yield, RunsTheEventLoopOncePerTimeSlice) {
    int ran = 0;
    QObject receiver;
    // Clears events queued before the test, so every count below comes from this loop.
    ProcessEventsNow();
    for (int i = 0; i < 100000; ++i) {
        // A queued call runs only when the event loop processes events.
        QMetaObject::invokeMethod(&receiver, [&] { ++ran; }, Qt::QueuedConnection);
        YieldToEvents();
    }
    // 100,000 yields in far less than 100,000 slices: most yields are free.
    EXPECT_LT(ran, 100000);
    // Processing events at once afterwards runs every call that is still queued.
    ProcessEventsNow();
    EXPECT_EQ(ran, 100000);
}

}  // namespace
}  // namespace plinthor::platform
