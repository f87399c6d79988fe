// Runs started from the main window, offscreen with scripted dialogs: the
// columns, progress, Esc, failures, closing during a run, and the commands
// used while a run goes on.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QScreen>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <memory>
#include <utility>

#include "app/app_title.h"
#include "app/main_window.h"
#include "app/window_setup.h"
#include "gui/event_loop.h"
#include "gui/qt_dialogs.h"
#include "app/main_window_fixture.h"
#include "support/when_open.h"

namespace plinthor::app {
namespace {

using plinthor::testing::FakeDialogs;
using plinthor::testing::MainWindowTest;

// Adds helpers that write RTF files and put them on the file list.
class RunTest : public MainWindowTest {
protected:
    void AddFile(const QString& path) {
        form_->FileList().AddRow(path);
        form_->FileList().Flush();
    }
    // Rtf("a.rtf", "one") writes "{\rtf1\ansi one}".
    QString Rtf(const QString& name, const QByteArray& body) {
        return WriteFile(name, "{\\rtf1\\ansi " + body + "}");
    }
};

TEST_F(RunTest, AWideWindowWidensEveryColumnInProportionUntilTheUserSetsOne) {
    MainWindow& f = Start();
    // Check14 on gives the two-column layout whose widths are checked below.
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    AddFile(Rtf(QStringLiteral("a.rtf"), "one"));
    QHeaderView* header = f.ResultListView()->horizontalHeader();
    const auto widths = [&] { return QList<int>{header->sectionSize(0), header->sectionSize(1)}; };
    // 3000 and 4400 twips are 200 and 293 pixels at 96 dpi; the list is 520
    // pixels wide as designed. The source column gets its share of what the
    // list gained; the last column takes the rest.
    const auto shares = [&] {
        const int room = f.ResultListView()->viewport()->width();
        // 493 is 200 plus 293; with the list 1000 pixels wide the source column gets 200 + 480 *
        // 200 / 493 = 200 + 194 = 394 pixels, using integer division.
        const int source = 200 + (f.ResultListView()->width() - 520) * 200 / 493;
        return QList<int>{source, room - source};
    };
    // At the designed size the columns have their designed widths.
    f.resize(f.DefaultClientSize());
    // The columns are laid out by a run, so widths are read after one.
    Click("PushButton13");
    EXPECT_EQ(widths().value(0), 200);
    EXPECT_EQ(widths(), shares());

    // 1200 pixels wide: the source path gets its share, not 200 pixels.
    f.resize(1200, f.height());
    // More than 450 shows the column took its share of the added width rather than keeping 200.
    EXPECT_GT(widths().value(0), 450);
    EXPECT_EQ(widths(), shares());
    f.resize(900, f.height());
    EXPECT_EQ(widths(), shares());

    // A width the user sets stays, whatever the window does, until the next run.
    header->resizeSection(0, 150);
    f.resize(1300, f.height());
    EXPECT_EQ(header->sectionSize(0), 150);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), f.ResultListView()->viewport()->width());
    // A new run drops the user's width and returns to the shares.
    Click("PushButton13");
    EXPECT_EQ(widths(), shares());
    // The file list's one column fills its list.
    EXPECT_EQ(f.FileListView()->horizontalHeader()->sectionSize(0), f.FileListView()->viewport()->width());
}

TEST_F(RunTest, ExtractAllLinesKeepsEveryLineAsItIs) {
    MainWindow& f = Start();
    // The empty paragraph between "A" and "B" stays a row.
    AddFile(Rtf(QStringLiteral("a.rtf"), "A\\par\\par B"));
    AddFile(Rtf(QStringLiteral("b.rtf"), "one\\u13?cr\\u10?lf\\par last\\par\\par"));
    // The empty file adds no rows.
    AddFile(Rtf(QStringLiteral("empty.rtf"), ""));
    Click("PushButton13");
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"A", "", "B", "one\rcr\nlf", "last", ""}));
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Results"));
    // Without the source option there is one column, "Results", 7000 twips wide.
    EXPECT_EQ(f.ResultList().Columns()[0].widthTwips, 7000);
    // After the run the bar, its text and the pointer are back to their idle state.
    EXPECT_EQ(f.ProgressBar()->value(), 0);
    EXPECT_EQ(f.ProgressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(RunTest, ProgressShowsEachFilesShare) {
    MainWindow& f = Start();
    // The bar changes once per time slice; a slice of nothing shows every step.
    gui::SetYieldSlice(0);
    for (int i = 1; i <= 4; ++i) AddFile(Rtf(QStringLiteral("f%1.rtf").arg(i), "x"));
    QSignalSpy values(f.ProgressBar(), &QProgressBar::valueChanged);
    QStringList texts;
    QObject::connect(f.ProgressBar(), &QProgressBar::valueChanged, [&] { texts << f.ProgressBar()->format(); });
    Click("PushButton13");
    QList<int> seen;
    for (const auto& v : values) seen << v.at(0).toInt();
    gui::SetYieldSlice(gui::kYieldSliceMs);
    // Four files give 25, 50, 75 and 100 (a quarter each), then 0 as the bar goes idle.
    EXPECT_EQ(seen, (QList<int>{25, 50, 75, 100, 0}));
    EXPECT_EQ(texts.front(), QStringLiteral("Processing: f1.rtf"));
}

TEST_F(RunTest, EscStopsARunAfterTheFileItReadsAndKeepsItsResults) {
    MainWindow& f = Start();
    for (int i = 1; i <= 3; ++i) AddFile(Rtf(QStringLiteral("f%1.rtf").arg(i), "line " + QByteArray::number(i)));
    // The window must be active for the Esc key to reach it.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    gui::SetYieldSlice(0);
    // Esc comes while the first file is read.
    bool tipShown = false;
    // A zero-delay timer fires at the run's first yield, while f1.rtf is read; it notes whether
    // the tip is up, then presses Esc.
    QTimer::singleShot(0, &f, [&] {
        tipShown = f.ProgressBar()->toolTip() == QStringLiteral("Esc stops the run");
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    Click("PushButton13");
    gui::SetYieldSlice(gui::kYieldSliceMs);
    EXPECT_TRUE(tipShown);
    // The file being read when Esc came keeps its results; the rest are not read.
    EXPECT_EQ(Rows(f.ResultList()), QStringList{"line 1"});
    EXPECT_FALSE(f.Running());
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    EXPECT_EQ(f.ProgressBar()->value(), 0);
    EXPECT_EQ(f.ProgressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(f.ProgressBar()->toolTip().isEmpty());
    // The next run is whole again.
    Click("PushButton13");
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"line 1", "line 2", "line 3"}));
}

TEST_F(RunTest, FileListChangedDuringARunIsReadAsItNowIs) {
    MainWindow& f = Start();
    for (int i = 1; i <= 3; ++i) AddFile(Rtf(QStringLiteral("f%1.rtf").arg(i), "line " + QByteArray::number(i)));
    gui::SetYieldSlice(0);
    // While the first file is read, the user removes the second row.
    QTimer::singleShot(0, &f, [&] { f.FileList().RemoveAt(1); });
    Click("PushButton13");
    gui::SetYieldSlice(gui::kYieldSliceMs);
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"line 1", "line 3"}));
}

TEST_F(RunTest, RowsAreOnTheScreenWhenAnErrorBoxOpens) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two"));
    AddFile(dir_.filePath(QStringLiteral("missing.rtf")));
    int shownRows = -1;
    // Records the row count as the box for missing.rtf opens: 2 means a.rtf's rows were already in
    // the model.
    dialogs_.onShow = [&](const FakeDialogs::Shown&) { shownRows = f.ResultList().rowCount(); };
    Click("PushButton13");
    EXPECT_EQ(shownRows, 2);
}

TEST_F(RunTest, ClosingDuringARunEndsTheProgramAtOnce) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two"));
    // Closes the window from within the run; the harness counts forced process ends in
    // processEndings_.
    QTimer::singleShot(0, &f, [&] { f.close(); });
    gui::SetYieldSlice(0);
    Click("PushButton13");
    gui::SetYieldSlice(gui::kYieldSliceMs);
    EXPECT_EQ(processEndings_, 1);
    // Closed when no run goes on, the program ends the usual way.
    Restart();
    form_->close();
    EXPECT_EQ(processEndings_, 1);
}

TEST_F(RunTest, DuplicatesAcrossFilesEmptyLinesAndCase) {
    MainWindow& f = Start();
    // Check1 removes duplicates. Traced: "Abc" and "abc" both stay because case counts, the second
    // "Abc" and second "" go, "abc " stays for its trailing space, and b.rtf's "abc" goes as a
    // duplicate across files.
    QTest::mouseClick(Child<QCheckBox>("Check1"), Qt::LeftButton);
    AddFile(Rtf(QStringLiteral("a.rtf"), "Abc\\par abc\\par Abc\\par\\par x\\par\\par abc "));
    AddFile(Rtf(QStringLiteral("b.rtf"), "abc\\par new\\par"));
    Click("PushButton13");
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"Abc", "abc", "", "x", "abc ", "new"}));
}

TEST_F(RunTest, WithSourceLayoutShowsFullPaths) {
    MainWindow& f = Start();
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    QDir(dir_.path()).mkpath(QStringLiteral("sub"));
    // Two files named same.rtf in different folders: only the full path in the source column tells
    // them apart.
    const QString a = Rtf(QStringLiteral("same.rtf"), "one\\par two");
    const QString b = Rtf(QStringLiteral("sub/same.rtf"), "one");
    AddFile(a);
    AddFile(b);
    Click("PushButton13");
    ASSERT_EQ(f.ResultList().Columns().size(), 2);
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Source Filename"));
    EXPECT_EQ(f.ResultList().Columns()[0].widthTwips, 3000);
    EXPECT_EQ(f.ResultList().Columns()[1].header, QStringLiteral("Extraction Results"));
    EXPECT_EQ(f.ResultList().Columns()[1].widthTwips, 4400);
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{a + "|one", a + "|two", b + "|one"}));

    // Both options: duplicates are judged on the extracted text.
    QTest::mouseClick(Child<QCheckBox>("Check1"), Qt::LeftButton);
    Click("PushButton13");
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{a + "|one", a + "|two"}));

    // Switching the option switches the next run's layout.
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    Click("PushButton13");
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"one", "two"}));
}

TEST_F(RunTest, AFileThatCannotBeConvertedIsReportedAndTheRunGoesOn) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "first"));
    AddFile(dir_.filePath(QStringLiteral("missing.rtf")));
    AddFile(WriteFile(QStringLiteral("plain.rtf"), "not rtf"));
    AddFile(Rtf(QStringLiteral("b.rtf"), "last"));
    Click("PushButton13");
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"first", "last"}));
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    // Each box names its file.
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("File not found: ") + dir_.filePath(QStringLiteral("missing.rtf")) +
                  QStringLiteral("\r\nin Vaskel2021/08/31.Form1.PushButton13_Click at line 132\r\r"
                                 "Please email screenshot of this message to support@plinthor.example.com"));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Application Error"));
    // The message gives the reason first, then the path.
    EXPECT_TRUE(dialogs_.shown[1].text.startsWith(
        QStringLiteral("The file is not in Rich Text Format: it does not begin with {\\rtf. File: ") +
        dir_.filePath(QStringLiteral("plain.rtf"))))
        << dialogs_.shown[1].text.toStdString();
    // Each box carries the tick box that silences the rest of the run.
    EXPECT_EQ(dialogs_.checkBoxes, (QStringList(2, QStringLiteral("Do not show again during this run"))));
    // The copy text of a summary stays empty because no box was ticked.
    EXPECT_TRUE(dialogs_.copyTexts.isEmpty()) << "no summary when every box was shown";
}

TEST_F(RunTest, StartingPathsFillFileList) {
    MainWindow& f = Start();
    const QString a = Rtf(QStringLiteral("a.rtf"), "x");
    QDir(dir_.path()).mkpath(QStringLiteral("folder/sub"));
    Rtf(QStringLiteral("folder/b.rtf"), "x");
    Rtf(QStringLiteral("folder/sub/c.rtf"), "x");
    WriteFile(QStringLiteral("folder/notes.txt"), "not taken");
    // Makes "folder/" resolve under the temporary folder.
    QDir::setCurrent(dir_.path());
    f.AddStartingPaths({a, QStringLiteral("folder/")});
    // The file is taken as given and the folder is expanded into its RTF files, subfolders
    // included, as full paths; notes.txt is left out.
    EXPECT_EQ(Rows(f.FileList()).join(u'\n').toStdString(),
              (QStringList{a, dir_.filePath(QStringLiteral("folder/b.rtf")), dir_.filePath(QStringLiteral("folder/sub/c.rtf"))})
                  .join(u'\n')
                  .toStdString());
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(RunTest, ANamedPipeInFileListIsRefusedAtOnce) {
    MainWindow& f = Start();
    const QString fifo = dir_.filePath(QStringLiteral("pipe.rtf"));
    // Opening a FIFO for reading blocks until a writer opens it, so the run must refuse the path
    // instead of reading it.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    AddFile(fifo);  // nobody ever writes to it
    AddFile(Rtf(QStringLiteral("a.rtf"), "after"));
    Click("PushButton13");
    // The refused pipe does not stop the run: a.rtf after it still gives its row.
    EXPECT_EQ(Rows(f.ResultList()), QStringList{"after"});
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("The path is not a regular file: ") + fifo))
        << dialogs_.shown[0].text.toStdString();
}

TEST_F(RunTest, ManyFailingFilesGiveOneBoxAndOneSummaryOnceTheBoxIsTicked) {
    MainWindow& f = Start();
    QStringList missing;
    for (int i = 1; i <= 5; ++i) {
        missing << dir_.filePath(QStringLiteral("missing-%1.rtf").arg(i));
        AddFile(missing.back());
        AddFile(Rtf(QStringLiteral("ok-%1.rtf").arg(i), "row " + QByteArray::number(i)));
    }
    // The single queued tick answers the first box, so the four later failures give no box; one
    // summary follows the run.
    dialogs_.ticks = {true};
    Click("PushButton13");
    // Five missing files interleaved with five readable ones: one row from each readable file.
    EXPECT_EQ(f.ResultList().Count(), 5);
    ASSERT_EQ(dialogs_.shown.size(), 2u) << "one error box, then the summary";
    const QString summary = dialogs_.shown[1].text;
    EXPECT_TRUE(summary.startsWith(QStringLiteral("5 files could not be converted:\r\r"))) << summary.toStdString();
    for (const QString& path : missing) {
        EXPECT_TRUE(summary.contains(path + QStringLiteral(": File not found."))) << path.toStdString();
        // The copy text lists each failure as "path: File not found." on a line of its own.
        EXPECT_TRUE(dialogs_.copyTexts.value(0).contains(path + QStringLiteral(": File not found.\n")));
    }
    // The next run shows its boxes again.
    Click("PushButton13");
    // The tick lasts one run: the second run shows a box for each of its five missing files, 2 + 5
    // in all.
    EXPECT_EQ(dialogs_.shown.size(), 2u + 5u);
}

TEST_F(RunTest, EmptyFileListClearsRowsButKeepsColumns) {
    MainWindow& f = Start();
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    AddFile(Rtf(QStringLiteral("a.rtf"), "x"));
    Click("PushButton13");
    EXPECT_EQ(f.ResultList().Count(), 1);
    // PushButton14 empties the file list; the next run clears the rows but keeps the two columns
    // of the last run.
    Click("PushButton14");
    Click("PushButton13");
    EXPECT_EQ(f.ResultList().Count(), 0);
    EXPECT_EQ(f.ResultList().Columns().size(), 2);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("No files added."));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Plinthor"));
}

TEST_F(RunTest, DoubleClickRemovesAResultButNotDuringARun) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two\\par three"));
    Click("PushButton13");
    f.ResultListView()->SelectRow(1);
    // While the hourglass shows, RemoveSelectedResult leaves the list alone; with the default
    // pointer a double-click on row 1 removes "two".
    f.SetPointer(Pointer::Hourglass);
    f.RemoveSelectedResult();
    EXPECT_EQ(f.ResultList().Count(), 3);
    f.SetPointer(Pointer::Default);
    const QRect rect = f.ResultListView()->visualRect(f.ResultList().index(1, 0));
    QTest::mouseDClick(f.ResultListView()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"one", "three"}));
}

TEST_F(RunTest, CommandsDuringARunSayItWasStillGoing) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two"));
    AddFile(dir_.filePath(QStringLiteral("missing.rtf")));
    AddFile(Rtf(QStringLiteral("c.rtf"), "three"));
    const QString saved = dir_.filePath(QStringLiteral("so-far.txt"));
    dialogs_.saves = {saved};
    // While the error box of the second file is open, the user saves,
    // exports and copies what is there, and clicks a run button again.
    QString progressText;
    // onShow also fires for the message boxes the clicks open, so `once` lets only the first box,
    // the one for missing.rtf, trigger the clicks.
    bool once = true;
    dialogs_.onShow = [&](const FakeDialogs::Shown&) {
        if (!std::exchange(once, false)) return;
        Click("PushButton6");
        Click("PushButton12");
        Click("PushButton18");
        Click("PushButton13");
        progressText = f.ProgressBar()->format();
    };
    Click("PushButton13");
    const QStringList texts = [&] {
        QStringList t;
        for (const auto& box : dialogs_.Messages()) t << box.text;
        return t;
    }();
    // The error box, then one message each for save, export and copy; the ignored run opens none.
    ASSERT_EQ(texts.size(), 4) << texts.join(u'\n').toStdString();
    // "2 results" are a.rtf's rows, the only ones found before the run stopped at the missing
    // file.
    const QString soFar = QStringLiteral("The extraction was still running: the %1 holds the 2 results found so far.");
    EXPECT_EQ(texts[1], QStringLiteral("Done.\r\r") + soFar.arg(u"file"));
    EXPECT_EQ(texts[2], soFar.arg(u"workbook"));
    EXPECT_EQ(texts[3], commands::kCopiedMessage + QStringLiteral("\r\r") + soFar.arg(u"clipboard"));
    // The exported workbook is handed to the shell once.
    EXPECT_EQ(shell_.openedDocuments.size(), 1);
    // The copied rows end in "\r\n" each.
    EXPECT_EQ(clipboard_.text, QStringLiteral("one\r\ntwo\r\n"));
    // The ignored start says why nothing started.
    EXPECT_EQ(progressText, QStringLiteral("A run is still going: wait for its end, or press Esc to stop it"));
    // The run goes on after the box closes, and c.rtf adds "three".
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"one", "two", "three"}));

    // After the run, the same commands say nothing of it.
    dialogs_.saves = {saved};
    // A yes is queued for the question the save may ask, since so-far.txt now exists.
    dialogs_.yesNo = {true};
    Click("PushButton6");
    EXPECT_EQ(dialogs_.Messages().back().text, QStringLiteral("Done."));
}

TEST_F(RunTest, ASecondRunCannotStartDuringARunAndClosingEndsIt) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "x"));
    AddFile(dir_.filePath(QStringLiteral("missing.rtf")));
    AddFile(Rtf(QStringLiteral("c.rtf"), "never reached"));
    // While the error box of the second file is open, the user clicks the
    // run button again and then closes the window.
    dialogs_.onShow = [&](const FakeDialogs::Shown&) {
        // The run is paused inside the error box for missing.rtf; the second ExtractAllLines is
        // ignored, and closing ends the run.
        EXPECT_TRUE(f.Running());
        f.ExtractAllLines();
        f.close();
    };
    Click("PushButton13");
    EXPECT_TRUE(f.AppClosing());
    EXPECT_FALSE(f.Running());
    // c.rtf is never read: only the first file's row and one box remain.
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"x"}));
    EXPECT_EQ(dialogs_.shown.size(), 1u);
}

}  // namespace
}  // namespace plinthor::app
