// The output commands as the main window runs them, offscreen, with
// scripted dialogs and fake clipboard and desktop.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "output/commands.h"
#include "output/workbook_writer.h"
#include "platform/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/fake_platform.h"
#include "support/temp_files.h"

namespace plinthor::output {
namespace {

using plinthor::testing::FakeDialogs;
using plinthor::testing::ReadFileBytes;
using plinthor::testing::WriteFileBytes;
using Kind = FakeDialogs::Kind;

// Every box the commands show is checked against this title.
const QString kTitle = u"Plinthor"_qs;

// The window's status as the commands set it: the busy pointer's changes,
// and the progress bar's (a text-only change shows as position -1).
class RecordingStatus : public platform::WindowStatus {
public:
    // The busy flag is kept so a test can read it while a box is showing. busyChanges records
    // every change in order.
    bool busy = false;
    std::vector<bool> busyChanges;
    std::vector<std::pair<int, QString>> progress;
    bool Busy() const override { return busy; }
    void SetBusy(bool b) override {
        busy = b;
        busyChanges.push_back(b);
    }
    void SetProgress(int p, const QString& t) override { progress.emplace_back(p, t); }
    void SetProgressText(const QString& t) override { progress.emplace_back(-1, t); }
    // The window never reports closing, so no command stops early for that reason.
    bool Closing() const override { return false; }
};

class OutputCommandsTest : public ::testing::Test {
protected:
    // dir_ is declared before settings_, so the temporary folder exists when the settings path is
    // built from it.
    OutputCommandsTest() : settings_(dir_.filePath(u"settings.conf"_qs)) {}

    // Each call builds a new OutputCommands from the fixture's lists, fakes and title, so all
    // lasting state lives in the fixture.
    OutputCommands Commands() { return OutputCommands({files_, results_, dialogs_, clipboard_, shell_, status_, kTitle}); }

    void Plain(const QStringList& results) {
        results_.SetColumns({{u"Results"_qs, 7000}});
        for (const QString& r : results) results_.AddRow(r);
    }
    // Each row has the source path as its text and the extracted text as its sub-item, the layout
    // the result filters test in their second form.
    void WithSource(const std::vector<std::pair<QString, QString>>& rows) {
        results_.SetColumns({{u"Source Filename"_qs, 3000}, {u"Extraction Results"_qs, 4400}});
        for (const auto& [path, text] : rows) {
            results_.AddRow(path);
            results_.SetLastSubItem(text);
        }
    }
    // Rows of a list with more than one column read as "text|sub-item", so a whole row compares as
    // one string.
    static QStringList Rows(const platform::ListModel& m) {
        QStringList out;
        for (qsizetype i = 0; i < m.Count(); ++i)
            out << (m.Columns().size() > 1 ? m.Text(i) + u'|' + m.SubItem(i) : m.Text(i));
        return out;
    }
    // The texts of the boxes shown, in order, each with its kind.
    std::vector<std::pair<Kind, QString>> Shown() const {
        std::vector<std::pair<Kind, QString>> s;
        for (const auto& box : dialogs_.shown) s.emplace_back(box.kind, box.text);
        return s;
    }
    QString Path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    FakeDialogs dialogs_;
    platform::SettingsStore settings_;
    plinthor::testing::FakeClipboard clipboard_;
    plinthor::testing::FakeShell shell_;
    platform::ListModel files_;
    platform::ListModel results_;
    RecordingStatus status_;
    // These aliases come after status_, so they are bound to a member that already exists.
    std::vector<bool>& busyChanges_ = status_.busyChanges;
    std::vector<std::pair<int, QString>>& progress_ = status_.progress;
};

// --- filters ---

TEST_F(OutputCommandsTest, FileFiltersAskTheirTextAndTestTheWholePath) {
    // Matching is case-insensitive and looks at the whole path: "RTF" removes both .rtf and .RTF
    // files, and "/OLD/" removes the /old/ paths.
    const QStringList paths{u"/docs/a.rtf"_qs, u"/docs/notes.txt"_qs, u"/old/b.RTF"_qs, u"/old/c.doc"_qs};
    const struct {
        void (OutputCommands::*command)();
        QString prompt, x;
        QStringList left;
    } cases[] = {
        {&OutputCommands::RemoveFilesContaining, u"Remove entries containing: "_qs, u"RTF"_qs, {u"/docs/notes.txt"_qs, u"/old/c.doc"_qs}},
        {&OutputCommands::RemoveFilesNotContaining, u"Remove entries not containing: "_qs, u"/old/"_qs, {u"/old/b.RTF"_qs, u"/old/c.doc"_qs}},
        {&OutputCommands::RemoveFilesContaining, u"Remove entries containing: "_qs, u"/OLD/"_qs, {u"/docs/a.rtf"_qs, u"/docs/notes.txt"_qs}},
    };
    for (const auto& c : cases) {
        // The list, the record of boxes and the busy record are reset for each case, so every case
        // starts from the same four files.
        files_.Clear();
        for (const QString& p : paths) files_.AddRow(p);
        dialogs_.shown.clear();
        busyChanges_.clear();
        // The queued answer is taken by the input box the command opens.
        dialogs_.inputs.push_back(c.x);
        (Commands().*c.command)();
        EXPECT_EQ(Rows(files_), c.left) << c.x.toStdString();
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].kind, Kind::Input);
        EXPECT_EQ(dialogs_.shown[0].text, c.prompt);
        EXPECT_EQ(dialogs_.shown[0].title, kTitle);
        // A filter that runs sets the busy state once and clears it once.
        EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    }
}

// An empty answer removes nothing from either list, shows nothing after the input box and never
// sets the busy state.
TEST_F(OutputCommandsTest, AnEmptyAnswerEndsEveryFilterSilently) {
    for (auto command : {&OutputCommands::RemoveFilesContaining, &OutputCommands::RemoveFilesNotContaining, &OutputCommands::RemoveResultsContaining,
                          &OutputCommands::RemoveResultsNotContaining}) {
        files_.Clear();
        files_.AddRow(u"/a.rtf"_qs);
        results_.Clear();
        Plain({u"x"_qs});
        dialogs_.shown.clear();
        dialogs_.inputs.push_back(QString());
        (Commands().*command)();
        EXPECT_EQ(dialogs_.shown.size(), 1u) << "only the input box";
        EXPECT_EQ(files_.Count(), 1);
        EXPECT_EQ(results_.Count(), 1);
        EXPECT_TRUE(busyChanges_.empty());
    }
}

TEST_F(OutputCommandsTest, FilteringAnEmptyFileListChangesAndShowsNothing) {
    dialogs_.inputs.push_back(u"x"_qs);
    Commands().RemoveFilesNotContaining();
    // Unlike the result filters, an empty file list gets no message after the input box.
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(files_.Count(), 0);
}

// Without a source column the row's text is tested; with one, only the extracted sub-item is. So
// ".rtf" removes nothing. "not containing a" also removes the empty result.
TEST_F(OutputCommandsTest, ResultFiltersTestTheExtractedTextInEitherLayout) {
    const struct {
        bool withSource;
        void (OutputCommands::*command)();
        QString prompt, x;
        QStringList left;
    } cases[] = {
        {false, &OutputCommands::RemoveResultsContaining, u"Remove results containing this text: "_qs, u"ALPHA"_qs, {u"beta"_qs, QString()}},
        {false, &OutputCommands::RemoveResultsNotContaining, u"Remove results not containing this text: "_qs, u"a"_qs,
         {u"alpha"_qs, u"beta"_qs}},
        {true, &OutputCommands::RemoveResultsContaining, u"Remove results containing this text: "_qs, u"alpha"_qs,
         {u"/alpha/1.rtf|beta"_qs, u"/alpha/3.rtf|"_qs}},
        {true, &OutputCommands::RemoveResultsNotContaining, u"Remove results not containing this text: "_qs, u"alpha"_qs,
         {u"/alpha/2.rtf|alpha"_qs}},
        {true, &OutputCommands::RemoveResultsContaining, u"Remove results containing this text: "_qs, u".rtf"_qs,
         {u"/alpha/1.rtf|beta"_qs, u"/alpha/2.rtf|alpha"_qs, u"/alpha/3.rtf|"_qs}},
    };
    for (const auto& c : cases) {
        results_.Clear();
        if (c.withSource)
            WithSource({{u"/alpha/1.rtf"_qs, u"beta"_qs}, {u"/alpha/2.rtf"_qs, u"alpha"_qs}, {u"/alpha/3.rtf"_qs, QString()}});
        else
            Plain({u"alpha"_qs, u"beta"_qs, QString()});
        dialogs_.shown.clear();
        busyChanges_.clear();
        dialogs_.inputs.push_back(c.x);
        (Commands().*c.command)();
        EXPECT_EQ(Rows(results_), c.left) << c.x.toStdString();
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].text, c.prompt);
        EXPECT_EQ(dialogs_.shown[0].title, kTitle);
        EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    }
}

// With three columns, both filters still ask for their text but leave the row and show no message.
TEST_F(OutputCommandsTest, ResultFiltersLeaveAListOfMoreThanTwoColumnsAlone) {
    // No single extracted text to test: nothing is removed.
    results_.SetColumns({{u"A"_qs, 1000}, {u"B"_qs, 1000}, {u"C"_qs, 1000}});
    results_.AddRow(u"x"_qs);
    results_.SetLastSubItem(u"x"_qs);
    for (auto command : {&OutputCommands::RemoveResultsContaining, &OutputCommands::RemoveResultsNotContaining}) {
        dialogs_.inputs.push_back(u"x"_qs);
        (Commands().*command)();
        EXPECT_EQ(results_.Count(), 1);
    }
    EXPECT_EQ(dialogs_.Messages().size(), 0u);
}

TEST_F(OutputCommandsTest, FilteringAnEmptyResultListSaysSoAfterTheText) {
    for (auto command : {&OutputCommands::RemoveResultsContaining, &OutputCommands::RemoveResultsNotContaining}) {
        dialogs_.shown.clear();
        busyChanges_.clear();
        dialogs_.inputs.push_back(u"x"_qs);
        (Commands().*command)();
        // The message comes second, after the input box, and runs inside the busy state.
        ASSERT_EQ(dialogs_.shown.size(), 2u);
        EXPECT_EQ(dialogs_.shown[0].kind, Kind::Input);
        EXPECT_EQ(dialogs_.shown[1].kind, Kind::Message);
        EXPECT_EQ(dialogs_.shown[1].text, u"There are no results to remove."_qs);
        EXPECT_EQ(dialogs_.shown[1].title, kTitle);
        EXPECT_EQ(dialogs_.shown[1].icon, platform::MessageIcon::None);
        EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    }
}

TEST_F(OutputCommandsTest, ClearResultsKeepsTheColumnsAndTheFileList) {
    files_.AddRow(u"/a.rtf"_qs);
    WithSource({{u"/a.rtf"_qs, u"x"_qs}});
    // Clearing works even while the window is busy.
    status_.busy = true;  // clearing does not wait for a run
    Commands().ClearResults();
    EXPECT_EQ(results_.Count(), 0);
    ASSERT_EQ(results_.Columns().size(), 2);
    EXPECT_EQ(results_.Columns()[0].header, u"Source Filename"_qs);
    EXPECT_EQ(files_.Count(), 1);
    EXPECT_TRUE(dialogs_.shown.empty());
}

// --- text file ---

TEST_F(OutputCommandsTest, SaveAsksForANameWritesTheFileAndSaysDone) {
    WithSource({{u"C:\\a.rtf"_qs, u"Hello"_qs}});
    const QString path = Path(u"results"_qs);
    dialogs_.saves.push_back(path);
    Commands().SaveResultsAsTextFile();

    // The save box gets only its title and filter. The filter is written as description|pattern
    // pairs, each followed by '|'.
    EXPECT_EQ(dialogs_.lastSave.title, u"Save"_qs);
    EXPECT_EQ(dialogs_.lastSave.filter, u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"_qs);
    EXPECT_TRUE(dialogs_.lastSave.fileName.isEmpty());
    EXPECT_TRUE(dialogs_.lastSave.initialFolder.isEmpty());
    EXPECT_TRUE(dialogs_.lastSave.defaultExtension.isEmpty());
    // No extension is added to the name given, and the file uses the file layout, with its header
    // line.
    EXPECT_EQ(ReadFileBytes(path), QByteArray("Source Filename\tExtraction Results\t\r\n"
                                        "C:\\a.rtf       \tHello             \t\r\n"));
    EXPECT_EQ(Shown(), (std::vector<std::pair<Kind, QString>>{{Kind::Save, u"Save"_qs}, {Kind::Message, u"Done."_qs}}));
    EXPECT_EQ(dialogs_.shown.back().title, kTitle);
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    ASSERT_FALSE(progress_.empty());
    // The progress text shows the chosen file name only, not its folder. It ends back at position
    // 0 with the bar's own label.
    EXPECT_EQ(progress_.front(), std::pair(1, u"Writing file: results"_qs));
    EXPECT_EQ(progress_.back(), std::pair(0, u"Progress Bar"_qs));
}

TEST_F(OutputCommandsTest, SaveOverAnExistingFileOnlyWhenTheUserSaysYes) {
    Plain({u"new"_qs});
    const QString path = Path(u"r.txt"_qs);
    // The question quotes the full path, with a space before the question mark.
    const QString question = u"Are you sure you wish to overwrite "_qs + path + u" ?"_qs;
    for (bool yes : {false, true}) {
        // The old content is written again for each answer, so the No case can be seen to leave it
        // untouched.
        WriteFileBytes(path, "old");
        dialogs_.shown.clear();
        dialogs_.saves.push_back(path);
        dialogs_.yesNo.push_back(yes);
        Commands().SaveResultsAsTextFile();
        ASSERT_GE(dialogs_.shown.size(), 2u);
        EXPECT_EQ(dialogs_.shown[1].kind, Kind::YesNo);
        EXPECT_EQ(dialogs_.shown[1].text, question);
        EXPECT_EQ(dialogs_.shown[1].title, kTitle);
        // With No, nothing is written and no "Done." box follows; with Yes, the new text replaces
        // the old.
        EXPECT_EQ(ReadFileBytes(path), yes ? QByteArray("Results\t\r\nnew    \t\r\n") : QByteArray("old"));
        EXPECT_EQ(dialogs_.shown.size(), yes ? 3u : 2u) << "Done. only after a save";
    }
}

// Saving over one of the input files would replace it with its own results:
// refused, whatever path names it.
TEST_F(OutputCommandsTest, SavingOverAnInputIsRefused) {
    Plain({u"result"_qs});
    const QString input = Path(u"in1.rtf"_qs);
    WriteFileBytes(input, "{\\rtf1 Apple}");
    const QString link = Path(u"link.txt"_qs), hard = Path(u"hard.rtf"_qs);
    // A symbolic link and a hard link both name the input file under another path.
    ASSERT_TRUE(QFile::link(input, link));
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(hard).constData()), 0);
    files_.AddRow(Path(u"other.rtf"_qs));
    files_.AddRow(input);
    // The input is refused whether named directly, through either link, or through "sub/..". "sub"
    // must exist for that last path to lead back to the input.
    for (const QString& path : {input, link, hard, Path(u"sub/../in1.rtf"_qs)}) {
        QDir().mkpath(Path(u"sub"_qs));
        dialogs_.shown.clear();
        dialogs_.saves.push_back(path);
        Commands().SaveResultsAsTextFile();
        EXPECT_EQ(Shown(), (std::vector<std::pair<Kind, QString>>{{Kind::Save, u"Save"_qs},
                                                                  {Kind::Message, OutputIsAnInputMessage(path)}}))
            << path.toStdString();
        EXPECT_EQ(ReadFileBytes(input), "{\\rtf1 Apple}");
    }
    // The refusal comes before any work starts, so the busy state is never set.
    EXPECT_TRUE(busyChanges_.empty());
}

TEST_F(OutputCommandsTest, CancellingTheSaveDialogDoesNothing) {
    Plain({u"x"_qs});
    // An empty name from the save box stands for Cancel: only that box is shown, and no busy or
    // progress change follows.
    dialogs_.saves.push_back(QString());
    Commands().SaveResultsAsTextFile();
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(busyChanges_.empty());
    EXPECT_TRUE(progress_.empty());
}

TEST_F(OutputCommandsTest, AFailedSaveShowsTheErrorBoxAndNoDone) {
    Plain({u"x"_qs});
    // The folder does not exist, so the write cannot start.
    const QString path = Path(u"no-such-folder/r.txt"_qs);
    dialogs_.saves.push_back(path);
    Commands().SaveResultsAsTextFile();
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, u"Application Error"_qs);
    // The error text names where the failure happened. This first case and the mid-write case
    // below name different lines.
    EXPECT_TRUE(messages[0].text.contains(u"in Vaskel2021/08/31.Main.SaveListviewProperlySpaced at line 106"_qs))
        << messages[0].text.toStdString();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    EXPECT_EQ(progress_.back(), std::pair(0, u"Progress Bar"_qs));
    // No step of the progress shows "Done." after a failed save.
    for (const auto& step : progress_) EXPECT_NE(step.second, u"Done."_qs);
}

// Files may grow only so far while it lives: writes past the limit fail
// (EFBIG) as on a full disk.
class FileSizeLimit {
public:
    // Only the soft limit changes and the hard limit is kept. Ignoring SIGXFSZ means an oversized
    // write fails with EFBIG instead of killing the process.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the saved limit and the previous signal handler when the limit goes out of scope.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // Copying is disabled, since two copies would each restore the limit and the handler.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(OutputCommandsTest, ASaveThatFailsMidWriteKeepsTheOldFile) {
    // 50000 rows of about 45 characters come to well over 2 MB, far past the 256 KiB limit set
    // below.
    for (int i = 0; i < 50000; ++i) results_.AddRow(u"a result line that makes the file large "_qs + QString::number(i));
    results_.SetColumns({{u"Results"_qs, 7000}});
    const QString path = Path(u"results.txt"_qs);
    WriteFileBytes(path, "the earlier results");
    dialogs_.saves.push_back(path);
    // Yes to the overwrite question, so the write really starts.
    dialogs_.yesNo.push_back(true);
    {
        // The limit's scope ends before the checks, so reading the file afterwards is not limited.
        FileSizeLimit limit(256 * 1024);
        Commands().SaveResultsAsTextFile();
    }
    EXPECT_EQ(ReadFileBytes(path), "the earlier results");
    // Any leftover file starting with "results", hidden ones included, would show up in this
    // listing.
    EXPECT_EQ(QDir(dir_.path()).entryList({u"results*"_qs}, QDir::Files | QDir::Hidden), QStringList{u"results.txt"_qs})
        << "no temporary file left behind";
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u) << "the error box, and no Done.";
    EXPECT_EQ(messages[0].title, u"Application Error"_qs);
    EXPECT_TRUE(messages[0].text.contains(u"Main.SaveListviewProperlySpaced at line 112"_qs))
        << messages[0].text.toStdString();
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
}

// --- clipboard ---

TEST_F(OutputCommandsTest, CopyPutsTheAlignedTextOnTheClipboardAndSaysHowToPaste) {
    Plain({u"alpha"_qs, u"be"_qs});
    Commands().CopyResultsToClipboard();
    // The clipboard gets the clipboard layout, not the file layout.
    EXPECT_EQ(clipboard_.text, u"alpha\r\nbe\r\n"_qs);
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The two sentences are separated by two carriage returns and no line feed.
    EXPECT_EQ(messages[0].text, u"Results have been copied to the clipboard.\r\rClick a text area where you normally "
                                u"type and press Ctrl+V to paste the clipboard."_qs);
    EXPECT_EQ(messages[0].title, kTitle);
    // Copying changes only the progress text (shown as -1). It first says to wait, then goes back
    // to the bar's label.
    EXPECT_EQ(progress_, (std::vector<std::pair<int, QString>>{{-1, u"Copying text to clipboard.. please wait.."_qs},
                                                               {-1, u"Progress Bar"_qs}}));
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
}

TEST_F(OutputCommandsTest, TheBusyStateLastsUntilTheMessageIsClosed) {
    Plain({u"a"_qs});
    bool busyWhileShown = false;
    QString progressWhileShown;
    // The callback captures the busy flag and the last progress text at the moment the box
    // appears.
    dialogs_.onShow = [&](const FakeDialogs::Shown&) {
        busyWhileShown = status_.busy;
        progressWhileShown = progress_.back().second;
    };
    Commands().CopyResultsToClipboard();
    EXPECT_TRUE(busyWhileShown);
    EXPECT_EQ(progressWhileShown, u"Copying text to clipboard.. please wait.."_qs);
    EXPECT_FALSE(status_.busy);
}

TEST_F(OutputCommandsTest, CopyingAnEmptyListLeavesTheClipboardAloneAndStillSaysCopied) {
    clipboard_.text = u"what was there"_qs;
    Commands().CopyResultsToClipboard();
    // With no rows the clipboard is never called, yet the box still reports the copy.
    EXPECT_EQ(clipboard_.calls, 0);
    EXPECT_EQ(clipboard_.text, u"what was there"_qs);
    ASSERT_EQ(dialogs_.Messages().size(), 1u);
    EXPECT_TRUE(dialogs_.Messages()[0].text.startsWith(u"Results have been copied"_qs));
}

TEST_F(OutputCommandsTest, ARefusingClipboardIsTriedAThousandTimesAndThenReported) {
    const struct {
        int refusals;
        bool copied;
    } cases[] = {{0, true}, {999, true}, {1000, false}, {5000, false}};
    for (const auto& c : cases) {
        results_.Clear();
        Plain({u"x"_qs});
        dialogs_.shown.clear();
        clipboard_.text = u"before"_qs;
        clipboard_.calls = 0;
        clipboard_.refusals = c.refusals;
        Commands().CopyResultsToClipboard();
        // The copy is tried until it succeeds or 1000 calls have been made. With 999 refusals the
        // 1000th call succeeds; with 1000 or 5000 refusals all 1000 fail and the refusal message
        // is shown.
        EXPECT_EQ(clipboard_.calls, std::min(c.refusals + 1, 1000)) << c.refusals;
        // A failed copy leaves the old clipboard text in place.
        EXPECT_EQ(clipboard_.text, c.copied ? u"x\r\n"_qs : u"before"_qs) << c.refusals;
        ASSERT_EQ(dialogs_.Messages().size(), 1u);
        EXPECT_EQ(dialogs_.Messages()[0].text.startsWith(u"Results have been copied"_qs), c.copied) << c.refusals;
        if (!c.copied) {
            EXPECT_EQ(dialogs_.Messages()[0].text, kClipboardRefusedMessage);
        }
    }
}

// --- workbook ---

TEST_F(OutputCommandsTest, WithoutASpreadsheetApplicationTheTwoMessagesAppearInTurn) {
    Plain({u"x"_qs});
    // A shell that cannot open documents brings two messages in a row, opens nothing and never
    // sets the busy state.
    shell_.canOpen = false;
    Commands().ExportResultsToSpreadsheet();
    EXPECT_EQ(Shown(), (std::vector<std::pair<Kind, QString>>{
                           {Kind::Message, u"Excel is not installed on this computer. You need to have it installed "
                                           u"to use this software without error."_qs},
                           {Kind::Message, u"Excel is not installed on this computer. You need to have it installed "
                                           u"to use this feature."_qs}}));
    EXPECT_TRUE(shell_.openedDocuments.isEmpty());
    EXPECT_TRUE(busyChanges_.empty());
}

TEST_F(OutputCommandsTest, WithNothingOnPathNoSpreadsheetApplicationIsFound) {
    // The real desktop lookup, with a PATH that holds no program at all.
    const QByteArray savedPath = qgetenv("PATH");
    const QString empty = Path(u"empty-bin"_qs);
    QDir().mkpath(empty);
    qputenv("PATH", empty.toLocal8Bit());
    platform::QtShell shell;
    Plain({u"x"_qs});
    OutputCommands({files_, results_, dialogs_, clipboard_, shell, status_, kTitle}).ExportResultsToSpreadsheet();
    // PATH is restored before any ASSERT, so a failed check cannot leave it changed for later
    // tests.
    qputenv("PATH", savedPath);
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_EQ(dialogs_.Messages()[0].text, kSpreadsheetMissingMessage);
    EXPECT_EQ(dialogs_.Messages()[1].text, kSpreadsheetNeededMessage);
}

TEST_F(OutputCommandsTest, AnEmptyResultListExportsNothing) {
    // An empty result list exports silently, with no box, no document and no busy state.
    Commands().ExportResultsToSpreadsheet();
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_TRUE(shell_.openedDocuments.isEmpty());
    EXPECT_TRUE(busyChanges_.empty());
}

TEST_F(OutputCommandsTest, EveryExportOpensANewWorkbook) {
    WithSource({{u"/a.rtf"_qs, u"x = y"_qs}});
    Commands().ExportResultsToSpreadsheet();
    Commands().ExportResultsToSpreadsheet();
    EXPECT_TRUE(dialogs_.shown.empty());
    // Two exports in a row give two different files.
    ASSERT_EQ(shell_.openedDocuments.size(), 2);
    EXPECT_NE(shell_.openedDocuments[0], shell_.openedDocuments[1]);
    for (const QString& book : shell_.openedDocuments) {
        EXPECT_TRUE(book.endsWith(u".xlsx"_qs));
        EXPECT_TRUE(book.startsWith(WorkbookFolder() + u'/')) << "in the user's cache";
        // An xlsx workbook is a ZIP package, so its bytes begin with "PK".
        EXPECT_TRUE(ReadFileBytes(book).startsWith("PK")) << "a workbook package";
    }
    // The workbooks are outside the temporary folder, so the test removes them itself.
    for (const QString& book : shell_.openedDocuments) QFile::remove(book);
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(OutputCommandsTest, WorkbooksOlderThanADayGoAtStartUp) {
    QDir().mkpath(WorkbookFolder());
    const QString old = WorkbookFolder() + u"/Results-2026-01-02-030405.xlsx"_qs,
                  recent = WorkbookFolder() + u"/Results-2026-01-02-030405-2.xlsx"_qs;
    WriteFileBytes(old, "PK");
    WriteFileBytes(recent, "PK");
    // "Now" is the newer file's modification time, so the cut-off is measured from when the files
    // were written.
    const QDateTime now = QFileInfo(recent).lastModified();
    // One minute short of a day old, the older file stays. One minute past a day, both files go,
    // including the one with the "-2" suffix.
    RemoveOldWorkbooks(now.addSecs(24 * 3600 - 60));
    EXPECT_TRUE(QFile::exists(old));
    RemoveOldWorkbooks(now.addSecs(24 * 3600 + 60));
    EXPECT_FALSE(QFile::exists(old));
    EXPECT_FALSE(QFile::exists(recent));
}

// The clean-up removes only what the exports made: a workbook the user
// saved there from the spreadsheet program stays, and a linked folder is
// never followed to the user's own files.
TEST_F(OutputCommandsTest, WorkbookCleanUpRemovesOnlyTheExportsOwnFiles) {
    const QString folder = WorkbookFolder();
    QDir().mkpath(folder);
    const struct {
        const char* name;
        bool removed;
    } cases[] = {
        {"Results-2026-01-02-030405.xlsx", true},
        {"Results-2026-01-02-030405-17.xlsx", true},
        {"Budget2023.xlsx", false},
        {"Results-2026-01-02-030405.xlsx.bak", false},
        {"Results-2026-01-02-0304.xlsx", false},
        {"Results-2026-01-02-030405-.xlsx", false},
        {"Results-2026-01-02-030405-x.xlsx", false},
        {"Results-Taxes.xlsx", false},
        {"results-2026-01-02-030405.xlsx", false},
    };
    // Every case gets a file in the workbook folder, so each name is tested by one clean-up run.
    for (const auto& c : cases) WriteFileBytes(folder + u'/' + QString::fromUtf8(c.name), "PK");
    // A link of the exports' own form, to a file of the user's: the link is
    // not the exports' file, and the user's file stays.
    const QString documents = Path(u"Documents"_qs);
    QDir().mkpath(documents);
    WriteFileBytes(documents + u"/Taxes.xlsx"_qs, "PK");
    // The link has a name the clean-up would remove, but it must survive and so must the file it
    // points to.
    ASSERT_TRUE(QFile::link(documents + u"/Taxes.xlsx"_qs, folder + u"/Results-2026-01-02-030406.xlsx"_qs));
    // Two days ahead, every matching file counts as old.
    RemoveOldWorkbooks(QDateTime::currentDateTime().addDays(2));
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(folder + u'/' + QString::fromUtf8(c.name)), !c.removed) << c.name;
    EXPECT_TRUE(QFileInfo(folder + u"/Results-2026-01-02-030406.xlsx"_qs).isSymLink());
    EXPECT_EQ(ReadFileBytes(documents + u"/Taxes.xlsx"_qs), "PK");

    // The folder itself a link to the user's documents.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteFileBytes(documents + u"/Results-2026-01-02-030405.xlsx"_qs, "PK");
    ASSERT_TRUE(QFile::link(documents, folder));
    RemoveOldWorkbooks(QDateTime::currentDateTime().addDays(2));
    // A file there whose name matches still stays, because the clean-up does not follow the linked
    // folder.
    EXPECT_EQ(QDir(documents).entryList(QDir::Files),
              (QStringList{u"Results-2026-01-02-030405.xlsx"_qs, u"Taxes.xlsx"_qs}));
    // Removes the link, leaving the documents folder where it is.
    QFile::remove(folder);
}

TEST_F(OutputCommandsTest, AWorkbookThatCannotBeShownSaysWhereItIs) {
    // Nothing can be started; a program starts and ends with an error.
    for (const bool starts : {false, true}) {
        dialogs_.shown.clear();
        shell_.openedDocuments.clear();
        shell_.opens = starts;
        shell_.endsWith = starts ? u"soffice ended with status 1"_qs : QString();
        results_.Clear();
        Plain({u"x"_qs});
        Commands().ExportResultsToSpreadsheet();
        const auto messages = dialogs_.Messages();
        ASSERT_EQ(messages.size(), 1u) << starts;
        ASSERT_EQ(shell_.openedDocuments.size(), 1);
        const QString book = shell_.openedDocuments[0];
        EXPECT_EQ(messages[0].title, kTitle);
        // The message starts with the reason: either the program's own ending text or the "could
        // not be started" text.
        EXPECT_TRUE(messages[0].text.startsWith(u"The workbook could not be shown ("_qs + (starts ? shell_.endsWith : u"no spreadsheet program could be started"_qs)))
            << messages[0].text.toStdString();
        // The message gives the workbook's path, and the file is left in place for the user to
        // open.
        EXPECT_TRUE(messages[0].text.contains(book));
        EXPECT_TRUE(ReadFileBytes(book).startsWith("PK")) << "the workbook is there to open";
        QFile::remove(book);
    }
}

}  // namespace
}  // namespace plinthor::output
