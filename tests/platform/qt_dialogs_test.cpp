// The program's real boxes and file dialogs, offscreen: each is opened
// through QtDialogs and looked at while it is open, then answered.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

#include "platform/qt_dialogs.h"

namespace plinthor::platform {
namespace {

// Runs `look` on the next modal box once it is open, then closes it with
// `close` (a reject unless given).
void WhenOpen(const std::function<void(QWidget*)>& look, const std::function<void(QWidget*)>& close = {}) {
    QTimer::singleShot(0, [look, close] {
        QWidget* box = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (box = QApplication::activeModalWidget()) != nullptr; }, 10000));
        if (!box) return;
        look(box);
        if (close) close(box);
        else if (auto* dialog = qobject_cast<QDialog*>(box)) dialog->reject();
    });
}

// The names a file dialog lists in its folder once it has read it (it reads
// on a thread of its own: the count stops changing).
QStringList ListedNames(QWidget* box) {
    auto* list = box->findChild<QListView*>(QStringLiteral("listView"));
    QStringList names;
    if (!list) return names;
    const auto count = [list] { return list->model()->rowCount(list->rootIndex()); };
    int seen = -1, steady = 0;
    const bool read = QTest::qWaitFor(
        [&] {
            steady = count() == seen && seen > 0 ? steady + 1 : 0;
            seen = count();
            return steady >= 10;
        },
        10000);
    EXPECT_TRUE(read) << "the dialog listed nothing";
    for (int i = 0; i < list->model()->rowCount(list->rootIndex()); ++i)
        names << list->model()->index(i, 0, list->rootIndex()).data().toString();
    names.sort();
    return names;
}

class QtDialogsTest : public ::testing::Test {
protected:
    QtDialogsTest() {
        for (const char* name : {"mylist", "paths.txt", "notes.rtf"}) {
            QFile f(folder_.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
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
    WhenOpen([&](QWidget* box) {
        caption = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        listed = ListedNames(box);
    });
    OpenFileRequest open;
    open.title = QStringLiteral("Load");
    open.filter = QStringLiteral("All Files (*.*)|*.*|");
    open.initialFolder = folder_.path();
    EXPECT_TRUE(dialogs.OpenFiles(open).isEmpty());
    EXPECT_EQ(caption, QStringLiteral("All Files (*.*)"));
    EXPECT_EQ(listed.join(u' ').toStdString(), "mylist notes.rtf paths.txt");

    // The save dialog's second filter alike; its first still shows text files only.
    QStringList captions, listedByFirst;
    WhenOpen([&](QWidget* box) {
        auto* types = box->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        for (int i = 0; i < types->count(); ++i) captions << types->itemText(i);
        listedByFirst = ListedNames(box);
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
    const std::unique_ptr<Dialogs> overOther = dialogs.Over(&other);
    QStringList owners;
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

}  // namespace
}  // namespace plinthor::platform
