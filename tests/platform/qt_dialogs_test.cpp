// The program's real boxes and file dialogs, offscreen: each is opened
// through QtDialogs and looked at while it is open, then answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QClipboard>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/qt_dialogs.h"
#include "support/when_open.h"

namespace plinthor::platform {
namespace {

using plinthor::testing::WhenOpen;

// The names a file dialog lists in its folder once it has read it (it reads
// on a thread of its own: the count stops changing).
QStringList ListedNames(QWidget* box) {
    // Looks the list view up by its object name; a dialog without one gives an empty list.
    auto* list = box->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!list) return names;
    const auto count = [list] { return list->model()->rowCount(list->rootIndex()); };
    int seen = -1, steady = 0;
    const bool read = QTest::qWaitFor(
        [&] {
            // Counts checks in a row with an unchanged, nonzero count; any change resets the
            // count, and ten such checks in a row mean the folder has been read.
            steady = count() == seen && seen > 0 ? steady + 1 : 0;
            seen = count();
            return steady >= 10;
        },
        10000);
    EXPECT_TRUE(read) << "the dialog listed nothing";
    for (int i = 0; i < list->model()->rowCount(list->rootIndex()); ++i)
        names << list->model()->index(i, 0, list->rootIndex()).data().toString();
    // Sorted so that the comparisons do not depend on the model's order.
    names.sort();
    return names;
}

class QtDialogsTest : public ::testing::Test {
protected:
    QtDialogsTest() {
        // Three empty files, one of them without an extension.
        for (const char* name : {"mylist", "paths.txt", "notes.rtf"}) {
            QFile f(folder_.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // Boxes owned by this window report "Form1" as their parent's name.
        window_.setObjectName(QStringLiteral("Form1"));
        window_.show();
    }
    QTemporaryDir folder_;
    QWidget window_;
};

TEST_F(QtDialogsTest, AllFilesShowsFilesWithoutAnExtensionUnderItsOwnCaption) {
    QtDialogs dialogs(&window_);
    QString caption;
    QStringList listed;
    // Runs on the next box that opens, reading its filter caption and the names it lists.
    WhenOpen([&](QWidget* box) {
        caption = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        listed = ListedNames(box);
    });
    OpenFileRequest open;
    open.title = QStringLiteral("Load");
    // "*.*" must still list "mylist", which has no dot.
    open.filter = QStringLiteral("All Files (*.*)|*.*|");
    open.initialFolder = folder_.path();
    // An empty result means no file was chosen.
    EXPECT_TRUE(dialogs.OpenFiles(open).isEmpty());
    EXPECT_EQ(caption, QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(listed.join(u' ').toStdString(), "mylist notes.rtf paths.txt");

    // The save dialog's second filter alike; its first still shows text files only.
    QStringList captions, listedByFirst;
    WhenOpen([&](QWidget* box) {
        auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i) captions << types->itemText(i);
        listedByFirst = ListedNames(box);
        // Selects the second filter and lists the folder again.
        qobject_cast<QFileDialog*>(box)->selectNameFilter(qobject_cast<QFileDialog*>(box)->nameFilters().value(1));
        listed = ListedNames(box);
    });
    SaveFileRequest save;
    save.title = QStringLiteral("Save");
    save.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
    save.initialFolder = folder_.path();
    EXPECT_TRUE(dialogs.SaveFile(save).isEmpty());
    EXPECT_EQ(captions, (QStringList{"Text Files (*.txt)", "All Files (*.*)"}));
    EXPECT_EQ(listedByFirst.join(u' ').toStdString(), "paths.txt");
    EXPECT_EQ(listed.join(u' ').toStdString(), "mylist notes.rtf paths.txt");
}

TEST_F(QtDialogsTest, BoxesOpenOverTheWindowThatAsks) {
    QtDialogs dialogs(&window_);
    QWidget other;
    other.setObjectName(QStringLiteral("Form3"));
    other.show();
    // Boxes from overOther are parented to other, while boxes from dialogs keep window_ as their
    // parent.
    const std::unique_ptr<Dialogs> overOther = dialogs.Over(&other);
    QStringList owners;
    // Records the parent's object name, or an empty string when there is no parent.
    const auto owner = [&](QWidget* box) { owners << (box->parentWidget() ? box->parentWidget()->objectName() : QString()); };
    WhenOpen(owner);
    overOther->InputBox(QStringLiteral("Enter text:"), QStringLiteral("Plinthor"));
    WhenOpen(owner);
    overOther->ShowMessage(QStringLiteral("Fill out combobox text to use to extract lines."), QStringLiteral("Plinthor"),
                           MessageIcon::None);
    WhenOpen(owner);
    dialogs.ShowMessage(QStringLiteral("No files added."), QStringLiteral("Plinthor"), MessageIcon::None);
    EXPECT_EQ(owners, (QStringList{"Form3", "Form3", "Form1"}));
}

// The screen's room for a box and its frame.
QRect Room(QWidget* box) { return box->screen()->availableGeometry(); }

TEST_F(QtDialogsTest, ALongListFitsTheScreenAndItsButtonsAreClicked) {
    QtDialogs dialogs(&window_);
    // A header, a blank line, 100 paths and a summary: far taller than a screen.
    QStringList lines{QStringLiteral("500 files could not be converted:"), QString()};
    for (int i = 1; i <= 100; ++i)
        lines << QStringLiteral("/home/user/letters/%1.rtf: The file is not in Rich Text Format").arg(i);
    lines << QStringLiteral("... and 400 more.");
    QRect box, room;
    bool buttonsInside = false, scrolls = false, closedByOk = false;
    WhenOpen(
        [&](QWidget* open) {
            box = open->frameGeometry();
            room = Room(open);
            const auto buttons = open->findChildren<QPushButton*>();
            // Exactly two buttons, each lying wholly inside the box.
            buttonsInside = buttons.size() == 2;
            for (QPushButton* b : buttons) buttonsInside = buttonsInside && open->rect().contains(b->geometry());
            // A maximum above zero means the content is taller than the visible area.
            scrolls = open->findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0;
            // Copy List, then OK, with the mouse.
            QTest::mouseClick(buttons.value(0), Qt::LeftButton);
            QTest::mouseClick(buttons.value(1), Qt::LeftButton);
            // After OK is clicked the box is no longer visible.
            closedByOk = !open->isVisible();
        },
        [](QWidget*) {});
    // The lines are joined with CR; the last argument is what Copy List puts on the clipboard, not
    // the shown text.
    dialogs.ShowMessageWithCopy(lines.join(u'\r'), QStringLiteral("Plinthor"), MessageIcon::Exclamation,
                                QStringLiteral("the whole list\n"));
    EXPECT_LE(box.height(), room.height()) << "the box is " << box.height() << " pixels tall";
    EXPECT_TRUE(room.contains(box)) << box.y() << " " << box.bottom();
    EXPECT_TRUE(buttonsInside);
    EXPECT_TRUE(scrolls);
    EXPECT_TRUE(closedByOk);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the whole list\n"));
}

TEST_F(QtDialogsTest, LinesStayWholeWhileTheScreenIsWideEnough) {
    QtDialogs dialogs(&window_);
    const struct {
        const char* what;
        QString text;
        bool wraps;
    } cases[] = {
        {"the help box's address", QStringLiteral("Questions? Please contact Team Tarnwick at https://plinthor.example.com/contact"), false},
        {"an error box's path",
         QStringLiteral("File not found: /home/user/Documents/letters/2024/customers/harbour-office/invoice-0117.rtf\r\n"
                        "in Vaskel2021/08/31.Form1.PushButton13_Click at line 132\r\r"
                        "Please email screenshot of this message to support@plinthor.example.com"),
         false},
        {"a line wider than the screen", QString(400, u'x').replace(u'x', QStringLiteral("word ")), true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a label that is never found fails the
        // check.
        bool wraps = !c.wraps;
        int width = 0;
        QRect room;
        WhenOpen([&](QWidget* open) {
            for (QLabel* label : open->findChildren<QLabel*>())
                if (label->text().startsWith(c.text.left(10))) wraps = label->wordWrap();
            width = open->frameGeometry().width();
            room = Room(open);
        });
        dialogs.ShowMessage(c.text, QStringLiteral("Application Error"), MessageIcon::Exclamation);
        EXPECT_EQ(wraps, c.wraps) << c.what;
        // In every case the frame must fit within the screen's width.
        EXPECT_LE(width, room.width()) << c.what;
    }
}

}  // namespace
}  // namespace plinthor::platform
