// plinthor-batch gives what the window gives: for every mode, both options
// and both aligned formats, the command's standard output is byte for byte
// the file "Save Results As Text File" writes, or the text "Copy Results To
// Clipboard" puts on the clipboard, after the same run in the window.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

#include "app/main_window.h"
#include "app/between_window.h"
#include "app/text_set_window.h"
#include "support/main_window_harness.h"
#include "support/temp_files.h"

namespace plinthor::app {
namespace {


// Compares the window and the batch command over the same files: the constructor writes them into
// the harness's temporary folder, and each comparison starts a fresh window.
class BatchMatchesWindow : public plinthor::testing::MainWindowHarness {
protected:
    // The third entry is never written, so both sides meet a file that cannot be converted;
    // BatchOutput finds it by its place in files_ (index 2) to expect exit code 1.
    BatchMatchesWindow() : MainWindowHarness(QStringLiteral("Plinthor.conf"), QString()) {
        // Duplicates within and across files, case, a tab, non-Latin text,
        // a line in another script's code page, pieces across line breaks,
        // an empty line and a file that cannot be converted.
        files_ << Write(QStringLiteral("docs/letter.rtf"),
                        "{\\rtf1\\ansi Dear Ann,\\par Apple pie <b>recipe</b>\\par\\par "
                        "Greek: \\u945?\\u946? apple\\par apple pie <b>recipe</b>\\par The end}")
               << Write(QStringLiteral("docs/notes.rtf"),
                        "{\\rtf1\\ansi\\ansicpg1251 Apple pie <b>recipe</b>\\par banana\\tab split <b>across\\par "
                        "lines</b>\\par \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2 apple}")
               << dir_.filePath(QStringLiteral("docs/missing.rtf"))
               << Write(QStringLiteral("docs/sub/last.rtf"), "{\\rtf1\\ansi Dear Ann,\\par APPLE}");
    }

    // Writes the bytes at a path under the temporary folder and gives back the full path.
    QString Write(const QString& relative, const QByteArray& bytes) {
        return plinthor::testing::WriteFileIn(dir_, relative, bytes);
    }

    // The window goes before its settings object, and the settings file is removed, so Start
    // builds a window with nothing stored; the rows are added and flushed before any run.
    void StartWithFiles() {
        // Every run starts afresh: the text-set window would restore its items.
        form_.reset();
        settings_.reset();
        QFile::remove(settingsFile_);
        Start();
        for (const QString& file : files_) form_->FileList().AddRow(file);
        form_->FileList().Flush();
    }
    // Buttons and boxes are found by the object names the window gives them, such as
    // "PushButton13".
    void Click(QWidget* window, const char* name) {
        QTest::mouseClick(window->findChild<QPushButton*>(QString::fromLatin1(name)), Qt::LeftButton);
    }
    void Type(const char* box, const QString& text) {
        form_->findChild<QLineEdit*>(QString::fromLatin1(box))->setText(text);
    }

    // The window's output after `run`, saved as a file or copied.
    QByteArray WindowOutput(const std::function<void()>& run, bool removeDuplicates, bool showSource,
                            bool clipboard) {
        StartWithFiles();
        // Check1 is the duplicates option and Check14 the source option; they are set before `run`
        // so the run and its output use them.
        form_->findChild<QCheckBox*>(QStringLiteral("Check1"))->setChecked(removeDuplicates);
        form_->findChild<QCheckBox*>(QStringLiteral("Check14"))->setChecked(showSource);
        run();
        if (clipboard) {
            // PushButton18 copies; the fake clipboard's text is turned to UTF-8 to compare with
            // the command's bytes.
            Click(form_.get(), "PushButton18");
            return clipboard_.text.toUtf8();
        }
        // Each save gets its own name (saved-1.txt, saved-2.txt, ...), queued in dialogs_.saves so
        // the scripted save dialog answers with it when PushButton6 asks.
        const QString saved = dir_.filePath(QStringLiteral("saved-%1.txt").arg(++saves_));
        dialogs_.saves.push_back(saved);
        Click(form_.get(), "PushButton6");
        QFile f(saved);
        // An unopened file gives "<not saved>", which can never equal the command's output, so a
        // failed save shows as a mismatch rather than as two empty outputs.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<not saved>");
    }

    QByteArray BatchOutput(QStringList args, const QStringList& inputs) {
        QProcess p;
        // The command's path comes from PLINTHOR_BATCH; "--jobs 2" is added to every call, and the
        // inputs follow the options.
        p.start(QStringLiteral(PLINTHOR_BATCH), args << QStringLiteral("--jobs") << QStringLiteral("2") << inputs);
        EXPECT_TRUE(p.waitForFinished(60000));
        // Exit code 1 is expected only when the inputs hold the unwritten file, 0 otherwise;
        // standard error is printed on a mismatch.
        EXPECT_EQ(p.exitCode(), inputs.contains(files_[2]) ? 1 : 0) << p.readAllStandardError().constData();
        return p.readAllStandardOutput();
    }

    // The file list, in the order both the window and the command get it.
    QStringList files_;
    // Counts saves so that no two saves write the same file.
    int saves_ = 0;
};

// Six modes times two duplicate settings, two source settings and two outputs: 48 comparisons,
// each on a fresh window.
TEST_F(BatchMatchesWindow, EveryModeOptionAndFormat) {
    struct Mode {
        const char* name;
        QStringList args;
        std::function<void()> run;
    };
    // Each mode pairs the command's arguments with the clicks that do the same in the window.
    const std::vector<Mode> modes = {
        {"all lines", {}, [&] { Click(form_.get(), "PushButton13"); }},
        {"containing", {"--containing", "APPLE"}, [&] {
             Type("Text1", QStringLiteral("APPLE"));
             Click(form_.get(), "PushButton2");
         }},
        {"not containing", {"--not-containing", "apple"}, [&] {
             Type("Text2", QStringLiteral("apple"));
             Click(form_.get(), "PushButton8");
         }},
        {"by number", {"--line-numbers", "1, 2.5,x,4"}, [&] {
             Type("Text5", QStringLiteral("1, 2.5,x,4"));
             Click(form_.get(), "PushButton7");
         }},
        {"between", {"--between", "<B>", "</b>"}, [&] {
             Click(form_.get(), "PushButton4");
             BetweenWindow& w = *form_->Between();
             w.StartWithBox()->setText(QStringLiteral("<B>"));
             w.EndWithBox()->setText(QStringLiteral("</b>"));
             Click(&w, "PushButton4");
         }},
        {"text set", {"--text-set", "pie", "--text-set", "APPLE"}, [&] {
             Click(form_.get(), "PushButton15");
             TextSetWindow& w = *form_->TextSet();
             dialogs_.inputs = {QStringLiteral("pie"), QStringLiteral("APPLE")};
             Click(&w, "PushButton2");
             Click(&w, "PushButton2");
             Click(&w, "PushButton4");
         }},
    };
    for (const Mode& mode : modes)
        for (const bool removeDuplicates : {false, true})
            for (const bool showSource : {false, true})
                for (const bool clipboard : {false, true}) {
                    QStringList args = mode.args;
                    if (removeDuplicates) args << QStringLiteral("--remove-duplicates");
                    if (showSource) args << QStringLiteral("--show-source");
                    // "clipboard" is compared with the copied text, "text" with the saved file,
                    // matching the `clipboard` flag passed to WindowOutput.
                    args << QStringLiteral("--format") << QString::fromLatin1(clipboard ? "clipboard" : "text");
                    const QByteArray window = WindowOutput(mode.run, removeDuplicates, showSource, clipboard);
                    // A non-empty window output keeps the test from passing on two empty outputs.
                    EXPECT_FALSE(window.isEmpty()) << mode.name;
                    EXPECT_EQ(BatchOutput(args, files_).toStdString(), window.toStdString())
                        << mode.name << ": " << args.join(u' ').toStdString();
                }
}

TEST_F(BatchMatchesWindow, TheMatchOptionsGiveTheSameResults) {
    struct Case {
        const char* name;
        bool matchCase;
        // Index 1 goes with "--word" and index 2 with "--regex" in the cases below.
        int kind;  // the index of "Match:"
        QStringList args;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"containing, words, case", true, 1, {"--containing", "Apple", "--word", "--case-sensitive"}, [&] {
             Type("Text1", QStringLiteral("Apple"));
             Click(form_.get(), "PushButton2");
         }},
        {"not containing, regex", false, 2, {"--not-containing", "^(apple|dear)\\b", "--regex"}, [&] {
             Type("Text2", QStringLiteral("^(apple|dear)\\b"));
             Click(form_.get(), "PushButton8");
         }},
        {"between, regex", false, 2, {"--between", "<B>\\w", "</b>\\s*", "--regex"}, [&] {
             Click(form_.get(), "PushButton4");
             BetweenWindow& w = *form_->Between();
             w.StartWithBox()->setText(QStringLiteral("<B>\\w"));
             w.EndWithBox()->setText(QStringLiteral("</b>\\s*"));
             Click(&w, "PushButton4");
         }},
        {"text set, words", false, 1, {"--text-set", "PIE", "--text-set", "split", "--word"}, [&] {
             Click(form_.get(), "PushButton15");
             TextSetWindow& w = *form_->TextSet();
             dialogs_.inputs = {QStringLiteral("PIE"), QStringLiteral("split")};
             Click(&w, "PushButton2");
             Click(&w, "PushButton2");
             Click(&w, "PushButton4");
         }},
    };
    for (const Case& c : cases)
        for (const bool removeDuplicates : {false, true}) {
            const QByteArray window = WindowOutput(
                [&] {
                    // Check15 is set from matchCase, and the case-sensitive cases also pass
                    // "--case-sensitive".
                    form_->findChild<QCheckBox*>(QStringLiteral("Check15"))->setChecked(c.matchCase);
                    form_->findChild<QComboBox*>(QStringLiteral("Combo2"))->setCurrentIndex(c.kind);
                    c.run();
                },
                removeDuplicates, true, false);
            // More than one "\r\n" means at least two output lines, so a pattern that matched
            // nothing would not pass unseen.
            EXPECT_TRUE(window.count("\r\n") > 1) << c.name;  // some results
            QStringList args = c.args;
            if (removeDuplicates) args << QStringLiteral("--remove-duplicates");
            args << QStringLiteral("--show-source");
            EXPECT_EQ(BatchOutput(args, files_).toStdString(), window.toStdString()) << c.name;
        }
}

TEST_F(BatchMatchesWindow, FolderGivesTheFilesOfAddAllRtfFilesInFolder) {
    const QByteArray window = WindowOutput(
        [&] {
            // Clears the list StartWithFiles filled, so only the folder's files take part.
            form_->FileList().Clear();
            // The queued folder answers the folder dialog that PushButton5 opens; PushButton13
            // then extracts every line.
            dialogs_.folders.push_back(dir_.filePath(QStringLiteral("docs")));
            Click(form_.get(), "PushButton5");
            Click(form_.get(), "PushButton13");
        },
        false, true, false);
    // last.rtf lies in docs/sub, so finding it shows the folder is walked into its subfolders.
    EXPECT_TRUE(window.contains("last.rtf"));
    // The command gets the folder itself; the unwritten file is not among the inputs, so exit code
    // 0 is expected.
    EXPECT_EQ(BatchOutput({QStringLiteral("--show-source")}, {dir_.filePath(QStringLiteral("docs"))}), window);
}

}  // namespace
}  // namespace plinthor::app
