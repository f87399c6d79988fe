// The main window, offscreen, driven through its buttons and lists with
// scripted dialogs: its layout and size, its settings, FileList's editing,
// the pointer and the boxes. Its runs are in main_window_run_test.cpp.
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


// A store that cannot be written (a read-only disk; here a file where its
// folder should be, which stops root too) would lose every change without a
// word: the window says so once, and where.
TEST_F(MainWindowTest, SettingsThatCannotBeKeptAreReportedOnce) {
    WriteFile(QStringLiteral("settings"), "a file where the settings folder belongs");
    Start();
    Child<QLineEdit>("Text1")->setText(QStringLiteral("invoice"));
    Child<QLineEdit>("Text2")->setText(QStringLiteral("draft"));
    Child<QCheckBox>("Check1")->click();
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, gui::SettingsNotKeptMessage(settingsFile_));
    EXPECT_EQ(messages[0].title, QStringLiteral("Plinthor"));
    EXPECT_TRUE(messages[0].text.contains(settingsFile_));
}

TEST_F(MainWindowTest, FirstStartWithoutSettings) {
    MainWindow& f = Start();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Plinthor"));
    EXPECT_EQ(f.AppTitle(), QStringLiteral("Plinthor"));
    EXPECT_EQ(f.RemoveDuplicatesValue(), 0);
    EXPECT_EQ(f.ShowSourceValue(), 0);
    for (const char* box : {"Text1", "Text2", "Text5"}) EXPECT_TRUE(Child<QLineEdit>(box)->text().isEmpty());
    ASSERT_EQ(f.FileList().Columns().size(), 1);
    EXPECT_EQ(f.FileList().Columns()[0].header, QStringLiteral("RTF File(s)"));
    EXPECT_EQ(f.FileList().Columns()[0].widthTwips, 6700);
    ASSERT_EQ(f.ResultList().Columns().size(), 1);
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Results"));
    EXPECT_EQ(f.ResultList().Columns()[0].widthTwips, 7300);
    EXPECT_EQ(f.ProgressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, LayoutMatchesTheDesignAtDefaultSizeAndListsGrow) {
    MainWindow& f = Start();
    const QSize base = f.DefaultClientSize();
    EXPECT_EQ(base, QSize(536, 768));  // 8040 x 11520 twips at 96 dpi
    f.resize(base);
    EXPECT_EQ(f.FileListView()->geometry(), QRect(8, 6, 520, 105));
    EXPECT_EQ(Button("PushButton5")->geometry(), QRect(272, 116, 256, 27));
    EXPECT_EQ(Child<QLineEdit>("Text5")->geometry(), QRect(304, 422, 224, 27));
    EXPECT_EQ(f.ResultListView()->geometry(), QRect(8, 556, 520, 105));
    EXPECT_EQ(Button("PushButton20")->geometry(), QRect(272, 733, 256, 27));
    EXPECT_EQ(Button("PushButton13")->font().family(), QStringLiteral("Arial"));
    EXPECT_TRUE(Button("PushButton13")->font().bold());
    EXPECT_DOUBLE_EQ(Button("PushButton13")->font().pointSizeF(), 11.25);
    EXPECT_DOUBLE_EQ(Child<QCheckBox>("Check1")->font().pointSizeF(), 9);
    EXPECT_TRUE(f.FileListView()->toolTip().startsWith(QStringLiteral("Drag and drop files here.")));

    f.resize(base + QSize(200, 300));
    EXPECT_EQ(f.FileListView()->geometry(), QRect(8, 6, 720, 255));
    EXPECT_EQ(f.ResultListView()->geometry(), QRect(8, 706, 720, 255));
    EXPECT_EQ(Button("PushButton5")->geometry(), QRect(372, 266, 356, 27));
    EXPECT_EQ(Button("PushButton20")->geometry(), QRect(372, 1033, 356, 27));
}

TEST_F(MainWindowTest, TheWindowFitsALaptopScreenAndItsListsUseTheRoom) {
    MainWindow& f = Start();
    // 1366 x 768 less a title bar and a panel: the lists give up their height.
    EXPECT_LE(f.minimumHeight(), 680);
    f.resize(1366, 680);
    EXPECT_EQ(f.height(), 680);
    for (QPushButton* button : f.findChildren<QPushButton*>()) {
        EXPECT_TRUE(f.rect().contains(button->geometry())) << button->objectName().toStdString();
        EXPECT_GE(button->height(), 27);
    }
    EXPECT_GE(f.FileListView()->height(), 60);
    EXPECT_GE(f.ResultListView()->height(), 60);
    // No control overlaps the one below it.
    EXPECT_LE(f.FileListView()->geometry().bottom(), Button("PushButton1")->geometry().top());
    EXPECT_LE(f.ResultListView()->geometry().bottom(), Button("PushButton6")->geometry().top());
    EXPECT_LE(f.ProgressBar()->geometry().bottom(), f.ResultListView()->geometry().top());
    // The last column of each list takes the width the window gained.
    QHeaderView* header = f.ResultListView()->horizontalHeader();
    EXPECT_GE(header->sectionSize(header->count() - 1), f.ResultListView()->viewport()->width() - 2);
    header = f.FileListView()->horizontalHeader();
    EXPECT_GE(header->sectionSize(header->count() - 1), f.FileListView()->viewport()->width() - 2);
}

TEST(WindowSize, OpensNoLargerThanTheScreenAllowsAndNoSmallerThanItsMinimum) {
    const QSize designed(536, 768), minimum(536, 678);
    const struct {
        const char* what;
        QSize wanted, room, opens;
    } cases[] = {
        {"a laptop: the lists give up height", designed, {1366, 768}, {536, 720}},
        {"a laptop with a panel", designed, {1366, 740}, {536, 692}},
        {"a large screen: as designed", designed, {1920, 1080}, designed},
        {"a tiny screen: no smaller than the minimum", designed, {800, 600}, minimum},
        {"the user's size", {900, 700}, {1920, 1080}, {900, 700}},
        {"the user's size on a smaller screen", {1900, 1000}, {1366, 768}, {1350, 720}},
        {"the user's size below the minimum", {300, 300}, {1366, 768}, minimum},
    };
    for (const auto& c : cases) EXPECT_EQ(FittedClientSize(c.wanted, minimum, c.room), c.opens) << c.what;
    EXPECT_EQ(SizeFromText(SizeText({900, 700})), QSize(900, 700));
    for (const char* bad : {"", "900", "900,", "a,b", "0,700", "-1,5", "1,2,3"})
        EXPECT_FALSE(SizeFromText(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST_F(MainWindowTest, ALaterStartKeepsTheSizeTheUserChose) {
    MainWindow& f = Start();
    const QRect room = f.screen()->availableGeometry();
    EXPECT_EQ(f.height(), std::max(f.minimumHeight(), std::min(768, room.height() - 48)));
    EXPECT_TRUE(RawSettings().isEmpty() || !RawSettings().contains(QStringLiteral("Form1Size")))
        << "nothing is stored until the user resizes";
    f.resize(700, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return RawSettings().contains(QStringLiteral("Form1Size=\"700,700\"")); }, 5000));
    Restart();
    EXPECT_EQ(form_->size(), QSize(700, 700));
    // Larger than this screen allows: as large as it allows.
    settings_->Write(gui::Setting::MainWindowSize, QStringLiteral("5000,5000"));
    Restart();
    EXPECT_EQ(form_->size(), room.size() - QSize(16, 48));
    // A size chosen just before closing is kept too.
    form_->resize(650, 710);
    form_->close();
    Restart();
    EXPECT_EQ(form_->size(), QSize(650, 710));
}

TEST_F(MainWindowTest, TabOrderFollowsTheDesign) {
    MainWindow& f = Start();
    const char* order[] = {"ListView1",    "PushButton1",  "PushButton5",  "PushButton21", "PushButton14",
                           "PushButton3",  "PushButton11", "Check14",      "Check1",       "PushButton13",
                           "PushButton2",  "Text1",        "PushButton8",  "Text2",        "PushButton10",
                           "PushButton7",  "Text5",        "PushButton16", "PushButton4",  "PushButton17",
                           "PushButton15", "ListView2",    "PushButton6",  "PushButton12", "PushButton18",
                           "PushButton9",  "PushButton19", "PushButton20"};
    QWidget* w = f.FileListView();
    for (std::size_t i = 1; i < std::size(order); ++i) {
        w = w->nextInFocusChain();
        while (w->focusPolicy() == Qt::NoFocus || !w->objectName().startsWith(order[i][0])) w = w->nextInFocusChain();
        EXPECT_EQ(w->objectName().toStdString(), order[i]) << "after " << order[i - 1];
    }
}

TEST_F(MainWindowTest, SettingsAreWrittenAtOnceAndRestored) {
    Start();
    QTest::mouseClick(Child<QCheckBox>("Check1"), Qt::LeftButton);
    EXPECT_TRUE(RawSettings().contains(QStringLiteral("Check1=1")));
    const QString texts[] = {QStringLiteral("  blanks around  "), QStringLiteral("Привет 世界"), QStringLiteral("5, 7, 9")};
    Child<QLineEdit>("Text1")->setText(texts[0]);
    Child<QLineEdit>("Text2")->setText(texts[1]);
    Child<QLineEdit>("Text5")->setText(texts[2]);
    Restart();
    EXPECT_EQ(form_->RemoveDuplicatesValue(), 1);
    EXPECT_EQ(form_->ShowSourceValue(), 0);
    EXPECT_EQ(Child<QLineEdit>("Text1")->text(), texts[0]);
    EXPECT_EQ(Child<QLineEdit>("Text2")->text(), texts[1]);
    EXPECT_EQ(Child<QLineEdit>("Text5")->text(), texts[2]);
    Child<QLineEdit>("Text1")->clear();
    Restart();
    EXPECT_TRUE(Child<QLineEdit>("Text1")->text().isEmpty());
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, NonNumericCheckValueShowsTheStartupErrorAndStaysUnchecked) {
    {
        gui::SettingsStore store(settingsFile_);
        store.Write(gui::Setting::RemoveDuplicates, QStringLiteral("yes"));
        store.Write(gui::Setting::ShowSource, QStringLiteral("1"));
    }
    MainWindow& f = Start();
    EXPECT_EQ(f.RemoveDuplicatesValue(), 0);
    EXPECT_EQ(f.ShowSourceValue(), 1);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("Type mismatch\r\nin Vaskel2021/08/31.Form1.Form_Load at line 140\r\r"
                             "Please email screenshot of this message to support@plinthor.example.com"));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Application Error"));
}

TEST(ApplicationTitle, CutsWordsUntilFortyCharacters) {
    const struct {
        const char* name;
        const char* title;
    } cases[] = {
        {"Plinthor", "Plinthor"},
        {"Alpha Beta Gamma Delta Epsilon Zetas", "Alpha Beta Gamma Delta Epsilon"},  // 36 chars, six words
        {"Twelve chars Twelve chars Twelve chars Twelve chars Twelve", "Twelve chars Twelve chars Twelve chars"},
        {"Short Name", "Short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationTitle(QString::fromLatin1(c.name)).toStdString(), c.title) << c.name;
}

TEST_F(MainWindowTest, AddFilesFromTheDialog) {
    MainWindow& f = Start();
    dialogs_.opens = {{},
                      {QStringLiteral("/docs/one.rtf")},
                      {QStringLiteral("/docs/a.rtf"), QStringLiteral("/docs/b.rtf")},
                      {QStringLiteral("/a.rtf"), QStringLiteral("/b.rtf")},
                      {QStringLiteral("/docs/one.rtf")}};
    Click("PushButton1");  // cancelled
    EXPECT_EQ(f.FileList().Count(), 0);
    Click("PushButton1");
    Click("PushButton1");
    Click("PushButton1");  // files in the root folder: one separator, not two
    Click("PushButton1");  // the same file again: a second row
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/docs/one.rtf", "/docs/a.rtf", "/docs/b.rtf", "/a.rtf", "/b.rtf",
                                               "/docs/one.rtf"}));
    EXPECT_EQ(dialogs_.lastOpen.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(dialogs_.lastOpen.filter, QStringLiteral("RTF Files (*.rtf)|*.rtf|"));
    EXPECT_TRUE(dialogs_.lastOpen.multiSelect);
}

TEST_F(MainWindowTest, TooManyFilesForTheDialogBuffer) {
    MainWindow& f = Start();
    QStringList many;
    for (int i = 0; i < 2000; ++i) many << QStringLiteral("/d/a-rather-long-file-name-%1.rtf").arg(i);
    dialogs_.opens = {many};
    Click("PushButton1");
    EXPECT_EQ(f.FileList().Count(), 0);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text,
              QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
    EXPECT_EQ(dialogs_.Messages()[0].title, QStringLiteral("Plinthor"));
}

TEST_F(MainWindowTest, RemovingAndClearingDoNothingWhileBusy) {
    MainWindow& f = Start();
    for (const char* p : {"/a.rtf", "/b.rtf", "/c.rtf"}) f.FileList().AddRow(QString::fromLatin1(p));
    f.FileList().Flush();
    f.FileListView()->SelectRow(1);
    f.SetPointer(Pointer::Hourglass);
    QTest::keyClick(f.FileListView(), Qt::Key_Delete);
    f.RemoveSelectedFile();
    Click("PushButton14");
    EXPECT_EQ(f.FileList().Count(), 3);
    f.SetPointer(Pointer::Default);
    QTest::keyClick(f.FileListView(), Qt::Key_Delete);
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/a.rtf", "/c.rtf"}));
    f.FileListView()->SelectRow(0);
    const QRect rect = f.FileListView()->visualRect(f.FileList().index(0, 0));
    QTest::mouseDClick(f.FileListView()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/c.rtf"}));
    Click("PushButton14");
    EXPECT_EQ(f.FileList().Count(), 0);
    QTest::keyClick(f.FileListView(), Qt::Key_Delete);  // empty list: nothing happens
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, HomeAndEndGoToTheFirstAndLastRowOfEitherList) {
    MainWindow& f = Start();
    // ResultList with both columns, as a run with the source shown fills it.
    f.ResultList().SetColumns({{QStringLiteral("Source Filename"), 3000}, {QStringLiteral("Extraction Results"), 4400}});
    for (int i = 0; i < 50; ++i) {
        f.FileList().AddRow(QStringLiteral("/%1.rtf").arg(i));
        f.ResultList().AddRow(QStringLiteral("/%1.rtf").arg(i));
        f.ResultList().SetLastSubItem(QStringLiteral("line %1").arg(i));
    }
    f.FileList().Flush();
    f.ResultList().Flush();
    for (gui::ListView* list : {f.FileListView(), f.ResultListView()}) {
        list->SelectRow(10);
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->SelectedRow(), list->Model().Count() - 1) << list->objectName().toStdString();
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->Model().index(list->Model().Count() - 1, 0))));
        QTest::keyClick(list, Qt::Key_Home);
        EXPECT_EQ(list->SelectedRow(), 0) << list->objectName().toStdString();
        QTest::keyClick(list, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(list->SelectedRow(), list->Model().Count() - 1);
    }
}

TEST_F(MainWindowTest, DraggingRowsReordersThem) {
    MainWindow& f = Start();
    const QStringList paths{"/1.rtf", "/2.rtf", "/3.rtf", "/4.rtf"};
    for (const QString& p : paths) f.FileList().AddRow(p);
    f.FileList().Flush();
    QWidget* vp = f.FileListView()->viewport();
    const auto center = [&](int row) { return f.FileListView()->visualRect(f.FileList().index(row, 0)).center(); };

    // Slowly from the first row over the second and third.
    QTest::mousePress(vp, Qt::LeftButton, {}, center(0));
    QTest::mouseMove(vp, center(1));
    QTest::mouseMove(vp, center(2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, center(2));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/2.rtf", "/3.rtf", "/1.rtf", "/4.rtf"}));
    EXPECT_EQ(f.FileListView()->SelectedRow(), 2);

    // A jump straight from the first row onto the third exchanges just those.
    QTest::mousePress(vp, Qt::LeftButton, {}, center(0));
    QTest::mouseMove(vp, center(2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, center(2));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/1.rtf", "/3.rtf", "/2.rtf", "/4.rtf"}));

    // Moving without a pressed button changes nothing.
    QTest::mouseMove(vp, center(3));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/1.rtf", "/3.rtf", "/2.rtf", "/4.rtf"}));
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, ADragStartedBelowTheRowsMovesNothing) {
    MainWindow& f = Start();
    for (const char* p : {"/1.rtf", "/2.rtf", "/3.rtf"}) f.FileList().AddRow(QString::fromLatin1(p));
    f.FileList().Flush();
    QWidget* vp = f.FileListView()->viewport();
    const auto center = [&](int row) { return f.FileListView()->visualRect(f.FileList().index(row, 0)).center(); };
    const QPoint belowTheRows(center(0).x(), vp->height() - 3);
    ASSERT_EQ(f.FileListView()->RowAt(belowTheRows), -1);

    // The first row is clicked (and stays selected); then a drag starts on
    // the empty part of the list and ends on the third row.
    QTest::mouseClick(vp, Qt::LeftButton, {}, center(0));
    QTest::mousePress(vp, Qt::LeftButton, {}, belowTheRows);
    QTest::mouseMove(vp, center(2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, center(2));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/1.rtf", "/2.rtf", "/3.rtf"}));
}

TEST_F(MainWindowTest, PointerFeedbackLeavesTheHourglassAlone) {
    MainWindow& f = Start();
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Button("PushButton13"), &enter);
    EXPECT_EQ(f.MousePointer(), Pointer::Custom);
    QTest::mouseMove(&f, QPoint(2, 2));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    QApplication::sendEvent(Button("PushButton6"), &enter);
    QTest::mouseMove(Child<QGroupBox>("Frame2"), QPoint(3, 3));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    f.SetPointer(Pointer::Hourglass);
    QApplication::sendEvent(Button("PushButton13"), &enter);
    QTest::mouseMove(&f, QPoint(3, 3));
    QTest::mouseMove(f.ResultListView()->viewport(), QPoint(4, 4));
    EXPECT_EQ(f.MousePointer(), Pointer::Hourglass);
    EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
}

TEST_F(MainWindowTest, HelpBox) {
    Start();
    Click("PushButton22");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("Questions? Please contact Team Tarnwick at https://plinthor.example.com/contact"));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Plinthor"));
    EXPECT_EQ(dialogs_.shown[0].icon, gui::MessageIcon::None);
}

TEST_F(MainWindowTest, BoxesAndFileDialogsUseTheWindowsFontFamily) {
    MainWindow& f = Start();
    const QString family = QFontInfo(Button("PushButton13")->font()).family();
    gui::QtDialogs real(&f);
    QStringList families;
    const auto look = [&](QWidget* box) {
        for (QWidget* w : box->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) families << QFontInfo(w->font()).family();
    };
    plinthor::testing::WhenOpen(look);
    real.ShowMessage(QStringLiteral("No files added."), f.AppTitle(), gui::MessageIcon::None);
    plinthor::testing::WhenOpen(look);
    real.InputBox(QStringLiteral("Remove results containing this text: "), f.AppTitle());
    plinthor::testing::WhenOpen(look);
    real.SaveFile({QStringLiteral("Save"), QStringLiteral("Text Files (*.txt)|*.txt|"), {}, dir_.path(), {}});
    ASSERT_FALSE(families.isEmpty());
    families.removeDuplicates();
    EXPECT_EQ(families, QStringList{family});
}

TEST_F(MainWindowTest, SkinAndCursorFilesAreUsedWhenPresent) {
    QDir(dir_.path()).mkpath(QStringLiteral("program/x"));
    WriteFile(QStringLiteral("program/x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
    MainWindow& f = Start();
    EXPECT_TRUE(f.styleSheet().contains(QStringLiteral("rgb(1, 2, 3)")));
    EXPECT_TRUE(dialogs_.shown.empty());
}

}  // namespace
}  // namespace plinthor::app
