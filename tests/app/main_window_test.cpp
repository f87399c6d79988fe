// The main window, offscreen, driven through its buttons and lists with
// scripted dialogs.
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
#include "platform/qt_dialogs.h"
#include "platform/yield.h"
#include "support/main_window_harness.h"
#include "support/when_open.h"

namespace plinthor::app {
namespace {

using plinthor::testing::FakeDialogs;

class MainWindowTest : public plinthor::testing::MainWindowHarness {
protected:
    MainWindowTest() : MainWindowHarness(QStringLiteral("settings/Plinthor.conf"), QStringLiteral("program")) {}

    // Destroys the current window before Start builds a new one, so the new window reads whatever
    // the old one stored. Tests that use form_ call Start first, directly or through Restart.
    void Restart() {
        form_.reset();
        Start();
    }
    // Writes the bytes under dir_ and returns the full path. A failed open is recorded as a test
    // failure, but the path is still returned, so later steps meet a missing or empty file rather
    // than stopping here.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Looks the button up by object name and returns null when form_ has no button of that name.
    QPushButton* Button(const char* name) { return form_->findChild<QPushButton*>(QString::fromLatin1(name)); }
    template <class W>
    W* Child(const char* name) {
        return form_->findChild<W*>(QString::fromLatin1(name));
    }
    // QTest clicks at the widget's centre by default, so the button's clicked handler runs just as
    // for a user's click.
    void Click(const char* name) { QTest::mouseClick(Button(name), Qt::LeftButton); }
    // Flattens a list model into strings. With two or more columns each row becomes text and
    // subitem joined by a bar, e.g. "/a.rtf|one", so one comparison checks both columns. With one
    // column it is the text alone.
    QStringList Rows(platform::ListModel& m) {
        QStringList rows;
        for (qsizetype i = 0; i < m.Count(); ++i)
            rows << (m.Columns().size() > 1 ? m.Text(i) + u'|' + m.SubItem(i) : m.Text(i));
        return rows;
    }
    // Reads the stored settings file afresh on each call. It returns an empty string when the file
    // cannot be opened, which lets a test see that nothing has been written yet.
    QString RawSettings() {
        QFile f(settingsFile_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// A store that cannot be written (a read-only disk; here a file where its
// folder should be, which stops root too) would lose every change without a
// word: the window says so once, and where.
TEST_F(MainWindowTest, SettingsThatCannotBeKeptAreReportedOnce) {
    // A plain file named settings in dir_ takes the place where the settings folder would go, so
    // every attempt to store a value fails.
    WriteFile(QStringLiteral("settings"), "a file where the settings folder belongs");
    Start();
    // Three separate changes each try to store a value, yet exactly one message is expected.
    Child<QLineEdit>("Text1")->setText(QStringLiteral("invoice"));
    Child<QLineEdit>("Text2")->setText(QStringLiteral("draft"));
    Child<QCheckBox>("Check1")->click();
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, platform::SettingsNotKeptMessage(settingsFile_));
    EXPECT_EQ(messages[0].title, QStringLiteral("Plinthor"));
    // Redundant with the equality above, but states the rule directly: the message must name the
    // file that could not be written.
    EXPECT_TRUE(messages[0].text.contains(settingsFile_));
}

// With no stored settings, both check values are 0, the three boxes are empty, and each list has
// one column with its default header and width. No box is shown.
TEST_F(MainWindowTest, FirstStartWithoutSettings) {
    MainWindow& f = Start();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Plinthor"));
    EXPECT_EQ(f.AppTitle(), QStringLiteral("Plinthor"));
    EXPECT_EQ(f.RemoveDuplicatesValue(), 0);
    EXPECT_EQ(f.ShowSourceValue(), 0);
    for (const char* box : {"Text1", "Text2", "Text5"}) EXPECT_TRUE(Child<QLineEdit>(box)->text().isEmpty());
    ASSERT_EQ(f.FileList().Columns().size(), 1);
    EXPECT_EQ(f.FileList().Columns()[0].header, QStringLiteral("RTF File(s)"));
    // Widths are in twips; at 96 dpi a pixel is 15 twips, so 6700 twips is about 447 pixels.
    EXPECT_EQ(f.FileList().Columns()[0].widthTwips, 6700);
    ASSERT_EQ(f.ResultList().Columns().size(), 1);
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Results"));
    EXPECT_EQ(f.ResultList().Columns()[0].widthTwips, 7300);
    // While idle the bar's format string carries a caption in place of a percentage.
    EXPECT_EQ(f.ProgressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, LayoutMatchesTheDesignAtDefaultSizeAndListsGrow) {
    MainWindow& f = Start();
    const QSize base = f.DefaultClientSize();
    EXPECT_EQ(base, QSize(536, 768));  // 8040 x 11520 twips at 96 dpi
    f.resize(base);
    // At the designed size every control sits at its designed pixel rectangle.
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

    // Growing by 200 x 300 gives each list the full extra width and half the extra height: 105 +
    // 150 = 255 high, 520 + 200 = 720 wide. The result list moves down 150 behind the file list.
    // PushButton5 moves right 100 and widens 100, taking half the gained width. PushButton20 drops
    // the whole 300.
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
    // The squeeze must come out of the lists: each button stays inside the window and keeps its
    // 27-pixel height.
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
    // The last section must stretch to the viewport, with two pixels of slack.
    EXPECT_GE(header->sectionSize(header->count() - 1), f.ResultListView()->viewport()->width() - 2);
    header = f.FileListView()->horizontalHeader();
    EXPECT_GE(header->sectionSize(header->count() - 1), f.FileListView()->viewport()->width() - 2);
}

// Clamps each side of the wanted size to the room less 16 wide and 48 high, then raises it to the
// minimum. Example: 1900 x 1000 on 1366 x 768 gives 1350 x 720. On 800 x 600 the room gives 552
// high, below 678, so the minimum wins even though it exceeds the room.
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
    // The stored form is text such as "900,700" (seen quoted in the settings below). It
    // round-trips exactly. Each malformed, zero, negative or three-part text gives an invalid
    // size, which callers can treat as nothing stored.
    EXPECT_EQ(SizeFromText(SizeText({900, 700})), QSize(900, 700));
    for (const char* bad : {"", "900", "900,", "a,b", "0,700", "-1,5", "1,2,3"})
        EXPECT_FALSE(SizeFromText(QString::fromLatin1(bad)).isValid()) << bad;
}

TEST_F(MainWindowTest, ALaterStartKeepsTheSizeTheUserChose) {
    MainWindow& f = Start();
    const QRect room = f.screen()->availableGeometry();
    // The first start opens 768 high unless the screen's room less 48 is smaller, and never below
    // the window's own minimum height.
    EXPECT_EQ(f.height(), std::max(f.minimumHeight(), std::min(768, room.height() - 48)));
    // Opening alone must not store a size; only a resize by the user does.
    EXPECT_TRUE(RawSettings().isEmpty() || !RawSettings().contains(QStringLiteral("Form1Size")))
        << "nothing is stored until the user resizes";
    f.resize(700, 700);
    // The write may come some time after the resize, so the test polls the raw file for up to five
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return RawSettings().contains(QStringLiteral("Form1Size=\"700,700\"")); }, 5000));
    Restart();
    EXPECT_EQ(form_->size(), QSize(700, 700));
    // Larger than this screen allows: as large as it allows.
    settings_->Write(platform::Setting::MainWindowSize, QStringLiteral("5000,5000"));
    Restart();
    EXPECT_EQ(form_->size(), room.size() - QSize(16, 48));
    // A size chosen just before closing is kept too.
    form_->resize(650, 710);
    form_->close();
    Restart();
    EXPECT_EQ(form_->size(), QSize(650, 710));
}

// Expects tab order to follow the listed object names, starting from the file list.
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

// Each change is stored as soon as it is made: the checkbox click alone puts Check1=1 in the file,
// before any restart.
TEST_F(MainWindowTest, SettingsAreWrittenAtOnceAndRestored) {
    Start();
    QTest::mouseClick(Child<QCheckBox>("Check1"), Qt::LeftButton);
    EXPECT_TRUE(RawSettings().contains(QStringLiteral("Check1=1")));
    // Leading and trailing blanks, non-Latin text and commas must all come back unchanged after a
    // restart.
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
    // Clearing a box stores the empty text, so the old value does not come back.
    Child<QLineEdit>("Text1")->clear();
    Restart();
    EXPECT_TRUE(Child<QLineEdit>("Text1")->text().isEmpty());
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(MainWindowTest, NonNumericCheckValueShowsTheStartupErrorAndStaysUnchecked) {
    {
        // The store lives only in this block, so it is gone before the window reads the same file.
        platform::SettingsStore store(settingsFile_);
        store.Write(platform::Setting::RemoveDuplicates, QStringLiteral("yes"));
        store.Write(platform::Setting::ShowSource, QStringLiteral("1"));
    }
    MainWindow& f = Start();
    // The non-numeric value leaves the box unchecked, while the other, valid value still loads.
    // One error box reports it, with the exact text and title below.
    EXPECT_EQ(f.RemoveDuplicatesValue(), 0);
    EXPECT_EQ(f.ShowSourceValue(), 1);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("Type mismatch\r\nin Vaskel2021/08/31.Form1.Form_Load at line 140\r\r"
                             "Please email screenshot of this message to support@plinthor.example.com"));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Application Error"));
}

// In these cases a one-word name stays whole, and a name of several words always loses its last
// word, even when short ("Short Name" becomes "Short"). Further words go while the title is over
// 40 characters. Example: the 58-character name drops "Twelve" (51), then "chars" (45), then
// "Twelve" (38).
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
    // Each click takes the next entry of the scripted answers. The first, empty entry stands for a
    // cancelled dialog and must add nothing.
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
    // Rows keep the dialog's order, paths in the root folder keep a single slash, and a file
    // chosen twice gets two rows.
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/docs/one.rtf", "/docs/a.rtf", "/docs/b.rtf", "/a.rtf", "/b.rtf",
                                               "/docs/one.rtf"}));
    EXPECT_EQ(dialogs_.lastOpen.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    // The filter is given as pairs separated by bars.
    EXPECT_EQ(dialogs_.lastOpen.filter, QStringLiteral("RTF Files (*.rtf)|*.rtf|"));
    EXPECT_TRUE(dialogs_.lastOpen.multiSelect);
}

TEST_F(MainWindowTest, TooManyFilesForTheDialogBuffer) {
    MainWindow& f = Start();
    QStringList many;
    // 2000 names of 32 to 35 characters each, about 68,000 characters together.
    for (int i = 0; i < 2000; ++i) many << QStringLiteral("/d/a-rather-long-file-name-%1.rtf").arg(i);
    dialogs_.opens = {many};
    Click("PushButton1");
    // The whole selection is refused with one message; no part of it is added.
    EXPECT_EQ(f.FileList().Count(), 0);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text,
              QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
    EXPECT_EQ(dialogs_.Messages()[0].title, QStringLiteral("Plinthor"));
}

// The hourglass pointer marks the window as busy. Delete, RemoveSelectedFile and the clear button
// (PushButton14) must then leave the list alone. With the default pointer back, Delete removes the
// selected row, a double click removes a row, and clear empties the list.
TEST_F(MainWindowTest, RemovingAndClearingDoNothingWhileBusy) {
    MainWindow& f = Start();
    for (const char* p : {"/a.rtf", "/b.rtf", "/c.rtf"}) f.FileList().AddRow(QString::fromLatin1(p));
    // Flush follows AddRow before any row is selected or counted through the view, as in every
    // test here.
    f.FileList().Flush();
    f.FileListView()->SelectRow(1);
    f.SetPointer(Pointer::Hourglass);
    QTest::keyClick(f.FileListView(), Qt::Key_Delete);
    f.RemoveSelectedFile();
    Click("PushButton14");
    EXPECT_EQ(f.FileList().Count(), 3);
    f.SetPointer(Pointer::Default);
    QTest::keyClick(f.FileListView(), Qt::Key_Delete);
    // Row 1 (/b.rtf) was selected before the busy attempts, and it is the row Delete removes once
    // the pointer is back to default.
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
    for (platform::ListView* list : {f.FileListView(), f.ResultListView()}) {
        list->SelectRow(10);
        QTest::keyClick(list, Qt::Key_End);
        EXPECT_EQ(list->SelectedRow(), list->Model().Count() - 1) << list->objectName().toStdString();
        // End must also scroll the last row into view, not just select it.
        EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->Model().index(list->Model().Count() - 1, 0))));
        QTest::keyClick(list, Qt::Key_Home);
        EXPECT_EQ(list->SelectedRow(), 0) << list->objectName().toStdString();
        // Ctrl+End behaves like End.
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
    // Each row the pointer crosses swaps with the dragged row: 1,2,3,4 becomes 2,1,3,4 over the
    // second row, then 2,3,1,4 over the third. The selection follows the dragged row to index 2.
    QTest::mouseMove(vp, center(1));
    QTest::mouseMove(vp, center(2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, center(2));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/2.rtf", "/3.rtf", "/1.rtf", "/4.rtf"}));
    EXPECT_EQ(f.FileListView()->SelectedRow(), 2);

    // A jump straight from the first row onto the third exchanges just those.
    QTest::mousePress(vp, Qt::LeftButton, {}, center(0));
    // Skipping the middle row swaps only the two ends: 2,3,1,4 becomes 1,3,2,4.
    QTest::mouseMove(vp, center(2));
    QTest::mouseRelease(vp, Qt::LeftButton, {}, center(2));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/1.rtf", "/3.rtf", "/2.rtf", "/4.rtf"}));

    // Moving without a pressed button changes nothing.
    QTest::mouseMove(vp, center(3));
    EXPECT_EQ(Rows(f.FileList()), (QStringList{"/1.rtf", "/3.rtf", "/2.rtf", "/4.rtf"}));
    // With no drag in progress, the pointer keeps its arrow shape.
    EXPECT_EQ(vp->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(MainWindowTest, ADragStartedBelowTheRowsMovesNothing) {
    MainWindow& f = Start();
    for (const char* p : {"/1.rtf", "/2.rtf", "/3.rtf"}) f.FileList().AddRow(QString::fromLatin1(p));
    f.FileList().Flush();
    QWidget* vp = f.FileListView()->viewport();
    const auto center = [&](int row) { return f.FileListView()->visualRect(f.FileList().index(row, 0)).center(); };
    // Three pixels above the viewport's bottom edge lies below the third row when the view is
    // taller than three rows. The assert confirms that no row is there.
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
    // Entering PushButton13 sets the custom pointer, and moving over the form or a frame puts the
    // default back.
    QApplication::sendEvent(Button("PushButton13"), &enter);
    EXPECT_EQ(f.MousePointer(), Pointer::Custom);
    QTest::mouseMove(&f, QPoint(2, 2));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    QApplication::sendEvent(Button("PushButton6"), &enter);
    QTest::mouseMove(Child<QGroupBox>("Frame2"), QPoint(3, 3));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    // While the hourglass is set, neither entering buttons nor moving over the form or a list may
    // replace it, and the real cursor shape stays the wait cursor.
    f.SetPointer(Pointer::Hourglass);
    QApplication::sendEvent(Button("PushButton13"), &enter);
    QTest::mouseMove(&f, QPoint(3, 3));
    QTest::mouseMove(f.ResultListView()->viewport(), QPoint(4, 4));
    EXPECT_EQ(f.MousePointer(), Pointer::Hourglass);
    EXPECT_EQ(f.cursor().shape(), Qt::WaitCursor);
}

TEST_F(MainWindowTest, HelpBox) {
    Start();
    // One box with the application title and no icon; its text is compared exactly.
    Click("PushButton22");
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("Questions? Please contact Team Tarnwick at https://plinthor.example.com/contact"));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Plinthor"));
    EXPECT_EQ(dialogs_.shown[0].icon, platform::MessageIcon::None);
}

TEST_F(MainWindowTest, BoxesAndFileDialogsUseTheWindowsFontFamily) {
    MainWindow& f = Start();
    // QFontInfo gives the family actually in use, which can differ from the one requested.
    const QString family = QFontInfo(Button("PushButton13")->font()).family();
    platform::QtDialogs real(&f);
    QStringList families;
    // Collects the font family in use for each label and button inside an open box.
    const auto look = [&](QWidget* box) {
        for (QWidget* w : box->findChildren<QWidget*>())
            if (qobject_cast<QLabel*>(w) || qobject_cast<QPushButton*>(w)) families << QFontInfo(w->font()).family();
    };
    // Each WhenOpen is set just before the call that opens a box. The later check that families is
    // not empty shows that look ran on them.
    plinthor::testing::WhenOpen(look);
    real.ShowMessage(QStringLiteral("No files added."), f.AppTitle(), platform::MessageIcon::None);
    plinthor::testing::WhenOpen(look);
    real.InputBox(QStringLiteral("Remove results containing this text: "), f.AppTitle());
    plinthor::testing::WhenOpen(look);
    real.SaveFile({QStringLiteral("Save"), QStringLiteral("Text Files (*.txt)|*.txt|"), {}, dir_.path(), {}});
    ASSERT_FALSE(families.isEmpty());
    families.removeDuplicates();
    // A message box, an input box and a save dialog all use the same single family as the window's
    // buttons.
    EXPECT_EQ(families, QStringList{family});
}

TEST_F(MainWindowTest, SkinAndCursorFilesAreUsedWhenPresent) {
    // A style file placed in the x folder under the program folder is applied to the window as its
    // style sheet, and no error box appears.
    QDir(dir_.path()).mkpath(QStringLiteral("program/x"));
    WriteFile(QStringLiteral("program/x/o.cjs"), "QPushButton { color: rgb(1, 2, 3); }");
    MainWindow& f = Start();
    EXPECT_TRUE(f.styleSheet().contains(QStringLiteral("rgb(1, 2, 3)")));
    EXPECT_TRUE(dialogs_.shown.empty());
}

// ------------------------------------------------------------ runs

class RunTest : public MainWindowTest {
protected:
    // Adds a path to the file list and flushes it, so the row is in place before the run starts.
    void AddFile(const QString& path) {
        form_->FileList().AddRow(path);
        form_->FileList().Flush();
    }
    // Wraps the body in the smallest RTF header the reader accepts.
    QString Rtf(const QString& name, const QByteArray& body) {
        return WriteFile(name, "{\\rtf1\\ansi " + body + "}");
    }
};

TEST_F(RunTest, AWideWindowWidensEveryColumnInProportionUntilTheUserSetsOne) {
    MainWindow& f = Start();
    // Ticking Check14 gives the result list two columns on the next run.
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    AddFile(Rtf(QStringLiteral("a.rtf"), "one"));
    QHeaderView* header = f.ResultListView()->horizontalHeader();
    const auto widths = [&] { return QList<int>{header->sectionSize(0), header->sectionSize(1)}; };
    // 3000 and 4400 twips are 200 and 293 pixels at 96 dpi; the list is 520
    // pixels wide as designed. The source column gets its share of what the
    // list gained; the last column takes the rest.
    const auto shares = [&] {
        const int room = f.ResultListView()->viewport()->width();
        const int source = 200 + (f.ResultListView()->width() - 520) * 200 / 493;
        return QList<int>{source, room - source};
    };
    // At the designed size the columns have their designed widths.
    f.resize(f.DefaultClientSize());
    Click("PushButton13");
    EXPECT_EQ(widths().value(0), 200);
    EXPECT_EQ(widths(), shares());

    // 1200 pixels wide: the source path gets its share, not 200 pixels.
    f.resize(1200, f.height());
    EXPECT_GT(widths().value(0), 450);
    EXPECT_EQ(widths(), shares());
    f.resize(900, f.height());
    EXPECT_EQ(widths(), shares());

    // A width the user sets stays, whatever the window does, until the next run.
    header->resizeSection(0, 150);
    f.resize(1300, f.height());
    EXPECT_EQ(header->sectionSize(0), 150);
    EXPECT_EQ(header->sectionSize(0) + header->sectionSize(1), f.ResultListView()->viewport()->width());
    Click("PushButton13");
    EXPECT_EQ(widths(), shares());
    // The file list's one column fills its list.
    EXPECT_EQ(f.FileListView()->horizontalHeader()->sectionSize(0), f.FileListView()->viewport()->width());
}

TEST_F(RunTest, ExtractAllLinesKeepsEveryLineAsItIs) {
    MainWindow& f = Start();
    // An empty paragraph between two \par gives an empty row. The space after a control word
    // belongs to the word, so the row is "B", not " B".
    AddFile(Rtf(QStringLiteral("a.rtf"), "A\\par\\par B"));
    AddFile(Rtf(QStringLiteral("b.rtf"), "one\\u13?cr\\u10?lf\\par last\\par\\par"));
    AddFile(Rtf(QStringLiteral("empty.rtf"), ""));
    Click("PushButton13");
    // The empty file contributes no rows.
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"A", "", "B", "one\rcr\nlf", "last", ""}));
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Results"));
    // The run sets the results column to 7000 twips, not the 7300 it has at start.
    EXPECT_EQ(f.ResultList().Columns()[0].widthTwips, 7000);
    EXPECT_EQ(f.ProgressBar()->value(), 0);
    EXPECT_EQ(f.ProgressBar()->format(), QStringLiteral("Progress Bar"));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(RunTest, ProgressShowsEachFilesShare) {
    MainWindow& f = Start();
    // The bar changes once per time slice; a slice of nothing shows every step.
    platform::SetYieldSlice(0);
    for (int i = 1; i <= 4; ++i) AddFile(Rtf(QStringLiteral("f%1.rtf").arg(i), "x"));
    QSignalSpy values(f.ProgressBar(), &QProgressBar::valueChanged);
    QStringList texts;
    QObject::connect(f.ProgressBar(), &QProgressBar::valueChanged, [&] { texts << f.ProgressBar()->format(); });
    Click("PushButton13");
    QList<int> seen;
    for (const auto& v : values) seen << v.at(0).toInt();
    platform::SetYieldSlice(platform::kYieldSliceMs);
    // Four files advance the bar by 25 each, and the bar returns to 0 at the end.
    EXPECT_EQ(seen, (QList<int>{25, 50, 75, 100, 0}));
    // The text names the file being read, without its folder.
    EXPECT_EQ(texts.front(), QStringLiteral("Processing: f1.rtf"));
}

TEST_F(RunTest, EscStopsARunAfterTheFileItReadsAndKeepsItsResults) {
    MainWindow& f = Start();
    for (int i = 1; i <= 3; ++i) AddFile(Rtf(QStringLiteral("f%1.rtf").arg(i), "line " + QByteArray::number(i)));
    // The Escape key must reach an active window, so the test waits until the window is active.
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    platform::SetYieldSlice(0);
    // Esc comes while the first file is read.
    bool tipShown = false;
    // A zero-delay timer fires at the run's first yield, while the first file is read. It records
    // the bar's tooltip and sends Escape.
    QTimer::singleShot(0, &f, [&] {
        tipShown = f.ProgressBar()->toolTip() == QStringLiteral("Esc stops the run");
        QTest::keyClick(&f, Qt::Key_Escape);
    });
    Click("PushButton13");
    platform::SetYieldSlice(platform::kYieldSliceMs);
    EXPECT_TRUE(tipShown);
    // The file being read when Escape comes is finished and kept; the rest are skipped.
    EXPECT_EQ(Rows(f.ResultList()), QStringList{"line 1"});
    // After the stop the window is idle again: pointer, bar value, caption and tooltip all back to
    // their idle state.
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
    platform::SetYieldSlice(0);
    // While the first file is read, the user removes the second row.
    QTimer::singleShot(0, &f, [&] { f.FileList().RemoveAt(1); });
    Click("PushButton13");
    platform::SetYieldSlice(platform::kYieldSliceMs);
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"line 1", "line 3"}));
}

TEST_F(RunTest, RowsAreOnTheScreenWhenAnErrorBoxOpens) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two"));
    AddFile(dir_.filePath(QStringLiteral("missing.rtf")));
    int shownRows = -1;
    // Counts the model's rows at the moment the box for the missing file opens; both rows from
    // a.rtf must already be there.
    dialogs_.onShow = [&](const FakeDialogs::Shown&) { shownRows = f.ResultList().rowCount(); };
    Click("PushButton13");
    EXPECT_EQ(shownRows, 2);
}

TEST_F(RunTest, ClosingDuringARunEndsTheProgramAtOnce) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two"));
    QTimer::singleShot(0, &f, [&] { f.close(); });
    platform::SetYieldSlice(0);
    Click("PushButton13");
    platform::SetYieldSlice(platform::kYieldSliceMs);
    // processEndings_ counts program endings made directly. A close during the run ends the
    // program once.
    EXPECT_EQ(processEndings_, 1);
    // Closed when no run goes on, the program ends the usual way.
    Restart();
    form_->close();
    // A close while idle adds no direct ending.
    EXPECT_EQ(processEndings_, 1);
}

TEST_F(RunTest, DuplicatesAcrossFilesEmptyLinesAndCase) {
    MainWindow& f = Start();
    // Check1 turns on removal of duplicates.
    QTest::mouseClick(Child<QCheckBox>("Check1"), Qt::LeftButton);
    AddFile(Rtf(QStringLiteral("a.rtf"), "Abc\\par abc\\par Abc\\par\\par x\\par\\par abc "));
    AddFile(Rtf(QStringLiteral("b.rtf"), "abc\\par new\\par"));
    Click("PushButton13");
    // Matching is case-sensitive, and a trailing blank makes "abc " distinct. The second empty
    // line and the "abc" in b.rtf are dropped as repeats from another line or file.
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"Abc", "abc", "", "x", "abc ", "new"}));
}

TEST_F(RunTest, WithSourceLayoutShowsFullPaths) {
    MainWindow& f = Start();
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    QDir(dir_.path()).mkpath(QStringLiteral("sub"));
    // Two files with the same name in different folders are told apart because the first column
    // holds the full path.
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
    // With both options on, b's "one" is dropped even though its source differs: only the
    // extracted text counts.
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{a + "|one", a + "|two"}));

    // Switching the option switches the next run's layout.
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    Click("PushButton13");
    // With Check14 off again, the next run goes back to one column.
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
    // The missing file and the non-RTF file each get one box, in list order, and the run still
    // reads b.rtf.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    // Each box names its file.
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("File not found: ") + dir_.filePath(QStringLiteral("missing.rtf")) +
                  QStringLiteral("\r\nin Vaskel2021/08/31.Form1.PushButton13_Click at line 132\r\r"
                                 "Please email screenshot of this message to support@plinthor.example.com"));
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Application Error"));
    EXPECT_TRUE(dialogs_.shown[1].text.startsWith(
        QStringLiteral("The file is not in Rich Text Format: it does not begin with {\\rtf. File: ") +
        dir_.filePath(QStringLiteral("plain.rtf"))))
        << dialogs_.shown[1].text.toStdString();
    // Each box offers the same tick box to stop further boxes for this run.
    EXPECT_EQ(dialogs_.checkBoxes, (QStringList(2, QStringLiteral("Do not show again during this run"))));
    EXPECT_TRUE(dialogs_.copyTexts.isEmpty()) << "no summary when every box was shown";
}

TEST_F(RunTest, StartingPathsFillFileList) {
    MainWindow& f = Start();
    const QString a = Rtf(QStringLiteral("a.rtf"), "x");
    QDir(dir_.path()).mkpath(QStringLiteral("folder/sub"));
    Rtf(QStringLiteral("folder/b.rtf"), "x");
    Rtf(QStringLiteral("folder/sub/c.rtf"), "x");
    WriteFile(QStringLiteral("folder/notes.txt"), "not taken");
    // Changes the process's current folder so the relative "folder/" resolves inside dir_. Later
    // code that depends on the current folder sees this too.
    QDir::setCurrent(dir_.path());
    f.AddStartingPaths({a, QStringLiteral("folder/")});
    // A file is kept as given. A folder is searched through its subfolders for .rtf files only,
    // here b.rtf before sub/c.rtf, and each result is an absolute path.
    EXPECT_EQ(Rows(f.FileList()).join(u'\n').toStdString(),
              (QStringList{a, dir_.filePath(QStringLiteral("folder/b.rtf")), dir_.filePath(QStringLiteral("folder/sub/c.rtf"))})
                  .join(u'\n')
                  .toStdString());
    EXPECT_TRUE(dialogs_.shown.empty());
}

TEST_F(RunTest, ANamedPipeInFileListIsRefusedAtOnce) {
    MainWindow& f = Start();
    const QString fifo = dir_.filePath(QStringLiteral("pipe.rtf"));
    // Opening a FIFO for reading with no writer would block, so the run must reject it by its kind
    // before reading. It then goes on to a.rtf.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    AddFile(fifo);  // nobody ever writes to it
    AddFile(Rtf(QStringLiteral("a.rtf"), "after"));
    Click("PushButton13");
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
    // The first error box is answered with its tick box ticked, so the other four failures in this
    // run show no box.
    dialogs_.ticks = {true};
    Click("PushButton13");
    EXPECT_EQ(f.ResultList().Count(), 5);
    ASSERT_EQ(dialogs_.shown.size(), 2u) << "one error box, then the summary";
    const QString summary = dialogs_.shown[1].text;
    // A summary then lists all five paths. The copied text puts each on its own line ending in \n.
    EXPECT_TRUE(summary.startsWith(QStringLiteral("5 files could not be converted:\r\r"))) << summary.toStdString();
    for (const QString& path : missing) {
        EXPECT_TRUE(summary.contains(path + QStringLiteral(": File not found."))) << path.toStdString();
        EXPECT_TRUE(dialogs_.copyTexts.value(0).contains(path + QStringLiteral(": File not found.\n")));
    }
    // The next run shows its boxes again.
    Click("PushButton13");
    // The tick lasts for one run only: with no ticks left, the next run shows five error boxes and
    // no summary.
    EXPECT_EQ(dialogs_.shown.size(), 2u + 5u);
}

TEST_F(RunTest, EmptyFileListClearsRowsButKeepsColumns) {
    MainWindow& f = Start();
    QTest::mouseClick(Child<QCheckBox>("Check14"), Qt::LeftButton);
    AddFile(Rtf(QStringLiteral("a.rtf"), "x"));
    Click("PushButton13");
    EXPECT_EQ(f.ResultList().Count(), 1);
    Click("PushButton14");
    Click("PushButton13");
    // An empty list clears old results but keeps the two columns the last run set up, and says no
    // files were added.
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
    f.SetPointer(Pointer::Hourglass);
    // RemoveSelectedResult does nothing while the hourglass is set.
    f.RemoveSelectedResult();
    EXPECT_EQ(f.ResultList().Count(), 3);
    f.SetPointer(Pointer::Default);
    const QRect rect = f.ResultListView()->visualRect(f.ResultList().index(1, 0));
    // A double click on row 1 removes "two".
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
    bool once = true;
    // Fires only for the first box (the missing file), while a.rtf's two results are in. The
    // exchange turns once off, so the boxes opened by the clicks below do not start this again.
    dialogs_.onShow = [&](const FakeDialogs::Shown&) {
        if (!std::exchange(once, false)) return;
        // PushButton6 saves, PushButton12 exports to a workbook and PushButton18 copies, matching
        // the three messages checked below. The second PushButton13 tries to start a run.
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
    // The error box plus one message each for save, export and copy.
    ASSERT_EQ(texts.size(), 4) << texts.join(u'\n').toStdString();
    const QString soFar = QStringLiteral("The extraction was still running: the %1 holds the 2 results found so far.");
    EXPECT_EQ(texts[1], QStringLiteral("Done.\r\r") + soFar.arg(u"file"));
    EXPECT_EQ(texts[2], soFar.arg(u"workbook"));
    EXPECT_EQ(texts[3], output::kCopiedMessage + QStringLiteral("\r\r") + soFar.arg(u"clipboard"));
    EXPECT_EQ(shell_.openedDocuments.size(), 1);
    // The copy holds only the results so far, each ending in \r\n.
    EXPECT_EQ(clipboard_.text, QStringLiteral("one\r\ntwo\r\n"));
    // The ignored start says why nothing started.
    EXPECT_EQ(progressText, QStringLiteral("A run is still going: wait for its end, or press Esc to stop it"));
    // The blocked start did not disturb the run, which went on to c.rtf.
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"one", "two", "three"}));

    // After the run, the same commands say nothing of it.
    dialogs_.saves = {saved};
    // The save after the run meets a yes/no question, answered yes, before its plain "Done.".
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
        EXPECT_TRUE(f.Running());
        // A direct call to start a run during a run must start nothing. The close that follows
        // makes the run stop before c.rtf.
        f.ExtractAllLines();
        f.close();
    };
    Click("PushButton13");
    // The window records that it is closing, and no run is left going.
    EXPECT_TRUE(f.AppClosing());
    EXPECT_FALSE(f.Running());
    EXPECT_EQ(Rows(f.ResultList()), (QStringList{"x"}));
    EXPECT_EQ(dialogs_.shown.size(), 1u);
}

}  // namespace
}  // namespace plinthor::app
