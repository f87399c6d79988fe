// The mode buttons of the main window and the two secondary windows,
// offscreen with scripted dialogs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/main_window.h"
#include "app/between_window.h"
#include "app/text_set_window.h"
#include "extract/help_texts.h"
#include "extract/run.h"
#include "platform/yield.h"
#include "support/main_window_harness.h"

namespace plinthor::app {
namespace {

using plinthor::testing::FakeDialogs;

class WindowsTest : public plinthor::testing::MainWindowHarness {
protected:
    WindowsTest() : MainWindowHarness(QStringLiteral("Plinthor.conf"), QString()) {}

    // Wraps body in a minimal RTF header and closing brace, so each \par starts a new line; the
    // file closes when it leaves scope.
    QString Rtf(const QString& name, const QByteArray& body) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi " + body + "}");
        return path;
    }
    // Writes the bytes as given, without RTF wrapping: used for item lists and for the cursor
    // file.
    QString TextFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    void AddFile(const QString& path) {
        form_->FileList().AddRow(path);
        form_->FileList().Flush();
    }
    void Click(QWidget* window, const char* name) {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    QStringList Rows() {
        QStringList rows;
        auto& m = form_->ResultList();
        // When the source column is shown, each row reads as Text, '|', SubItem.
        for (qsizetype i = 0; i < m.Count(); ++i) rows << (m.Columns().size() > 1 ? m.Text(i) + u'|' + m.SubItem(i) : m.Text(i));
        return rows;
    }
    // The text of every box shown so far, in the order shown.
    QStringList Messages() {
        QStringList texts;
        for (const auto& m : dialogs_.shown) texts << m.text;
        return texts;
    }
    // PushButton4 of the main window opens the Between window; Between() returns it once opened.
    BetweenWindow& OpenForm2() {
        Click(form_.get(), "PushButton4");
        return *form_->Between();
    }
    // PushButton15 of the main window opens the text set window.
    TextSetWindow& OpenForm3() {
        Click(form_.get(), "PushButton15");
        return *form_->TextSet();
    }
};

TEST_F(WindowsTest, ContainingAndNumberButtonsOfTheMainWindow) {
    MainWindow& f = Start();
    // The file's lines are "RTF files", "plain" and "convert.rtf".
    AddFile(Rtf(QStringLiteral("a.rtf"), "RTF files\\par plain\\par convert.rtf"));
    f.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("rtf"));
    f.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("rtf"));
    f.findChild<QLineEdit*>(QStringLiteral("Text5"))->setText(QStringLiteral("3,x"));
    Click(&f, "PushButton2");
    // "Containing" in any case: "rtf" matches "RTF files" and "convert.rtf".
    EXPECT_EQ(Rows(), (QStringList{"RTF files", "convert.rtf"}));
    Click(&f, "PushButton8");
    // PushButton8 keeps the lines not containing Text2.
    EXPECT_EQ(Rows(), QStringList{"plain"});
    Click(&f, "PushButton7");
    EXPECT_EQ(Rows(), QStringList{"convert.rtf"});
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    // Text5 is not a plain number; the button shows a Type mismatch box, and the list afterwards
    // holds one row.
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("Type mismatch\r\nin Vaskel2021/08/31.Form1.PushButton7_Click at line ")));
    Click(&f, "PushButton10");
    EXPECT_EQ(dialogs_.shown.back().text, NumberHelpText());
    EXPECT_EQ(dialogs_.shown.back().title, QStringLiteral("Plinthor"));
}

TEST_F(WindowsTest, BetweenWindowKeepsItsTextsAndRunsIntoTheMainWindow) {
    {
        // The store is scoped so it is destroyed before Start() reads the settings, and the
        // Between window opens with "p" as its start text.
        platform::SettingsStore store(settingsFile_);
        store.Write(platform::Setting::StartWith, QStringLiteral("p"));
    }
    MainWindow& f = Start();
    // The Between window does not exist until it is first opened.
    EXPECT_EQ(f.Between(), nullptr);  // created on first use
    BetweenWindow& w = OpenForm2();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Extract Between X and Y (Repeatedly)"));
    EXPECT_EQ(w.size(), QSize(536, 183));
    EXPECT_EQ(w.parent(), nullptr);
    EXPECT_EQ(w.StartWithBox()->text(), QStringLiteral("p"));
    w.EndWithBox()->setText(QStringLiteral("n"));
    // The end text is written to the settings as it is typed.
    EXPECT_EQ(settings_->Read(platform::Setting::EndWith), QStringLiteral("n"));

    Click(&w, "PushButton4");  // no files yet
    EXPECT_EQ(Messages().back(), QStringLiteral("No files added."));
    AddFile(Rtf(QStringLiteral("rain.rtf"), "The rain in spain falls mainly on the plain."));
    Click(&w, "PushButton4");
    // Start "p" and end "n" in "The rain in spain falls mainly on the plain.": "spain" gives "pai"
    // and "plain" gives "plai"; each piece keeps its start text but not its end text.
    EXPECT_EQ(Rows(), (QStringList{"pai", "plai"}));
    EXPECT_EQ(w.MousePointer(), Pointer::Default);
    EXPECT_EQ(f.MousePointer(), Pointer::Default);

    // Both Close This Window and close() only hide the window: reopening returns the same object
    // with its texts kept.
    Click(&w, "PushButton1");  // Close This Window: hidden, not gone
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(&OpenForm2(), &w);
    EXPECT_EQ(w.EndWithBox()->text(), QStringLiteral("n"));
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.Between(), &w);

    // The help buttons of the Between window and of the main window each show the same Between
    // help text.
    Click(&w, "PushButton11");
    Click(&f, "PushButton16");
    ASSERT_GE(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[dialogs_.shown.size() - 1].text, BetweenHelpText());
    EXPECT_EQ(dialogs_.shown[dialogs_.shown.size() - 2].text, BetweenHelpText());

    w.StartWithBox()->clear();
    Click(&w, "PushButton4");
    EXPECT_EQ(Messages().back(),
              QStringLiteral("Fill out starting text (or character) and fill out ending text (or character)."));
    // The refused run leaves the earlier results in place.
    EXPECT_EQ(Rows(), (QStringList{"pai", "plai"}));  // untouched
}

TEST_F(WindowsTest, TextSetWindowAddsRemovesClearsAndStores) {
    Start();
    TextSetWindow& w = OpenForm3();
    EXPECT_EQ(w.size(), QSize(536, 200));
    // Four Add Item clicks take these inputs in turn; the empty input adds nothing, while the
    // spaces around "blank kept" are kept.
    dialogs_.inputs = {QStringLiteral("  blank kept  "), QString(), QStringLiteral("x!!!TWINE!!!y"), QStringLiteral("z")};
    for (int i = 0; i < 4; ++i) Click(&w, "PushButton2");
    EXPECT_EQ(w.Items(), (QStringList{"  blank kept  ", "x!!!TWINE!!!y", "z"}));
    // The items are stored as one string joined with "!!!TWINE!!!", so an item that holds the
    // separator cannot be told apart from two items.
    EXPECT_EQ(settings_->Read(platform::Setting::TextSet), QStringLiteral("  blank kept  !!!TWINE!!!x!!!TWINE!!!y!!!TWINE!!!z"));
    EXPECT_EQ(dialogs_.shown.front().text, QStringLiteral("Enter text:"));

    // With no item selected, Remove deletes nothing.
    Click(&w, "PushButton1");  // nothing selected: nothing removed
    EXPECT_EQ(w.Items().size(), 3);
    w.ItemBox()->setCurrentIndex(2);
    Click(&w, "PushButton1");
    EXPECT_EQ(w.Items(), (QStringList{"  blank kept  ", "x!!!TWINE!!!y"}));

    // After a restart the item holding the separator comes back as two.
    Start();
    TextSetWindow& again = OpenForm3();
    // On reload the stored string is split at each separator, so "x!!!TWINE!!!y" comes back as "x"
    // and "y".
    EXPECT_EQ(again.Items(), (QStringList{"  blank kept  ", "x", "y"}));
    Click(&again, "PushButton5");
    EXPECT_TRUE(again.Items().isEmpty());
    // After Clear, Read returns an empty string rather than the given default, so the cleared set
    // is written as empty.
    EXPECT_EQ(settings_->Read(platform::Setting::TextSet, QStringLiteral("absent")), QString());
}

TEST_F(WindowsTest, TextSetItemsLoadFromFilesWithoutBeingStored) {
    Start();
    TextSetWindow& w = OpenForm3();
    // CR LF, LF and CR each end a line; the empty and spaces-only lines are dropped, while spaces
    // at either end of kept lines stay.
    const QString items = TextFile(QStringLiteral("items.txt"), " word\r\n\r\nword \n  \rlast\r\n");
    // One pick of two files: the second does not exist, so it gets a "File not found" box after
    // the first has been read.
    dialogs_.opens = {{items, dir_.filePath(QStringLiteral("missing.txt"))}};
    Click(&w, "PushButton3");
    EXPECT_EQ(w.Items(), (QStringList{" word", "word ", "last"}));
    EXPECT_EQ(Messages().back(), QStringLiteral("File not found"));
    EXPECT_EQ(dialogs_.lastOpen.filter, QStringLiteral("All Files (*.*)|*.*|"));
    // Items loaded from files are not written to the settings, so they are gone after the restart.
    EXPECT_EQ(settings_->Read(platform::Setting::TextSet, QStringLiteral("absent")), QStringLiteral("absent"));
    Start();
    EXPECT_TRUE(OpenForm3().Items().isEmpty());
}

TEST_F(WindowsTest, TextSetRunFillsResultsAndHidesTheWindow) {
    MainWindow& f = Start();
    TextSetWindow& w = OpenForm3();
    // Without files the run stops before anything else, leaving the window open.
    Click(&w, "PushButton4");  // no files: the window stays open
    EXPECT_EQ(Messages().back(), QStringLiteral("No files added."));
    EXPECT_TRUE(w.isVisible());
    AddFile(Rtf(QStringLiteral("poem.rtf"), "An instant 's width\\par   I, lost\\par none here"));
    Click(&w, "PushButton4");  // empty set
    EXPECT_EQ(Messages().back(), QStringLiteral("Fill out combobox text to use to extract lines."));
    // An empty set is refused with a box, and this time the window is hidden.
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Results"));

    OpenForm3();
    dialogs_.inputs = {QStringLiteral("i"), QStringLiteral("width")};
    Click(&w, "PushButton2");
    Click(&w, "PushButton2");
    Click(&w, "PushButton4");
    EXPECT_EQ(Rows(), (QStringList{"An instant 's width", "An instant 's width", "  I, lost"}));
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(f.ResultList().Columns()[0].header, QStringLiteral("Results"));
    EXPECT_TRUE(f.ResultListView()->isEnabled());

    // The help buttons of the text set window and of the main window each show the same text set
    // help.
    Click(&w, "PushButton11");
    Click(&f, "PushButton17");
    EXPECT_EQ(dialogs_.shown[dialogs_.shown.size() - 1].text, TextSetHelpText());
    EXPECT_EQ(dialogs_.shown[dialogs_.shown.size() - 2].text, TextSetHelpText());
}

TEST_F(WindowsTest, BoxesOfTheSecondaryWindowsOpenOverThem) {
    MainWindow& f = Start();
    Click(&f, "PushButton13");  // the main window's own box
    BetweenWindow& between = OpenForm2();
    between.StartWithBox()->clear();
    Click(&between, "PushButton4");  // X is missing
    Click(&between, "PushButton11");
    TextSetWindow& sets = OpenForm3();
    dialogs_.inputs = {QStringLiteral("item")};
    Click(&sets, "PushButton2");  // Add Item
    AddFile(Rtf(QStringLiteral("a.rtf"), "x"));
    AddFile(dir_.filePath(QStringLiteral("missing.rtf")));
    sets.ItemBox()->clear();
    Click(&sets, "PushButton4");  // no items
    OpenForm3();
    dialogs_.inputs = {QStringLiteral("x")};
    Click(&sets, "PushButton2");
    Click(&sets, "PushButton4");  // a file that cannot be converted: its error box
    // Each box is reduced to the window it was shown over and the first 30 characters of its text,
    // giving a short list to compare.
    const auto box = [](const char* over, const QString& text) { return QString::fromLatin1(over) + u'|' + text.left(30); };
    QStringList where;
    for (const auto& shown : dialogs_.shown) where << box(qPrintable(shown.over), shown.text);
    // Boxes from the main window are over no window (""), those from the Between window over Form2
    // and those from the text set window over Form3; the file that cannot be converted is reported
    // over Form3 too.
    EXPECT_EQ(where, (QStringList{box("", kNoFilesMessage), box("Form2", kFillOutXAndYMessage),
                                  box("Form2", BetweenHelpText()), box("Form3", QStringLiteral("Enter text:")),
                                  box("Form3", kFillOutTextSetMessage), box("Form3", QStringLiteral("Enter text:")),
                                  box("Form3", QStringLiteral("File not found: ") + dir_.filePath(QStringLiteral("missing.rtf")))}));
}

TEST_F(WindowsTest, BetweenRunStopsOnEscAndClosingDuringItEndsTheProgramAtOnce) {
    MainWindow& f = Start();
    for (int i = 1; i <= 3; ++i) AddFile(Rtf(QStringLiteral("f%1.rtf").arg(i), "<b>piece " + QByteArray::number(i) + "</b>"));
    BetweenWindow& w = OpenForm2();
    w.StartWithBox()->setText(QStringLiteral("<b>"));
    w.EndWithBox()->setText(QStringLiteral("</b>"));
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // A yield slice of 0 lets the run hand control to the event loop at every chance, so the timer
    // posted below fires during the run.
    platform::SetYieldSlice(0);
    // Esc in the window while the first file is read.
    bool running = false;
    // The timer is posted before the click and fires only once the run yields, so running records
    // whether the run was still going when Esc was sent.
    QTimer::singleShot(0, &w, [&] {
        running = f.Running();
        QTest::keyClick(&w, Qt::Key_Escape);
    });
    Click(&w, "PushButton4");
    EXPECT_TRUE(running) << "the run never let the window handle its events";
    // The Esc ends the run after the first file, so only that file's piece is listed, the run is
    // over and the progress bar is back at 0.
    EXPECT_EQ(Rows(), QStringList{"<b>piece 1"});
    EXPECT_FALSE(f.Running());
    EXPECT_EQ(w.MousePointer(), Pointer::Default);
    EXPECT_EQ(f.ProgressBar()->value(), 0);

    // Closing the main window during a second run ends the program once, which the harness counts
    // in processEndings_.
    QTimer::singleShot(0, &f, [&] { f.close(); });
    Click(&w, "PushButton4");
    // The slice is set back to its usual value before the check.
    platform::SetYieldSlice(platform::kYieldSliceMs);
    EXPECT_EQ(processEndings_, 1);
}

TEST_F(WindowsTest, ClosingTheMainWindowClosesTheOthersForReal) {
    MainWindow& f = Start();
    BetweenWindow& between = OpenForm2();
    TextSetWindow& sets = OpenForm3();
    f.close();
    // Closing the main window sets AppClosing, and the secondary windows are no longer shown.
    EXPECT_TRUE(f.AppClosing());
    EXPECT_FALSE(between.isVisible());
    EXPECT_FALSE(sets.isVisible());
}

// A 16 x 16 cursor file whose hot spot is at (x, y).
QByteArray CursorFile(int x, int y) {
    QByteArray bytes;
    // Values are written little-endian, low byte first, as the cursor file format requires.
    const auto put16 = [&bytes](int v) { bytes.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF)); };
    const auto put32 = [&](int v) {
        put16(v & 0xFFFF);
        put16((v >> 16) & 0xFFFF);
    };
    put16(0), put16(2), put16(1);  // a cursor file with one image
    // The directory entry: width 16, height 16, no palette, a reserved zero byte; the hot spot
    // follows where a cursor entry keeps it.
    bytes.append(char(16)).append(char(16)).append(char(0)).append(char(0));
    put16(x), put16(y);
    // The image is a 40-byte bitmap header, 16 x 16 pixels of 4 bytes each and a mask of 16 rows
    // of 4 bytes: 40 + 1024 + 64 = 1128 bytes.
    const int image = 40 + 16 * 16 * 4 + 16 * 4;
    // The image starts at 22, just after the 6-byte file header and the one 16-byte directory
    // entry.
    put32(image), put32(22);
    // Bitmap header: height 32 counts the pixel rows and the mask rows together; 1 plane, 32 bits
    // a pixel, no compression.
    put32(40), put32(16), put32(32), put16(1), put16(32), put32(0), put32(0), put32(0), put32(0), put32(0), put32(0);
    for (int i = 0; i < 16 * 16; ++i) put32(static_cast<int>(0xFF000000));  // opaque black
    bytes.append(QByteArray(16 * 4, '\0'));                                 // mask: every pixel shown
    return bytes;
}

TEST_F(WindowsTest, EveryWindowPointsWithTheHandCursorsHotSpot) {
    // The cursor file is written into dir_ before Start(), so the windows built afterwards can
    // read it.
    TextFile(QStringLiteral("HAND-M.CUR"), CursorFile(5, 7));
    MainWindow& main = Start();
    QEvent enter(QEvent::Enter);
    // An Enter event on a button makes the window show the hand cursor; the same event object is
    // sent again to each window below.
    QApplication::sendEvent(main.findChild<QPushButton*>(QStringLiteral("PushButton13")), &enter);
    ASSERT_EQ(main.MousePointer(), Pointer::Custom);
    ASSERT_FALSE(main.cursor().pixmap().isNull()) << "the cursor file was not read";
    // The hot spot in the file, (5, 7), must carry over to the cursor unchanged.
    EXPECT_EQ(main.cursor().hotSpot(), QPoint(5, 7));
    for (QWidget* window : std::initializer_list<QWidget*>{&OpenForm2(), &OpenForm3()}) {
        QApplication::sendEvent(window->findChild<QPushButton*>(QStringLiteral("PushButton4")), &enter);
        EXPECT_EQ(window->cursor().hotSpot(), QPoint(5, 7)) << window->objectName().toStdString();
    }
}

}  // namespace
}  // namespace plinthor::app
