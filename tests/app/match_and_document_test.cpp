// The match options in the main window (kept in the settings, used by the
// runs and the results filters, a refused pattern changing nothing), the
// ResultList's Enter and context menu, and the document window: the row's
// line in sight and marked, the hits highlighted, F3 and Shift+F3, Copy and
// Open Document.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/between_window.h"
#include "app/document_view.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "support/main_window_harness.h"

namespace plinthor::app {
namespace {

class MatchWindowTest : public plinthor::testing::MainWindowHarness {
protected:
    MatchWindowTest() : MainWindowHarness(QStringLiteral("Plinthor.conf"), QString()) {}

    template <class W>
    W* Child(const char* name) {
        return form_->findChild<W*>(QString::fromLatin1(name));
    }
    // QTest::mouseClick without a position clicks the centre of the widget; Child returns nullptr
    // when no descendant has that object name, so a misspelt name fails at the click rather than
    // at the lookup.
    void Click(const char* name) { QTest::mouseClick(Child<QPushButton>(name), Qt::LeftButton); }
    // Wraps body in a minimal RTF header and closing brace, so each \par in body starts a new line
    // of the document; the QFile closes when it leaves scope, so the file is complete before the
    // path is used.
    QString Rtf(const QString& name, const QByteArray& body) {
        const QString path = dir_.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi " + body + "}");
        return path;
    }
    void AddFile(const QString& path) {
        form_->FileList().AddRow(path);
        form_->FileList().Flush();
    }
    QStringList Rows() {
        QStringList rows;
        platform::ListModel& m = form_->ResultList();
        // With the source column shown the list has two columns and the result text is in SubItem;
        // otherwise it is in Text. Either way the returned strings are the results alone.
        for (qsizetype i = 0; i < m.Count(); ++i) rows << (m.Columns().size() > 1 ? m.SubItem(i) : m.Text(i));
        return rows;
    }
    // kind is the index in Combo2: 0 plain text, 1 whole words, 2 regular expression.
    void SetMatch(bool matchCase, int kind) {
        Child<QCheckBox>("Check15")->setChecked(matchCase);
        Child<QComboBox>("Combo2")->setCurrentIndex(kind);
    }
    QAction* Action(const char* name) {
        for (QAction* a : form_->ResultListActions())
            if (a->objectName() == QLatin1String(name)) return a;
        // Records a non-fatal failure and returns nullptr when no action of ResultListActions has
        // that object name.
        ADD_FAILURE() << "no action " << name;
        return nullptr;
    }
    // Enter on ResultList's row `row`; the document window once it shows it.
    DocumentWindow& ShowRow(qsizetype row) {
        // Selects the row and sends Return to the list view, as a user would.
        form_->ResultListView()->SelectRow(row);
        QTest::keyClick(form_->ResultListView(), Qt::Key_Return);
        DocumentWindow* w = form_->Document();
        EXPECT_NE(w, nullptr);
        // The document may be in place when the key press returns; only while Loading() is true
        // does this wait, for up to 20 seconds, for the Loaded signal.
        if (w->Loading()) {
            QSignalSpy loaded(w, &DocumentWindow::Loaded);
            EXPECT_TRUE(loaded.wait(20000));
        }
        return *w;
    }
};

TEST_F(MatchWindowTest, MatchOptionsAreKeptAndRestored) {
    Start();
    EXPECT_FALSE(Child<QCheckBox>("Check15")->isChecked());
    EXPECT_EQ(Child<QComboBox>("Combo2")->currentText(), QStringLiteral("Plain text"));
    // A default-constructed MatchOptions is plain text without case, which is what the unchecked
    // box and "Plain text" show.
    EXPECT_EQ(form_->Match(), MatchOptions{});
    auto* matchCase = Child<QCheckBox>("Check15");
    QTest::mouseClick(matchCase, Qt::LeftButton, {}, QPoint(6, matchCase->height() / 2));  // its box
    Child<QComboBox>("Combo2")->setCurrentIndex(2);
    // Each change is written to the settings at once, before any restart: MatchCase as "1",
    // MatchKind as the combo index.
    EXPECT_EQ(settings_->Read(platform::Setting::MatchCase), QStringLiteral("1"));
    EXPECT_EQ(settings_->Read(platform::Setting::MatchKind), QStringLiteral("2"));
    // The second Start() builds the window again and reads the options back from the settings just
    // written.
    Start();
    EXPECT_TRUE(Child<QCheckBox>("Check15")->isChecked());
    EXPECT_EQ(Child<QComboBox>("Combo2")->currentText(), QStringLiteral("Regular expression"));
    // MatchOptions lists the kind first, then the case flag.
    EXPECT_EQ(form_->Match(), (MatchOptions{MatchKind::Regex, true}));
    EXPECT_EQ(form_->Options().match, (MatchOptions{MatchKind::Regex, true}));
    EXPECT_TRUE(dialogs_.shown.empty());

    // Values that cannot be restored: the start-up error box for their line,
    // and the designed state.
    settings_->Write(platform::Setting::MatchCase, QStringLiteral("yes"));
    // Neither "yes" nor "5" can be restored: "yes" is not a number, and index 5 is past the three
    // kinds.
    settings_->Write(platform::Setting::MatchKind, QStringLiteral("5"));
    Start();
    EXPECT_FALSE(Child<QCheckBox>("Check15")->isChecked());
    EXPECT_EQ(Child<QComboBox>("Combo2")->currentIndex(), 0);
    // One error box for each bad value, case first and kind second, while both controls keep their
    // designed defaults.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("Type mismatch\r\nin Vaskel2021/08/31.Form1.Form_Load at line 148")));
    EXPECT_TRUE(dialogs_.shown[1].text.startsWith(
        QStringLiteral("Invalid property value\r\nin Vaskel2021/08/31.Form1.Form_Load at line 150")));
}

TEST_F(MatchWindowTest, TheNewControlsSitInTheFreeRightHalfOfTheOptionsFrame) {
    MainWindow& f = Start();
    // At the default client size the geometry below is fixed, so exact rectangles can be compared.
    f.resize(f.DefaultClientSize());
    auto* frame = Child<QGroupBox>("Frame2");
    const QRect showSource = Child<QCheckBox>("Check14")->geometry();
    const QRect removeDuplicates = Child<QCheckBox>("Check1")->geometry();
    EXPECT_EQ(showSource, QRect(16, 20, 289, 17));  // where they always were
    EXPECT_EQ(removeDuplicates, QRect(16, 43, 249, 17));
    // Each new control lies wholly inside Frame2, starts to the right of Check14's right edge and
    // has a tooltip.
    for (QWidget* w : std::initializer_list<QWidget*>{Child<QCheckBox>("Check15"), Child<QLabel>("Label1"),
                                                      Child<QComboBox>("Combo2")}) {
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->parentWidget(), frame);
        EXPECT_TRUE(frame->rect().contains(w->geometry())) << w->objectName().toStdString();
        EXPECT_GT(w->geometry().left(), showSource.right()) << w->objectName().toStdString();
        EXPECT_FALSE(w->toolTip().isEmpty()) << w->objectName().toStdString();
    }
    EXPECT_EQ(Child<QComboBox>("Combo2")->count(), 3);
    // In the tab order they follow "Remove duplicate results".
    EXPECT_EQ(Child<QCheckBox>("Check1")->nextInFocusChain(), Child<QCheckBox>("Check15"));
    EXPECT_EQ(Child<QCheckBox>("Check15")->nextInFocusChain(), Child<QComboBox>("Combo2"));
}

TEST_F(MatchWindowTest, RunsAndTheResultsFiltersMatchWithTheOptions) {
    Start();
    // The document's lines are "An Apple", "pineapple", "apple pie 2024", "APPLE tart 1999" and
    // "pear".
    AddFile(Rtf(QStringLiteral("a.rtf"), "An Apple\\par pineapple\\par apple pie 2024\\par APPLE tart 1999\\par pear"));
    Child<QLineEdit>("Text1")->setText(QStringLiteral("apple"));
    SetMatch(false, 1);  // whole words, any case
    Click("PushButton2");
    // Whole words in any case: "pineapple" holds "apple" only inside a word, so it is left out.
    EXPECT_EQ(Rows(), (QStringList{"An Apple", "apple pie 2024", "APPLE tart 1999"}));
    SetMatch(true, 1);  // whole words, case
    Click("PushButton2");
    // With case on, "An Apple" and "APPLE tart 1999" no longer match, leaving one line.
    EXPECT_EQ(Rows(), (QStringList{"apple pie 2024"}));
    SetMatch(false, 2);  // a regular expression
    Child<QLineEdit>("Text2")->setText(QStringLiteral("^(an|pear)"));
    Click("PushButton8");
    // PushButton8 keeps the file's lines not matching Text2; "^(an|pear)" in any case matches "An
    // Apple" and "pear", so the other three remain.
    EXPECT_EQ(Rows(), (QStringList{"pineapple", "apple pie 2024", "APPLE tart 1999"}));
    dialogs_.inputs = {QStringLiteral("\\b20\\d\\d$")};
    Click("PushButton19");  // Remove Results Containing X
    // "\b20\d\d$" matches the 2024 ending but not 1999, so only "apple pie 2024" goes.
    EXPECT_EQ(Rows(), (QStringList{"pineapple", "APPLE tart 1999"}));
    SetMatch(true, 0);  // plain text, case
    dialogs_.inputs = {QStringLiteral("APPLE")};
    Click("PushButton20");  // Remove Results Not Containing X
    // Case-sensitive "APPLE" is in only one of the two remaining rows, so "pineapple" is removed.
    EXPECT_EQ(Rows(), (QStringList{"APPLE tart 1999"}));
    EXPECT_TRUE(dialogs_.Messages().empty());
}

TEST_F(MatchWindowTest, APatternThatIsNotOneIsRefusedAndChangesNothing) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two"));
    // A run without a text lists every line, giving a known list to check stays unchanged.
    Click("PushButton13");
    ASSERT_EQ(Rows(), (QStringList{"one", "two"}));
    SetMatch(false, 2);
    Child<QLineEdit>("Text1")->setText(QStringLiteral("t(wo"));
    Click("PushButton2");
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_EQ(dialogs_.Messages()[0].text,
              QStringLiteral("The regular expression \"t(wo\" cannot be used: missing ): t(wo (at the end)."));
    EXPECT_EQ(dialogs_.Messages()[0].title, f.AppTitle());
    EXPECT_EQ(Rows(), (QStringList{"one", "two"}));
    // The refusal leaves the pointer at Default.
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
    // The results filters refuse it the same way.
    dialogs_.inputs = {QStringLiteral("[o")};
    Click("PushButton19");
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    // The filter's box for "[o" names the missing bracket and where it was found.
    EXPECT_TRUE(dialogs_.Messages()[1].text.contains(QStringLiteral("missing ]: [o (at character 1)")));
    EXPECT_EQ(Rows(), (QStringList{"one", "two"}));
    EXPECT_EQ(f.MousePointer(), Pointer::Default);
}

// A document of three hundred lines with "apple" on lines 5, 150 and 290.
QByteArray LongDocument() {
    // Lines are separated by \par, with none after the last, so the document has exactly 300
    // lines.
    QByteArray body;
    for (int i = 1; i <= 300; ++i) {
        if (i > 1) body += "\\par ";
        body += "line " + QByteArray::number(i) + (i == 5 || i == 150 || i == 290 ? " apple" : "");
    }
    return body;
}

TEST_F(MatchWindowTest, EnterShowsTheRowsLineInItsDocumentWithEveryHit) {
    MainWindow& f = Start();
    const QString path = Rtf(QStringLiteral("long.rtf"), LongDocument());
    AddFile(Rtf(QStringLiteral("short.rtf"), "apple first"));
    AddFile(path);
    f.resize(f.DefaultClientSize());
    // With the default options (plain text, any case) "APPLE" matches the lowercase "apple"; the
    // short file's row comes first, as that file was added first.
    Child<QLineEdit>("Text1")->setText(QStringLiteral("APPLE"));
    Click("PushButton2");
    ASSERT_EQ(Rows(), (QStringList{"apple first", "line 5 apple", "line 150 apple", "line 290 apple"}));
    // Each row knows its file and line, with the source not shown.
    EXPECT_EQ(f.ResultList().Origin(2).source, path);
    EXPECT_EQ(f.ResultList().Origin(2).line, 150);

    DocumentWindow& w = ShowRow(2);
    DocumentView& view = *w.View();
    ASSERT_NE(view.Document(), nullptr);
    EXPECT_EQ(w.Path(), path);
    EXPECT_EQ(view.Document()->LineCount(), 300);
    EXPECT_EQ(view.MarkedLine(), 150);
    EXPECT_TRUE(view.LineInSight(150));
    EXPECT_GT(view.FirstVisibleLine(), 100);
    EXPECT_EQ(view.Document()->hits.size(), 3u);
    EXPECT_EQ(view.Document()->Line(view.Document()->LineOf(view.Document()->hits[1].start)), u"line 150 apple");
    EXPECT_TRUE(w.Status().startsWith(QStringLiteral("Line 150 of 300, 3 hits")));

    // F3 from the marked line: its own hit, then on (and round); Shift+F3 back.
    QTest::keyClick(&view, Qt::Key_F3);
    EXPECT_EQ(view.CurrentHit(), 1);
    QTest::keyClick(&view, Qt::Key_F3);
    EXPECT_EQ(view.CurrentHit(), 2);
    EXPECT_TRUE(view.LineInSight(290));
    QTest::keyClick(&view, Qt::Key_F3);
    EXPECT_EQ(view.CurrentHit(), 0);
    EXPECT_TRUE(view.LineInSight(5));
    QTest::keyClick(&view, Qt::Key_F3, Qt::ShiftModifier);
    // Shift+F3 from hit 0 wraps back to the last hit; the status counts from 1, so index 2 shows
    // as "hit 3 of 3".
    EXPECT_EQ(view.CurrentHit(), 2);
    EXPECT_TRUE(w.Status().contains(QStringLiteral("hit 3 of 3")));

    // Copy: the marked line, or the lines selected.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("Copy")), Qt::LeftButton);
    // With nothing selected, Copy takes the marked line.
    EXPECT_EQ(clipboard_.text, QStringLiteral("line 150 apple"));
    view.SelectLines(3, 1);
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(clipboard_.text, QStringLiteral("line 1\r\nline 2\r\nline 3"));

    // Open Document hands the file to the desktop.
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("OpenDocument")), Qt::LeftButton);
    EXPECT_EQ(shell_.openedDocuments, QStringList{path});
    // With canOpen false the fake desktop cannot open the file, and the window reports it in a
    // message box.
    shell_.canOpen = false;
    QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("OpenDocument")), Qt::LeftButton);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(QStringLiteral("The document could not be opened")));

    // Another row: the same window, the other document in place of this one.
    DocumentWindow& again = ShowRow(0);
    // The same DocumentWindow object is reused: the one-line short file replaces the long one,
    // with its only line marked and no current hit.
    EXPECT_EQ(&again, &w);
    EXPECT_EQ(view.Document()->LineCount(), 1);
    EXPECT_EQ(view.MarkedLine(), 1);
    EXPECT_EQ(view.CurrentHit(), -1);
}

TEST_F(MatchWindowTest, TheHitsAreTheLastRunsAndAPieceShowsWhereItBegins) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "intro\\par <b>bold\\par text</b> and <B>more</b>"));
    Click("PushButton4");
    f.Between()->StartWithBox()->setText(QStringLiteral("<b>"));
    f.Between()->EndWithBox()->setText(QStringLiteral("</b>"));
    QTest::mouseClick(f.Between()->findChild<QPushButton*>(QStringLiteral("PushButton4")), Qt::LeftButton);
    // The piece from "<b>" to "</b>" keeps its line break as CR LF; "<B>" matches in any case,
    // like the run.
    ASSERT_EQ(Rows(), (QStringList{"<b>bold\r\ntext", "<B>more"}));
    EXPECT_EQ(f.ResultList().Origin(0).line, 2);
    EXPECT_EQ(f.ResultList().Origin(1).line, 3);
    DocumentView& view = *ShowRow(1).View();
    EXPECT_EQ(view.MarkedLine(), 3);
    // X, found as the run found it: any case.
    ASSERT_EQ(view.Document()->hits.size(), 2u);
    // The hits are occurrences of the run's X, "<b>", in any case, so the second hit starts at
    // "<B>".
    EXPECT_EQ(view.Document()->text.mid(view.Document()->hits[1].start, 3), QStringLiteral("<B>"));

    // A run without a text to find highlights nothing.
    Click("PushButton13");
    // PushButton13 runs without a text to find, so the next document shown has no hits.
    EXPECT_TRUE(ShowRow(0).View()->Document()->hits.empty());
}

TEST_F(MatchWindowTest, AFileGoneSinceTheRunShowsWhyInTheDocumentWindow) {
    MainWindow& f = Start();
    const QString path = Rtf(QStringLiteral("gone.rtf"), "first\\par second");
    AddFile(path);
    Click("PushButton13");
    ASSERT_EQ(f.ResultList().Count(), 2);
    // The file is deleted after the run, so showing the row must cope with a missing file.
    ASSERT_TRUE(QFile::remove(path));
    DocumentWindow& w = ShowRow(1);
    ASSERT_NE(w.View()->Document(), nullptr);
    // The view still gets a document, with no lines, and the status gives the reason.
    EXPECT_EQ(w.View()->Document()->LineCount(), 0);
    EXPECT_TRUE(w.Status().contains(QStringLiteral("File not found"))) << w.Status().toStdString();
    EXPECT_TRUE(w.View()->SelectedText().isEmpty());
    QTest::keyClick(w.View(), Qt::Key_F3);  // no hit to go to: nothing happens
    EXPECT_EQ(w.View()->CurrentHit(), -1);
}

TEST_F(MatchWindowTest, TheContextMenuCopiesAndRemovesAsDoubleClickDoes) {
    MainWindow& f = Start();
    AddFile(Rtf(QStringLiteral("a.rtf"), "one\\par two\\par three"));
    // Showing the source makes the list two columns, so Rows reads SubItem.
    Child<QCheckBox>("Check14")->setChecked(true);
    Click("PushButton13");
    f.ResultListView()->SelectRow(1);
    Action("CopyResult")->trigger();
    EXPECT_EQ(clipboard_.text, QStringLiteral("two"));  // the result, not its source
    f.SetPointer(Pointer::Hourglass);
    Action("RemoveResult")->trigger();
    // While the pointer is the hourglass, Remove leaves the list as it is.
    EXPECT_EQ(Rows(), (QStringList{"one", "two", "three"}));
    f.SetPointer(Pointer::Default);
    Action("RemoveResult")->trigger();
    EXPECT_EQ(Rows(), (QStringList{"one", "three"}));
    f.ResultListView()->SelectRow(1);
    Action("ShowInDocument")->trigger();
    ASSERT_NE(f.Document(), nullptr);
    // The spy is set up before the Loading() check, so a Loaded emitted between the two is not
    // missed.
    QSignalSpy loaded(f.Document(), &DocumentWindow::Loaded);
    if (f.Document()->Loading()) {
        ASSERT_TRUE(loaded.wait(20000));
    }
    EXPECT_EQ(f.Document()->View()->MarkedLine(), 3);
    // Checks the three menu captions in the order shown.
    EXPECT_EQ(QStringList({Action("ShowInDocument")->text(), Action("CopyResult")->text(), Action("RemoveResult")->text()}),
              (QStringList{"Show in Document", "Copy", "Remove"}));
}

}  // namespace
}  // namespace plinthor::app
