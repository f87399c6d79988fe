// The output commands that write files, as the main window runs them: the
// text file and the workbook, with scripted dialogs and a fake desktop.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/resource.h>
#include <unistd.h>

#include <csignal>

#include "commands/output_commands_fixture.h"
#include "output/workbook_writer.h"
#include "support/temp_files.h"

namespace plinthor::commands {
namespace {

using plinthor::testing::ReadFileBytes;
using plinthor::testing::WriteFileBytes;

// --- text file ---

TEST_F(OutputCommandsTest, SaveAsksForANameWritesTheFileAndSaysDone) {
    WithSource({{u"C:\\a.rtf"_qs, u"Hello"_qs}});
    const QString path = Path(u"results"_qs);
    // This queues the path the fake save dialog returns. The name has no extension, and none is
    // added.
    dialogs_.saves.push_back(path);
    Commands().SaveResultsAsTextFile();

    EXPECT_EQ(dialogs_.lastSave.title, u"Save"_qs);
    // The filter is passed in "description|pattern|" pairs that end with a bar.
    EXPECT_EQ(dialogs_.lastSave.filter, u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*|"_qs);
    EXPECT_TRUE(dialogs_.lastSave.fileName.isEmpty());
    EXPECT_TRUE(dialogs_.lastSave.initialFolder.isEmpty());
    EXPECT_TRUE(dialogs_.lastSave.defaultExtension.isEmpty());
    // Each cell is padded with spaces to the width of the longest cell in its column, header
    // included, and followed by a tab. Every line ends with tab and CRLF. For example, "C:\a.rtf"
    // (8 characters) is padded to 15, the length of "Source Filename", and "Hello" is padded to
    // 18.
    EXPECT_EQ(ReadFileBytes(path), QByteArray("Source Filename\tExtraction Results\t\r\n"
                                        "C:\\a.rtf       \tHello             \t\r\n"));
    EXPECT_EQ(Shown(), (std::vector<std::pair<Kind, QString>>{{Kind::Save, u"Save"_qs}, {Kind::Message, u"Done."_qs}}));
    EXPECT_EQ(dialogs_.shown.back().title, kTitle);
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    ASSERT_FALSE(progress_.empty());
    // The first step is position 1 with the file name alone, without its folder. The last step
    // returns to 0 and "Progress Bar".
    EXPECT_EQ(progress_.front(), std::pair(1, u"Writing file: results"_qs));
    EXPECT_EQ(progress_.back(), std::pair(0, u"Progress Bar"_qs));
}

TEST_F(OutputCommandsTest, SaveOverAnExistingFileOnlyWhenTheUserSaysYes) {
    Plain({u"new"_qs});
    const QString path = Path(u"r.txt"_qs);
    const QString question = u"Are you sure you wish to overwrite "_qs + path + u" ?"_qs;
    for (bool yes : {false, true}) {
        WriteFileBytes(path, "old");
        dialogs_.shown.clear();
        dialogs_.saves.push_back(path);
        // The file already exists, so the overwrite question is asked, and yesNo scripts its
        // answer.
        dialogs_.yesNo.push_back(yes);
        Commands().SaveResultsAsTextFile();
        ASSERT_GE(dialogs_.shown.size(), 2u);
        EXPECT_EQ(dialogs_.shown[1].kind, Kind::YesNo);
        EXPECT_EQ(dialogs_.shown[1].text, question);
        EXPECT_EQ(dialogs_.shown[1].title, kTitle);
        // "new" is padded to 7, the width of "Results". Answering no leaves the old bytes in
        // place.
        EXPECT_EQ(ReadFileBytes(path), yes ? QByteArray("Results\t\r\nnew    \t\r\n") : QByteArray("old"));
        // "Done." follows only an actual save, so the box count differs by one.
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
    ASSERT_TRUE(QFile::link(input, link));
    // ::link makes a hard link, so hard.rtf is the same file under another name. A comparison of
    // path text alone could not tell them apart.
    ASSERT_EQ(::link(QFile::encodeName(input).constData(), QFile::encodeName(hard).constData()), 0);
    files_.AddRow(Path(u"other.rtf"_qs));
    files_.AddRow(input);
    // Four names reach one file: the path itself, a symbolic link, the hard link and a path
    // through "sub/..". The last one needs sub to exist in order to resolve.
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
    // Busy is never set, so the refusal comes before any writing starts.
    EXPECT_TRUE(busyChanges_.empty());
}

TEST_F(OutputCommandsTest, CancellingTheSaveDialogDoesNothing) {
    Plain({u"x"_qs});
    dialogs_.saves.push_back(QString());
    Commands().SaveResultsAsTextFile();
    // Cancelling shows only the save dialog and changes no status.
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(busyChanges_.empty());
    EXPECT_TRUE(progress_.empty());
}

TEST_F(OutputCommandsTest, AFailedSaveShowsTheErrorBoxAndNoDone) {
    Plain({u"x"_qs});
    const QString path = Path(u"no-such-folder/r.txt"_qs);
    dialogs_.saves.push_back(path);
    Commands().SaveResultsAsTextFile();
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // An unopenable target gives the error box with its own title, and no "Done." message.
    EXPECT_EQ(messages[0].title, u"Application Error"_qs);
    // The error text must carry the exact location string the command reports for this failure.
    EXPECT_TRUE(messages[0].text.contains(u"in Vaskel2021/08/31.Main.SaveListviewProperlySpaced at line 106"_qs))
        << messages[0].text.toStdString();
    // The failed save must not leave a file at the path.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
    EXPECT_EQ(progress_.back(), std::pair(0, u"Progress Bar"_qs));
    // "Done." never appears among the progress steps.
    for (const auto& step : progress_) EXPECT_NE(step.second, u"Done."_qs);
}

// Files may grow only so far while it lives: writes past the limit fail
// (EFBIG) as on a full disk.
class FileSizeLimit {
public:
    // The current limits are saved and SIGXFSZ is ignored, because the signal would otherwise end
    // the process when a write goes past the limit. Only the soft limit is lowered, so the hard
    // limit stays high enough for the destructor to restore it.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previous_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // This restores the size limit first and then the earlier signal disposition.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previous_);
    }
    // Copying is deleted, so only one object restores the saved limits.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_{};
    void (*previous_)(int) = nullptr;
};

TEST_F(OutputCommandsTest, ASaveThatFailsMidWriteKeepsTheOldFile) {
    // Each line is about 48 bytes once padded, so 50000 rows come to well over the 256 KiB limit.
    // The columns are set after the rows are added.
    for (int i = 0; i < 50000; ++i) results_.AddRow(u"a result line that makes the file large "_qs + QString::number(i));
    results_.SetColumns({{u"Results"_qs, 7000}});
    const QString path = Path(u"results.txt"_qs);
    WriteFileBytes(path, "the earlier results");
    dialogs_.saves.push_back(path);
    // The file already exists, so the overwrite question comes, and the answer is yes.
    dialogs_.yesNo.push_back(true);
    {
        // The limit lives only inside this block, so the checks that follow can read files without
        // it.
        FileSizeLimit limit(256 * 1024);
        Commands().SaveResultsAsTextFile();
    }
    // The earlier content survives, so the command must not have truncated the target before its
    // write failed.
    EXPECT_EQ(ReadFileBytes(path), "the earlier results");
    // Hidden files are listed too, and the only name matching results* must be the target itself.
    EXPECT_EQ(QDir(dir_.path()).entryList({u"results*"_qs}, QDir::Files | QDir::Hidden), QStringList{u"results.txt"_qs})
        << "no temporary file left behind";
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u) << "the error box, and no Done.";
    EXPECT_EQ(messages[0].title, u"Application Error"_qs);
    // A failure during the write reports a different location string from a file that cannot be
    // opened.
    EXPECT_TRUE(messages[0].text.contains(u"Main.SaveListviewProperlySpaced at line 112"_qs))
        << messages[0].text.toStdString();
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false}));
}

// --- workbook ---

TEST_F(OutputCommandsTest, WithoutASpreadsheetApplicationTheTwoMessagesAppearInTurn) {
    Plain({u"x"_qs});
    shell_.canOpen = false;
    Commands().ExportResultsToSpreadsheet();
    // Both messages appear in turn, nothing is opened and busy never changes.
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
    // This is the real desktop shell, not the fake one, so its lookup searches the empty folder.
    gui::QtShell shell;
    Plain({u"x"_qs});
    OutputCommands({files_, results_, dialogs_, settings_, clipboard_, shell, status_, kTitle}).ExportResultsToSpreadsheet();
    qputenv("PATH", savedPath);
    ASSERT_EQ(dialogs_.Messages().size(), 2u);
    EXPECT_EQ(dialogs_.Messages()[0].text, kSpreadsheetMissingMessage);
    EXPECT_EQ(dialogs_.Messages()[1].text, kSpreadsheetNeededMessage);
}

TEST_F(OutputCommandsTest, AnEmptyResultListExportsNothing) {
    Commands().ExportResultsToSpreadsheet();
    // An empty list exports without any box, open or busy change.
    EXPECT_TRUE(dialogs_.shown.empty());
    EXPECT_TRUE(shell_.openedDocuments.isEmpty());
    EXPECT_TRUE(busyChanges_.empty());
}

TEST_F(OutputCommandsTest, EveryExportOpensANewWorkbook) {
    WithSource({{u"/a.rtf"_qs, u"x = y"_qs}});
    Commands().ExportResultsToSpreadsheet();
    Commands().ExportResultsToSpreadsheet();
    EXPECT_TRUE(dialogs_.shown.empty());
    ASSERT_EQ(shell_.openedDocuments.size(), 2);
    // Two exports in a row must produce different files.
    EXPECT_NE(shell_.openedDocuments[0], shell_.openedDocuments[1]);
    for (const QString& book : shell_.openedDocuments) {
        EXPECT_TRUE(book.endsWith(u".xlsx"_qs));
        EXPECT_TRUE(book.startsWith(WorkbookFolder() + u'/')) << "in the user's cache";
        // The exported file must begin with the ZIP signature "PK".
        EXPECT_TRUE(ReadFileBytes(book).startsWith("PK")) << "a workbook package";
    }
    // The workbooks are removed so they do not stay in the user's cache.
    for (const QString& book : shell_.openedDocuments) QFile::remove(book);
    EXPECT_EQ(busyChanges_, (std::vector<bool>{true, false, true, false}));
}

TEST_F(OutputCommandsTest, WorkbooksOlderThanADayGoAtStartUp) {
    QDir().mkpath(WorkbookFolder());
    // The name with the "-2" suffix is of the exports' form too.
    const QString old = WorkbookFolder() + u"/Results-2026-01-02-030405.xlsx"_qs,
                  recent = WorkbookFolder() + u"/Results-2026-01-02-030405-2.xlsx"_qs;
    WriteFileBytes(old, "PK");
    WriteFileBytes(recent, "PK");
    // Both files were written at nearly the same moment, so the recent file's modification time
    // stands for both.
    const QDateTime now = QFileInfo(recent).lastModified();
    // At 60 seconds short of a day nothing is old enough, so old stays.
    RemoveOldWorkbooks(now.addSecs(24 * 3600 - 60));
    EXPECT_TRUE(QFile::exists(old));
    // At 60 seconds past a day both files go.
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
    // Only "Results-", the date, a six-digit time, an optional "-" with digits and then exactly
    // ".xlsx" counts. A lowercase start, a shorter time, an empty or non-digit suffix, or an extra
    // extension keeps the file.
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
    for (const auto& c : cases) WriteFileBytes(folder + u'/' + QString::fromUtf8(c.name), "PK");
    // A link of the exports' own form, to a file of the user's: the link is
    // not the exports' file, and the user's file stays.
    const QString documents = Path(u"Documents"_qs);
    QDir().mkpath(documents);
    WriteFileBytes(documents + u"/Taxes.xlsx"_qs, "PK");
    // The link is named in the exports' form but points to a file in the user's documents.
    ASSERT_TRUE(QFile::link(documents + u"/Taxes.xlsx"_qs, folder + u"/Results-2026-01-02-030406.xlsx"_qs));
    // Two days ahead makes every file old enough to remove.
    RemoveOldWorkbooks(QDateTime::currentDateTime().addDays(2));
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(folder + u'/' + QString::fromUtf8(c.name)), !c.removed) << c.name;
    // The link itself stays, still a link, and its target keeps its bytes.
    EXPECT_TRUE(QFileInfo(folder + u"/Results-2026-01-02-030406.xlsx"_qs).isSymLink());
    EXPECT_EQ(ReadFileBytes(documents + u"/Taxes.xlsx"_qs), "PK");

    // The folder itself a link to the user's documents.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    WriteFileBytes(documents + u"/Results-2026-01-02-030405.xlsx"_qs, "PK");
    // Now the folder itself is a symbolic link to documents, which holds a file named in the
    // exports' form.
    ASSERT_TRUE(QFile::link(documents, folder));
    RemoveOldWorkbooks(QDateTime::currentDateTime().addDays(2));
    // Both files in documents remain, so the clean-up does not follow the linked folder.
    EXPECT_EQ(QDir(documents).entryList(QDir::Files),
              (QStringList{u"Results-2026-01-02-030405.xlsx"_qs, u"Taxes.xlsx"_qs}));
    // QFile::remove deletes the link, not the documents folder it points to.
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
        // The shell is still asked once to open the workbook.
        ASSERT_EQ(shell_.openedDocuments.size(), 1);
        const QString book = shell_.openedDocuments[0];
        EXPECT_EQ(messages[0].title, kTitle);
        // The message opens with the reason, either the program's exit text or that nothing could
        // be started, and also names the workbook's path.
        EXPECT_TRUE(messages[0].text.startsWith(u"The workbook could not be shown ("_qs + (starts ? shell_.endsWith : u"no spreadsheet program could be started"_qs)))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(book));
        EXPECT_TRUE(ReadFileBytes(book).startsWith("PK")) << "the workbook is there to open";
        // The workbook is removed after each pass, since the shell never opened it.
        QFile::remove(book);
    }
}

}  // namespace
}  // namespace plinthor::commands
