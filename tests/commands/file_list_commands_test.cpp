// The commands that fill FileList, run against scripted dialogs, a fake
// shell and real temporary folders; drops arrive as synthesized Qt events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <QWidget>

#include <memory>

#include "commands/file_list_commands.h"
#include "filelist/samples.h"
#include "filelist/scramble.h"
#include "gui/error_trap.h"
#include "support/fake_dialogs.h"
#include "support/fake_platform.h"
#include "support/temp_tree.h"

namespace plinthor::commands {
namespace {

using plinthor::testing::FakeDialogs;
using plinthor::testing::TempTree;

// Passed to the commands as the window title, and expected as the title of their ordinary message
// boxes.
const QString kTitle = QStringLiteral("Plinthor");

// Each Commands() call builds a fresh FileListCommands over the same fixture members. Rows,
// settings, scripted dialog answers and busy records therefore carry over between calls within one
// test.
class FileListCommandsTest : public ::testing::Test {
protected:
    // Members are built in declaration order, not in this list's order. settingsFile_ needs
    // config_, settings_ needs settingsFile_, and programFolder_ needs files_, so each must stay
    // declared after what it uses.
    FileListCommandsTest()
        : settingsFile_(config_.filePath(QStringLiteral("Plinthor.conf"))),
          settings_(std::make_unique<gui::SettingsStore>(settingsFile_)),
          programFolder_(files_.Path(QStringLiteral("program"))) {
        // Every busy change is stored with the row count at that moment. A test can then see that
        // the hourglass came on before any row was added, and how many rows there were when it
        // went off.
        status_.onBusy = [this](bool busy) { busyCalls_.emplace_back(busy, fileList_.Count()); };
    }

    FileListCommands Commands() {
        return FileListCommands(
            {fileList_, resultList_, dialogs_, *settings_, clipboard_, shell_, status_, kTitle, programFolder_});
    }

    QStringList Rows() const {
        QStringList rows;
        for (qsizetype i = 0; i < fileList_.Count(); ++i) rows << fileList_.Text(i);
        return rows;
    }
    // Turns paths relative to the temporary tree into the absolute paths that the commands list.
    QStringList Paths(std::initializer_list<const char*> relative) const {
        QStringList out;
        for (const char* r : relative) out << files_.Path(QString::fromUtf8(r));
        return out;
    }
    // What another process reads from the settings file.
    QString StoredInAnotherProcess(const QString& key) const {
        QProcess child;
        // The test executable is run again with --read-setting, the settings file and the key, and
        // is given thirty seconds.
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--read-setting"), settingsFile_, key});
        EXPECT_TRUE(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        // The value is taken between the first <<< and the last >>>, so output around it is
        // ignored and a marker inside the value does not cut it short.
        const qsizetype begin = out.indexOf(QStringLiteral("<<<")), end = out.lastIndexOf(QStringLiteral(">>>"));
        EXPECT_TRUE(begin >= 0 && end > begin) << out.toStdString();
        return out.mid(begin + 3, end - begin - 3);
    }
    // Collects the texts of the message boxes shown, in order.
    std::vector<QString> MessageTexts() const {
        std::vector<QString> texts;
        for (const auto& m : dialogs_.Messages()) texts.push_back(m.text);
        return texts;
    }

    TempTree files_;
    QTemporaryDir config_;
    QString settingsFile_;
    FakeDialogs dialogs_;
    plinthor::testing::FakeClipboard clipboard_;
    plinthor::testing::FakeShell shell_;
    std::unique_ptr<gui::SettingsStore> settings_;
    QString programFolder_;
    gui::ListModel fileList_;
    gui::ListModel resultList_;
    testing::FakeWindowStatus status_;
    std::vector<std::pair<bool, qsizetype>> busyCalls_;  // (busy, rows at that moment)
};

// ------------------------------------------------------------ folder scan

TEST_F(FileListCommandsTest, FolderScanAddsEveryRtfFileBelowTheChosenFolder) {
    // The expected rows show the rules. The extension matches in any case. Files ending in .txt,
    // files starting with ~ and hidden files are left out, but a hidden folder is still searched.
    // A folder's own files come before its subfolders, which follow in name order.
    for (const char* f : {"docs/a.rtf", "docs/B.RTF", "docs/note.txt", "docs/~lock.rtf", "docs/.w.rtf",
                          "docs/sub/c.rtf", "docs/sub/deep/d.rtf", "docs/.cache/e.rtf"})
        files_.File(QString::fromLatin1(f));
    // A previous pick is stored so the test can see the browser open there.
    settings_->Write(gui::Setting::LastFolder, QStringLiteral("/previous/pick"));
    const QString folder = files_.Path(QStringLiteral("docs"));
    dialogs_.folders = {folder};
    QString lastFolderDuringScan;
    // The scan polls closing as it goes. The first poll records LastFolder, and returning false
    // lets the scan run on.
    status_.closing = [&] {
        if (lastFolderDuringScan.isEmpty()) lastFolderDuringScan = settings_->Read(gui::Setting::LastFolder);
        return false;
    };

    Commands().AddAllRtfFilesInFolder();

    const QStringList expected = Paths({"docs/a.rtf", "docs/B.RTF", "docs/.cache/e.rtf", "docs/sub/c.rtf",
                                        "docs/sub/deep/d.rtf"});
    EXPECT_EQ(Rows(), expected);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, FakeDialogs::Kind::Folder);
    EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("Please select folder:"));
    EXPECT_EQ(dialogs_.lastFolderStart, QStringLiteral("/previous/pick"));
    EXPECT_EQ(lastFolderDuringScan, folder);  // stored before the scan began
    // A new store over the same file and another process must both read the folder, which shows it
    // reached the disk.
    EXPECT_EQ(gui::SettingsStore(settingsFile_).Read(gui::Setting::LastFolder), folder);
    EXPECT_EQ(StoredInAnotherProcess(QStringLiteral("LastFolder")), folder);
    // Busy came on with no rows and went off after all five were added.
    EXPECT_EQ(busyCalls_, (std::vector<std::pair<bool, qsizetype>>{{true, 0}, {false, 5}}));

    // The browser opens at that folder next time, and a second scan lists
    // every file again.
    dialogs_.folders = {folder};
    Commands().AddAllRtfFilesInFolder();
    EXPECT_EQ(dialogs_.lastFolderStart, folder);
    EXPECT_EQ(Rows(), expected + expected);
}

TEST_F(FileListCommandsTest, CancellingTheFolderBrowserChangesNothing) {
    files_.File(QStringLiteral("docs/a.rtf"));
    settings_->Write(gui::Setting::LastFolder, QStringLiteral("/kept"));
    // An empty path from the folder browser counts as a cancel.
    dialogs_.folders = {QString()};
    Commands().AddAllRtfFilesInFolder();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_TRUE(busyCalls_.empty());
    EXPECT_EQ(settings_->Read(gui::Setting::LastFolder), QStringLiteral("/kept"));
}

TEST_F(FileListCommandsTest, FolderScanPutsBackTheHourglassOfARunningCommand) {
    files_.File(QStringLiteral("docs/a.rtf"));
    status_.busy = true;  // an extraction run is going on and yielded to this click
    dialogs_.folders = {files_.Path(QStringLiteral("docs"))};
    Commands().AddAllRtfFilesInFolder();
    // Because the window was already busy, the scan ends by setting busy again instead of clearing
    // it.
    EXPECT_EQ(busyCalls_, (std::vector<std::pair<bool, qsizetype>>{{true, 0}, {true, 1}}));
}

TEST_F(FileListCommandsTest, ClosingTheWindowEndsTheScan) {
    for (int i = 0; i < 5; ++i) files_.File(QStringLiteral("docs/f%1/a.rtf").arg(i));
    dialogs_.folders = {files_.Path(QStringLiteral("docs"))};
    // Closing reports true at the first poll, so no row is added and busy ends cleared.
    status_.closing = [] { return true; };
    Commands().AddAllRtfFilesInFolder();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_FALSE(status_.busy);
}

TEST_F(FileListCommandsTest, AFailureInTheCollectorShowsItsOwnLocationAndTheScanGoesOn) {
    files_.File(QStringLiteral("docs/a.rtf"));
    files_.File(QStringLiteral("docs/sub/b.rtf"));
    dialogs_.folders = {files_.Path(QStringLiteral("docs"))};
    bool failed = false;
    // Only the first poll throws. The trap shows the error in a message box, and later polls
    // return false, so both files still get listed.
    status_.closing = [&]() -> bool {
        if (!failed) {
            failed = true;
            throw Error(QStringLiteral("Out of memory"));
        }
        return false;
    };
    Commands().AddAllRtfFilesInFolder();
    EXPECT_EQ(Rows(), Paths({"docs/a.rtf", "docs/sub/b.rtf"}));
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, QStringLiteral("Application Error"));
    EXPECT_EQ(messages[0].icon, gui::MessageIcon::Exclamation);
    // The text begins with the error, followed by CR LF and the collector's fixed location line,
    // then CR CR.
    EXPECT_TRUE(messages[0].text.startsWith(
        QStringLiteral("Out of memory\r\nin Brellin2021/08/31.AddFolder.GetSubDirectories2016 at line 104\r\r")))
        << messages[0].text.toStdString();
}

// ------------------------------------------------------------ drops

// What the window does with its list's drag events.
class DropSink : public QWidget {
public:
    // Stands in for the window: enter and move events are judged by AcceptsDrop, and only an
    // accepted drop reaches Drop.
    explicit DropSink(FileListCommands commands) : commands_(std::move(commands)) { setAcceptDrops(true); }

protected:
    void dragEnterEvent(QDragEnterEvent* e) override { Judge(e); }
    void dragMoveEvent(QDragMoveEvent* e) override { Judge(e); }
    void dropEvent(QDropEvent* e) override {
        // The drop is checked again, because a drop event can arrive even after its enter event
        // was ignored, as DragAndDrop sends it.
        if (!FileListCommands::AcceptsDrop(e->mimeData())) return e->ignore();
        e->acceptProposedAction();
        commands_.Drop(e->mimeData());
    }

private:
    static void Judge(QDropEvent* e) {
        if (FileListCommands::AcceptsDrop(e->mimeData())) e->acceptProposedAction();
        else e->ignore();
    }
    FileListCommands commands_;
};

// QMimeData is a QObject and cannot be copied, so the data is handed out in a unique_ptr.
std::unique_ptr<QMimeData> FileUrls(const QStringList& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

// Drags `data` over the sink and drops it; true when the drag was accepted.
bool DragAndDrop(QWidget& sink, const QMimeData& data) {
    // isAccepted is read right after the enter event is sent. The drop is sent either way, so a
    // refused drag also reaches dropEvent, which must ignore it.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sink, &enter);
    const bool accepted = enter.isAccepted();
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&sink, &drop);
    return accepted;
}

// AcceptsDrop is true only for a non-empty URL list in which every entry is a local file, and
// false for a null pointer. DroppedPaths gives the local paths with spaces kept, and nothing when
// any URL is remote.
TEST(FileListDrop, OnlyListsOfLocalFilesAreAccepted) {
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.rtf"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.com/a.rtf"))});
    QMimeData mixed;
    mixed.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.rtf")), QUrl(QStringLiteral("sftp://host/b.rtf"))});
    QMimeData none;
    none.setUrls({});
    const auto files = FileUrls({QStringLiteral("/tmp/a.rtf"), QStringLiteral("/tmp/b c.txt")});
    const struct {
        const char* what;
        const QMimeData* data;
        bool accepted;
    } cases[] = {
        {"local files", files.get(), true}, {"plain text", &text, false}, {"a web address", &remote, false},
        {"local and remote", &mixed, false}, {"no urls", &none, false}, {"nothing", nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(FileListCommands::AcceptsDrop(c.data), c.accepted) << c.what;
    EXPECT_EQ(DroppedPaths(files.get()), (QStringList{"/tmp/a.rtf", "/tmp/b c.txt"}));
    EXPECT_TRUE(DroppedPaths(&mixed).isEmpty());
}

TEST_F(FileListCommandsTest, DroppedFilesAreAddedExactlyAsDropped) {
    DropSink sink(Commands());
    // Three existing files that a folder scan would skip, plus a path that was never created.
    const QStringList dropped = {files_.File(QStringLiteral("in/notes.txt")), files_.File(QStringLiteral("in/~odd.rtf")),
                                 files_.File(QStringLiteral("in/.w.cfg")), files_.Path(QStringLiteral("in/gone.rtf"))};
    EXPECT_TRUE(DragAndDrop(sink, *FileUrls(dropped)));
    // No extension, "~" or attribute test; only the vanished path is skipped.
    EXPECT_EQ(Rows(), dropped.mid(0, 3));
    // This drop never touched the busy state.
    EXPECT_TRUE(busyCalls_.empty());
}

TEST_F(FileListCommandsTest, ADroppedFolderAddsEveryFileBelowIt) {
    for (const char* f : {"docs/a.rtf", "docs/b.txt", "docs/~c.rtf", "docs/.w.cfg", "docs/.r.cfg", "docs/sub/d.doc",
                          "docs/sub/noext"})
        files_.File(QString::fromLatin1(f));
    // Read-only mode sets .r.cfg apart from the writable .w.cfg.
    files_.Mode(QStringLiteral("docs/.r.cfg"), 0444);
    DropSink sink(Commands());
    EXPECT_TRUE(DragAndDrop(sink, *FileUrls({files_.Path(QStringLiteral("docs"))})));
    // Every extension is kept and the ~ file is left out. Of the two hidden files only the
    // read-only one is listed, and it sorts first.
    EXPECT_EQ(Rows(), Paths({"docs/.r.cfg", "docs/a.rtf", "docs/b.txt", "docs/sub/d.doc", "docs/sub/noext"}));
}

TEST_F(FileListCommandsTest, TwoDroppedFoldersAddTheirFilesOnceEach) {
    for (const char* f : {"one/a.rtf", "one/deep/b.rtf", "two/c.txt", "two/deep/d.rtf", "loose.rtf"})
        files_.File(QString::fromLatin1(f));
    DropSink sink(Commands());
    // Dropped items keep their drop order, with each folder's files in its place. The trailing
    // slash on two/ causes neither a doubled nor a missing entry.
    EXPECT_TRUE(DragAndDrop(sink, *FileUrls(Paths({"one", "loose.rtf", "two/"}))));
    EXPECT_EQ(Rows(), Paths({"one/a.rtf", "one/deep/b.rtf", "loose.rtf", "two/c.txt", "two/deep/d.rtf"}));
}

TEST_F(FileListCommandsTest, DroppedTextIsRefused) {
    files_.File(QStringLiteral("a.rtf"));
    DropSink sink(Commands());
    QMimeData text;
    text.setText(files_.Path(QStringLiteral("a.rtf")));
    EXPECT_FALSE(DragAndDrop(sink, text));
    // Drop itself refuses text, so a direct call adds nothing either.
    Commands().Drop(&text);  // even if the window asked
    EXPECT_TRUE(Rows().isEmpty());
}

// ------------------------------------------------------------ list files

TEST_F(FileListCommandsTest, ListFilesAreReadInTheOrderChosenAndAMissingOneIsReported) {
    // The blank line between the CR LF entries is kept as an empty row, and the last list ends
    // without a line end.
    files_.File(QStringLiteral("lists/1-crlf.txt"), "/d/a.rtf\r\n\r\n/d/b.rtf\r\n");
    files_.File(QStringLiteral("lists/3-lf.txt"), "/d/c.rtf\n/d/d.rtf\n");
    files_.File(QStringLiteral("lists/4-cr.txt"), "/d/e.rtf\r/d/f.rtf");
    // One multi-select dialog returns all four lists; the second of them does not exist.
    dialogs_.opens = {Paths({"lists/1-crlf.txt", "lists/2-missing.txt", "lists/3-lf.txt", "lists/4-cr.txt"})};

    Commands().LoadListOfFilesFromTextFile();

    EXPECT_EQ(Rows(), (QStringList{"/d/a.rtf", "", "/d/b.rtf", "/d/c.rtf", "/d/d.rtf", "/d/e.rtf", "/d/f.rtf"}));
    // The format hint comes first, before the dialog opens. The missing list gets its own message,
    // and the lists after it are still read.
    EXPECT_EQ(MessageTexts(), (std::vector<QString>{
                                  QStringLiteral("File should look like:\r/home/me/test/1.txt\r/home/me/test/2.txt\retc."),
                                  QStringLiteral("File not found")}));
    for (const auto& m : dialogs_.Messages()) EXPECT_EQ(m.title, kTitle);
    EXPECT_EQ(dialogs_.lastOpen.title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));
    EXPECT_EQ(dialogs_.lastOpen.filter, QStringLiteral("All Files (*.*)|*.*|"));
    EXPECT_TRUE(dialogs_.lastOpen.multiSelect);
}

TEST_F(FileListCommandsTest, OneChosenListFileAndACancelledDialog) {
    const QString list = files_.File(QStringLiteral("list.txt"), "/x/1.rtf\n/x/2.rtf");
    // The second open dialog returns no file, which counts as a cancel. The hint is shown anyway,
    // hence two messages.
    dialogs_.opens = {{list}, {}};
    Commands().LoadListOfFilesFromTextFile();
    EXPECT_EQ(Rows(), (QStringList{"/x/1.rtf", "/x/2.rtf"}));
    Commands().LoadListOfFilesFromTextFile();  // cancelled after the format message
    EXPECT_EQ(Rows().size(), 2);
    EXPECT_EQ(dialogs_.Messages().size(), 2u);
}

TEST_F(FileListCommandsTest, AListThatCannotBeReadGoesToTheErrorBoxAndTheNextIsStillRead) {
    // A folder named like a list file cannot be read as one.
    files_.Folder(QStringLiteral("lists/a-folder.txt"));
    files_.File(QStringLiteral("lists/b.txt"), "/y/1.rtf");
    dialogs_.opens = {Paths({"lists/a-folder.txt", "lists/b.txt"})};
    Commands().LoadListOfFilesFromTextFile();
    EXPECT_EQ(Rows(), (QStringList{"/y/1.rtf"}));
    const auto messages = dialogs_.Messages();
    ASSERT_EQ(messages.size(), 2u);
    // messages[0] is the format hint. The read failure goes to the application error box, with its
    // location after CR LF.
    EXPECT_EQ(messages[1].title, QStringLiteral("Application Error"));
    EXPECT_TRUE(messages[1].text.contains(QStringLiteral("\r\nin Vaskel2021/08/31.Form1.PushButton21_Click at line ")))
        << messages[1].text.toStdString();
}

// ------------------------------------------------------------ samples

class SampleFiles : public FileListCommandsTest {
protected:
    // The Samples folder sits under the program folder. StoredRecord reads the scrambled
    // SampleRecord setting back with kSnapshotScrambleKey.
    QString SamplesFolder() const { return files_.Path(QStringLiteral("program/Samples")); }
    QString Sample(const char* name) const { return SamplesFolder() + u'/' + QString::fromLatin1(name); }
    QString StoredRecord() const {
        return UnscrambleText(settings_->Read(gui::Setting::SampleRecord), kSnapshotScrambleKey);
    }
};

TEST_F(SampleFiles, StartUpRecordsTheSamplesOnlyWhileTheSettingIsEmpty) {
    // FindSamplesFolder may find an installed Samples folder elsewhere, so the setting is checked
    // for emptiness only when it finds none.
    RecordSampleSnapshotIfEmpty(*settings_, programFolder_);  // no Samples folder yet
    if (FindSamplesFolder(programFolder_).isEmpty()) {  // unless installed on this machine
        EXPECT_EQ(settings_->Read(gui::Setting::SampleRecord, QStringLiteral("missing")), QString());
    }

    for (const char* f : {"program/Samples/letter.rtf", "program/Samples/readme.txt", "program/Samples/report.rtf"})
        files_.File(QString::fromLatin1(f));
    RecordSampleSnapshotIfEmpty(*settings_, programFolder_);
    // The record holds the sample paths in name order, joined with a vertical bar.
    const QString record = Sample("letter.rtf") + u'|' + Sample("readme.txt") + u'|' + Sample("report.rtf");
    EXPECT_EQ(StoredRecord(), record);
    EXPECT_NE(settings_->Read(gui::Setting::SampleRecord), record);  // not in clear text

    files_.File(QStringLiteral("program/Samples/later.rtf"));
    // A record, once stored, is not refreshed, so later.rtf stays out.
    RecordSampleSnapshotIfEmpty(*settings_, programFolder_);
    EXPECT_EQ(StoredRecord(), record);
}

TEST_F(SampleFiles, TheStoredRecordUnscramblesExactlyInAnotherProcess) {
    // A program folder with Cyrillic, CJK and Latin-1 characters checks that scrambling and the
    // settings file keep them intact. The other process reads the same setting under the key
    // Snapshot.
    programFolder_ = files_.Path(QStringLiteral("Программа 報告 ü"));
    files_.File(QStringLiteral("Программа 報告 ü/Samples/ελληνικά.rtf"));
    files_.File(QStringLiteral("Программа 報告 ü/Samples/plain.rtf"));
    RecordSampleSnapshotIfEmpty(*settings_, programFolder_);
    const QString samples = programFolder_ + QStringLiteral("/Samples/");
    // plain.rtf comes before the Greek name in the record.
    EXPECT_EQ(UnscrambleText(StoredInAnotherProcess(QStringLiteral("Snapshot")), kSnapshotScrambleKey),
              samples + QStringLiteral("plain.rtf|") + samples + QStringLiteral("ελληνικά.rtf"));
}

TEST_F(SampleFiles, LoadingAddsTheSamplesStillPresentAndNotListedAndOffersTheFolder) {
    for (const char* f : {"program/Samples/letter.rtf", "program/Samples/readme.txt", "program/Samples/report.rtf"})
        files_.File(QString::fromLatin1(f));
    RecordSampleSnapshotIfEmpty(*settings_, programFolder_);
    // readme.txt is already listed, so loading adds only the other two, after it.
    fileList_.AddRow(Sample("readme.txt"));

    // Each scripted answer is used up by one yes-no question.
    dialogs_.yesNo = {false};
    Commands().LoadSampleFiles();
    EXPECT_EQ(Rows(), (QStringList{Sample("readme.txt"), Sample("letter.rtf"), Sample("report.rtf")}));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].kind, FakeDialogs::Kind::YesNo);
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("Would you like this software to open the folder where these sample files are stored (so "
                             "that you can view them before working with them)?"));
    EXPECT_EQ(dialogs_.shown[0].title, kTitle);
    EXPECT_TRUE(shell_.openedFolders.isEmpty());

    // Loading again adds nothing; a removed sample is skipped, a new one is
    // never loaded; Yes opens the folder.
    dialogs_.yesNo = {true};
    Commands().LoadSampleFiles();
    EXPECT_EQ(Rows().size(), 3);
    EXPECT_EQ(shell_.openedFolders, QStringList{SamplesFolder()});

    ASSERT_TRUE(QFile::remove(Sample("report.rtf")));
    files_.File(QStringLiteral("program/Samples/new.rtf"));
    fileList_.Clear();
    dialogs_.yesNo = {false};
    Commands().LoadSampleFiles();
    EXPECT_EQ(Rows(), (QStringList{Sample("letter.rtf"), Sample("readme.txt")}));

    // A desktop without a file manager, or one whose file manager fails:
    // the user is told, with the folder's path.
    for (const bool starts : {false, true}) {
        dialogs_.shown.clear();
        // Setting opens to false makes starting the file manager fail. Setting it to true with
        // endsWith makes the file manager start and then end with a failing status, whose text the
        // message must also carry.
        shell_.opens = starts;
        shell_.endsWith = starts ? QStringLiteral("xdg-open ended with status 3") : QString();
        dialogs_.yesNo = {true};
        Commands().LoadSampleFiles();
        const auto messages = dialogs_.Messages();
        ASSERT_EQ(messages.size(), 1u) << starts;
        EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("The sample folder could not be opened")))
            << messages[0].text.toStdString();
        EXPECT_TRUE(messages[0].text.contains(SamplesFolder()));
        if (starts) {
            EXPECT_TRUE(messages[0].text.contains(shell_.endsWith));
        }
    }
}

TEST_F(SampleFiles, WithoutARecordNothingIsAddedAndTheQuestionStillComes) {
    files_.File(QStringLiteral("program/Samples/letter.rtf"));
    dialogs_.yesNo = {false};
    Commands().LoadSampleFiles();
    EXPECT_TRUE(Rows().isEmpty());
    EXPECT_EQ(dialogs_.shown.size(), 1u);
    // The one scripted answer was used, so the question came even though nothing was added.
    EXPECT_TRUE(dialogs_.yesNo.empty());
}

}  // namespace
}  // namespace plinthor::commands
