/*
 * Implements the main window's file-list commands. Each command opens an ErrorTrap named after its
 * click handler and runs each step that can fail through trap.Run under a numeric step label.
 * Folder walks use CollectorHooks, which sends scan errors to a separate trap and yields to the
 * window through WindowStatus. Rows are added to the ListModel one at a time, and each adding
 * command calls Flush once at the end. The sample commands keep a scrambled, '|'-separated list of
 * sample paths in the settings and read it back.
 */
#include "commands/file_list_commands.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "filelist/folder_scan.h"
#include "filelist/samples.h"
#include "filelist/scramble.h"
#include "platform/paths.h"
#include "platform/text_file.h"

namespace plinthor::commands {

using gui::ErrorTrap;
using gui::Location;
using gui::Setting;
using platform::FileIsPresent;

namespace {

const QString kFolderInstruction = QStringLiteral("Please select folder:");
// The example paths are written the way this system writes paths.
const QString kExample = QString::fromUtf16(kExampleFolder);
// \r is the line break here, and each example line is built from kExample followed by a file name.
const QString kListFormatMessage = u"File should look like:\r"_qs + kExample + u"1.txt\r"_qs + kExample + u"2.txt\retc."_qs;
const QString kOpenTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString kRtfFilter = QStringLiteral("RTF Files (*.rtf)|*.rtf|");
const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*|");
const QString kFileNotFound = QStringLiteral("File not found");
const QString kTooManyFilesMessage =
    QStringLiteral("You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
QString SampleFolderNotOpenedMessage(const QString& folder, const QString& why) {
    return QStringLiteral("The sample folder could not be opened (%1).\r\rThe sample files are in:\r%2").arg(why, folder);
}

const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can view "
    "them before working with them)?");

// The walk's failures go to their own error box location; its yields keep
// the window painting and end the walk when the window closes.
class CollectorHooks {
public:
    // Scan failures get a trap with its own location and prefix, apart from the command's trap.
    // The error hook passes the scanner's line number on as the step label.
    CollectorHooks(gui::Dialogs& dialogs, gui::WindowStatus& status)
        : trap_(dialogs, QStringLiteral("AddFolder.GetSubDirectories2016"),
                QString::fromLatin1(gui::kCollectorPrefix)) {
        hooks_.yield = gui::WindowYield(status);
        hooks_.error = [this](int line, const QString& description) { trap_.Report(description, line); };
    }
    // The error hook captures this, so a copy would keep reporting to the original object's trap.
    CollectorHooks(const CollectorHooks&) = delete;
    CollectorHooks& operator=(const CollectorHooks&) = delete;
    const ScanHooks& Hooks() const { return hooks_; }

private:
    ErrorTrap trap_;
    ScanHooks hooks_;
};

// Builds the whole folder tree first, then passes each file that matches pattern to AddRow. There
// is no flush here, so callers flush once after all their paths.
void AddFilesBelow(gui::ListModel& files, const QString& folder, const QString& pattern,
                   const ScanHooks& hooks) {
    const QStringList tree = FolderTree(folder, hooks);
    ForEachTakenFile(tree, pattern, hooks, [&files](const QString& path) { files.AddRow(path); });
}

gui::OpenFileRequest AddFilesRequest(const QString& filter) {
    gui::OpenFileRequest request;
    request.title = kOpenTitle;
    request.filter = filter;
    request.multiSelect = true;
    return request;
}

}  // namespace

QStringList ChooseFilesToAdd(gui::Dialogs& dialogs, const QString& filter, const QString& appTitle,
                             ErrorTrap& trap, int line) {
    try {
        return dialogs.OpenFiles(AddFilesRequest(filter));
    } catch (const gui::DialogError& e) {
        // A selection too large for the dialog's buffer gets the plain "too many files" message
        // instead of an error box.
        if (e.Number() == gui::kErrorBufferTooSmall) dialogs.ShowMessage(kTooManyFilesMessage, appTitle);
        else trap.Report(e.Description(), line);
    } catch (const std::exception& e) {
        trap.Report(DescriptionOf(e), line);
    }
    // Every failure path ends here with an empty list, so the caller adds nothing.
    return {};
}

// Error-box label of a dropped path, or one the program was started with.
constexpr int kAddDroppedPath = 100;

// Error-box labels of "Add RTF Files".
constexpr int kChooseRtfFiles = 100;

void FileListCommands::AddRtfFiles() {
    ErrorTrap trap(s_.dialogs, Location("PushButton1_Click"));
    for (const QString& path : ChooseFilesToAdd(s_.dialogs, kRtfFilter, s_.appTitle, trap, kChooseRtfFiles))
        s_.files.AddRow(path);
    // Flush runs even when nothing was chosen.
    s_.files.Flush();
}

// Error-box labels of "Add All RTF Files In Folder".
namespace folder_step {
constexpr int kPick = 102;
constexpr int kRemember = 106;
constexpr int kScan = 110;
}  // namespace folder_step

void FileListCommands::AddPaths(const QStringList& paths) {
    ErrorTrap trap(s_.dialogs, Location("Form_Load"));
    CollectorHooks collector(s_.dialogs, s_.status);
    for (const QString& path : paths) {
        // Each path is made absolute against the current directory and given native separators
        // before it is tested, so the rows hold absolute paths.
        const QString absolute = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
        trap.Run(kAddDroppedPath, [&] {
            // A folder adds only "*.rtf" files. A file is added without the presence check that
            // Drop makes.
            if (IsFolder(absolute)) AddFilesBelow(s_.files, absolute, QStringLiteral("*.rtf"), collector.Hooks());
            else s_.files.AddRow(absolute);
        });
    }
    s_.files.Flush();
}

void FileListCommands::AddAllRtfFilesInFolder() {
    ErrorTrap trap(s_.dialogs, Location("PushButton5_Click"));
    const QString extension = QStringLiteral("rtf");
    QString folder;
    // The folder dialog starts at the stored LastFolder. An empty result is taken as a cancel and
    // ends the command without a flush.
    trap.Run(folder_step::kPick, [&] { folder = s_.dialogs.PickFolder(kFolderInstruction, s_.settings.Read(Setting::LastFolder)); });
    if (folder.isEmpty()) return;
    // The folder is stored before the scan, so it is remembered even when the scan fails.
    trap.Run(folder_step::kRemember, [&] { s_.settings.Write(Setting::LastFolder, folder); });
    {
        // The enclosing block limits BusyWhile and the collector to the scan, so both are gone
        // before Flush.
        const BusyWhile busy(s_.status);
        CollectorHooks collector(s_.dialogs, s_.status);
        trap.Run(folder_step::kScan, [&] { AddFilesBelow(s_.files, folder, QStringLiteral("*.") + extension, collector.Hooks()); });
    }
    s_.files.Flush();
}

void FileListCommands::Clear() {
    // Returns at once while the status reports busy, leaving the list untouched.
    if (s_.status.Busy()) return;
    s_.files.Clear();
}

void FileListCommands::RemoveRow(qsizetype selected) {
    if (s_.status.Busy() || s_.files.Count() == 0) return;
    // A negative selection (-1 for none) removes nothing.
    if (selected >= 0) s_.files.RemoveAt(selected);
}

bool FileListCommands::AcceptsDrop(const QMimeData* data) {
    // One remote or empty-path URL refuses the whole drop, as does a URL list that is empty.
    if (!data || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty()) return false;
    for (const QUrl& url : urls)
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return false;
    return true;
}

QStringList DroppedPaths(const QMimeData* data) {
    QStringList paths;
    // Goes through AcceptsDrop, so the list is either every URL or none.
    if (!FileListCommands::AcceptsDrop(data)) return paths;
    for (const QUrl& url : data->urls()) paths << QDir::toNativeSeparators(url.toLocalFile());
    return paths;
}

void FileListCommands::Drop(const QMimeData* data) {
    // A failure must not escape into the window system's drop handling.
    ErrorTrap trap(s_.dialogs, Location("ListView1_OLEDragDrop"));
    const QStringList paths = DroppedPaths(data);
    CollectorHooks collector(s_.dialogs, s_.status);
    for (const QString& path : paths) {
        // Once the window is closing, the remaining paths are skipped; rows already added are
        // still flushed below.
        if (s_.status.Closing()) break;
        trap.Run(kAddDroppedPath, [&] {
            // A dropped folder takes files of any extension; a loose file is added only if it
            // still exists.
            if (IsFolder(path)) AddFilesBelow(s_.files, path, QStringLiteral("*.*"), collector.Hooks());
            else if (FileIsPresent(path)) s_.files.AddRow(path);
        });
    }
    s_.files.Flush();
}

void FileListCommands::AddListFileLines(const QString& path) {
    // A missing list file shows "File not found" instead of throwing. The lines of a found file
    // are added with no presence check.
    if (!FileIsPresent(path)) {
        s_.dialogs.ShowMessage(kFileNotFound, s_.appTitle);
        return;
    }
    for (const QString& line : platform::ReadTextFileLines(path)) s_.files.AddRow(line);
}

// Error-box labels of "Load List Of Files From Text File".
namespace list_step {
constexpr int kFormatMessage = 100;
constexpr int kChoose = 102;
constexpr int kReadOne = 106;
constexpr int kReadEach = 108;
}  // namespace list_step

void FileListCommands::LoadListOfFilesFromTextFile() {
    ErrorTrap trap(s_.dialogs, Location("PushButton21_Click"));
    // The format explanation is shown before the dialog every time.
    trap.Run(list_step::kFormatMessage, [&] { s_.dialogs.ShowMessage(kListFormatMessage, s_.appTitle); });
    QStringList chosen;
    trap.Run(list_step::kChoose, [&] { chosen = s_.dialogs.OpenFiles(AddFilesRequest(kAllFilesFilter)); });
    // Each list file on its own: one that cannot be read is reported and
    // the next one is still read.
    const int line = chosen.size() == 1 ? list_step::kReadOne : list_step::kReadEach;
    // One chosen file is reported under step 106, several under step 108.
    for (const QString& path : chosen) trap.Run(line, [&] { AddListFileLines(path); });
    s_.files.Flush();
}

// Error-box labels of "Load Sample/Example Files".
namespace sample_step {
constexpr int kRecord = 100;
constexpr int kAdd = 104;
constexpr int kAsk = 106;
constexpr int kOpenFolder = 108;
}  // namespace sample_step

void FileListCommands::LoadSampleFiles() {
    ErrorTrap trap(s_.dialogs, Location("PushButton23_Click"));
    QStringList paths;
    trap.Run(sample_step::kRecord, [&] {
        // A missing key reads as the text False, which names no file.
        paths = UnscrambleText(s_.settings.Read(Setting::SampleRecord, QStringLiteral("False")), kSnapshotScrambleKey)
                    .split(u'|');
    });
    for (const QString& path : paths) {
        trap.Run(sample_step::kAdd, [&] {
            // A recorded sample is added only if it still exists and is not already a row, so
            // loading twice does not duplicate rows.
            if (FileIsPresent(path) && !s_.files.RowExists(path)) s_.files.AddRow(path);
        });
    }
    s_.files.Flush();
    // Stays false when the question fails, so the folder is not opened then.
    bool open = false;
    trap.Run(sample_step::kAsk, [&] { open = s_.dialogs.AskYesNo(kOpenSamplesQuestion, s_.appTitle); });
    if (!open) return;
    trap.Run(sample_step::kOpenFolder, [&] {
        QString folder = FindSamplesFolder(s_.programFolder);
        // With no samples folder found, the folder name is built from the program folder, so the
        // failure message still names a place.
        if (folder.isEmpty()) folder = s_.programFolder + QChar(kPathSeparator) + kSamplesFolderName;
        // A desktop without a file manager must not leave the user waiting
        // for a window that never comes.
        const auto notOpened = [&dialogs = s_.dialogs, title = s_.appTitle, folder](const QString& why) {
            dialogs.ShowMessage(SampleFolderNotOpenedMessage(folder, why), title);
        };
        // A false return means no file manager started. Failures that OpenFolder reports through
        // notOpened come to the same message.
        if (!s_.shell.OpenFolder(folder, notOpened)) notOpened(QStringLiteral("no file manager could be started"));
    });
}

void RecordSampleSnapshot(gui::SettingsStore& settings, const QString& programFolder) {
    const QString folder = FindSamplesFolder(programFolder);
    // With no samples folder, an empty record is stored.
    const QString record = folder.isEmpty() ? QString() : MakeSampleRecord(folder);
    // Uses the same key that LoadSampleFiles passes to UnscrambleText.
    settings.Write(Setting::SampleRecord, ScrambleText(record, kSnapshotScrambleKey));
}

void RecordSampleSnapshotIfEmpty(gui::SettingsStore& settings, const QString& programFolder) {
    // Writes only while the stored record reads empty, so an existing non-empty record is never
    // replaced at start-up.
    if (settings.Read(Setting::SampleRecord).isEmpty()) RecordSampleSnapshot(settings, programFolder);
}

}  // namespace plinthor::commands
