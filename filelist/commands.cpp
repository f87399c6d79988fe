/*
 * Carries out the file-list commands: adding every RTF file below a chosen folder, taking dropped
 * files and folders, adding the paths listed in text files, adding sample files named by a
 * scrambled setting, and recording that setting. Each command runs its steps through an ErrorTrap
 * named for it, with a number for each step. The four commands that add rows call
 * ctx.fileList.Flush() once they have added them. Folder walks go through FolderTree and
 * ForEachTakenFile with CollectorHooks.
 */
#include "filelist/commands.h"

#include <QDir>
#include <QMimeData>
#include <QUrl>

#include "filelist/folder_scan.h"
#include "filelist/list_file.h"
#include "filelist/paths.h"
#include "filelist/samples.h"
#include "filelist/scramble.h"
#include "platform/error_trap.h"
#include "platform/text_file.h"
#include "platform/yield.h"

namespace plinthor::filelist {

using platform::CommandContext;
using platform::FileIsPresent;
using platform::ErrorTrap;

namespace {

const QString kLastFolderSetting = QStringLiteral("LastFolder");
const QString kFolderInstruction = QStringLiteral("Please select folder:");
const QString kListFormatMessage = QStringLiteral("File should look like:\rC:\\test\\1.txt\rC:\\test\\2.txt\retc.");
const QString kOpenTitle = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
const QString kAllFilesFilter = QStringLiteral("All Files (*.*)|*.*|");
const QString kFileNotFound = QStringLiteral("File not found");
const QString kOpenSamplesQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so that you can view "
    "them before working with them)?");

// The walk's failures go to their own error box location; its yields keep
// the window painting and end the walk when the window closes.
class CollectorHooks {
public:
    // The lambdas capture this and ctx by reference. Copying is deleted because a copy's error
    // hook would still report to the original's trap_, and the object must not outlive ctx.
    explicit CollectorHooks(CommandContext& ctx)
        : trap_(ctx.dialogs, QStringLiteral("AddFolder.GetSubDirectories2016"),
                QString::fromLatin1(platform::kCollectorPrefix)) {
        // Pending events are handled first; true then lets the walk go on only while ctx is not
        // closing.
        hooks_.yield = [&ctx] {
            platform::YieldToEvents();
            return !ctx.closing();
        };
        hooks_.error = [this](int line, const QString& description) { trap_.Report(description, line); };
    }
    CollectorHooks(const CollectorHooks&) = delete;
    CollectorHooks& operator=(const CollectorHooks&) = delete;
    const ScanHooks& Hooks() const { return hooks_; }

private:
    ErrorTrap trap_;
    ScanHooks hooks_;
};

// Shows the hourglass for its lifetime, then puts back what was there: a
// scan started while a run shows the hourglass must not take it away.
class BusyPointer {
public:
    // was_ is read before setBusy(true), so nested pointers restore in order: when an inner one
    // ends inside an outer one, busy stays true.
    explicit BusyPointer(CommandContext& ctx) : ctx_(ctx), was_(ctx.isBusy()) { ctx_.setBusy(true); }
    ~BusyPointer() { ctx_.setBusy(was_); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    CommandContext& ctx_;
    bool was_;
};

// Lists the folders below `folder` with FolderTree, then adds as a row each file that
// ForEachTakenFile takes for `pattern`. Nothing here checks for paths already listed.
void AddFilesBelow(CommandContext& ctx, const QString& folder, const QString& pattern, const ScanHooks& hooks) {
    const QStringList tree = FolderTree(folder, hooks);
    ForEachTakenFile(tree, pattern, hooks, [&ctx](const QString& path) { ctx.fileList.AddRow(path); });
}

}  // namespace

void AddAllRtfFilesInFolder(CommandContext& ctx) {
    ErrorTrap trap(ctx.dialogs, QStringLiteral("Form1.PushButton5_Click"));
    const QString extension = QStringLiteral("rtf");
    QString folder;
    // The picker opens at the LastFolder setting. An empty result means no folder was chosen, and
    // then nothing is saved or added. The choice is saved before the scan.
    trap.Run(102, [&] { folder = ctx.dialogs.PickFolder(kFolderInstruction, ctx.settings.Read(kLastFolderSetting)); });
    if (folder.isEmpty()) return;
    trap.Run(106, [&] { ctx.settings.Write(kLastFolderSetting, folder); });
    {
        // The hourglass and the walk's trap end with this scope, before Flush.
        BusyPointer busy(ctx);
        CollectorHooks collector(ctx);
        trap.Run(110, [&] { AddFilesBelow(ctx, folder, QStringLiteral("*.") + extension, collector.Hooks()); });
    }
    ctx.fileList.Flush();
}

// A single URL that is not a local file, or that gives an empty path, refuses the whole drop. A
// drop without URLs is refused too.
bool FileListAcceptsDrop(const QMimeData* data) {
    if (!data || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty()) return false;
    for (const QUrl& url : urls)
        if (!url.isLocalFile() || url.toLocalFile().isEmpty()) return false;
    return true;
}

QStringList DroppedPaths(const QMimeData* data) {
    QStringList paths;
    if (!FileListAcceptsDrop(data)) return paths;
    for (const QUrl& url : data->urls()) paths << QDir::toNativeSeparators(url.toLocalFile());
    return paths;
}

// Stops between paths once the window is closing. A folder adds every file below it (*.*). A path
// that is neither a folder nor a present file is passed over without a message.
void DropOnFileList(CommandContext& ctx, const QMimeData* data) {
    // A failure must not escape into the window system's drop handling.
    ErrorTrap trap(ctx.dialogs, QStringLiteral("Form1.ListView1_OLEDragDrop"));
    const QStringList paths = DroppedPaths(data);
    CollectorHooks collector(ctx);
    for (const QString& path : paths) {
        if (ctx.closing()) break;
        trap.Run(100, [&] {
            if (IsFolder(path)) AddFilesBelow(ctx, path, QStringLiteral("*.*"), collector.Hooks());
            else if (FileIsPresent(path)) ctx.fileList.AddRow(path);
        });
    }
    ctx.fileList.Flush();
}

void AddListFileLines(platform::ListModel& list, const QString& path, platform::Dialogs& dialogs,
                      const QString& title) {
    // A missing list file shows File not found and adds nothing. Each line of a present one is
    // added as it stands, without checking that it names a file or is already listed.
    if (!FileIsPresent(path)) {
        dialogs.ShowMessage(kFileNotFound, title);
        return;
    }
    for (const QString& line : ReadListFile(path)) list.AddRow(line);
}

void LoadListOfFilesFromTextFile(CommandContext& ctx) {
    ErrorTrap trap(ctx.dialogs, QStringLiteral("Form1.PushButton21_Click"));
    // The expected format is shown before the file dialog opens.
    trap.Run(100, [&] { ctx.dialogs.ShowMessage(kListFormatMessage, ctx.appTitle); });
    platform::OpenFileRequest request;
    request.title = kOpenTitle;
    request.filter = kAllFilesFilter;
    request.multiSelect = true;
    QString chosen;
    trap.Run(102, [&] { chosen = ctx.dialogs.OpenFiles(request); });
    if (chosen.isEmpty()) return;
    // OpenFiles gives either one path, or the folder followed by each name, separated by NUL. For
    // example, parts folder, a.txt and b.txt give two list files, each made by joining the folder,
    // kPathSeparator and the name, then normalizing.
    const QStringList parts = chosen.split(QChar(u'\0'));
    if (parts.size() == 1) {
        trap.Run(106, [&] { AddListFileLines(ctx.fileList, chosen, ctx.dialogs, ctx.appTitle); });
    } else {
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QString path = NormalizePath(parts[0] + QChar(kPathSeparator) + parts[i]);
            trap.Run(108, [&] { AddListFileLines(ctx.fileList, path, ctx.dialogs, ctx.appTitle); });
        }
    }
    ctx.fileList.Flush();
}

void LoadSampleFiles(CommandContext& ctx) {
    ErrorTrap trap(ctx.dialogs, QStringLiteral("Form1.PushButton23_Click"));
    QStringList paths;
    trap.Run(100, [&] {
        // A missing key reads as the text False, which names no file.
        paths = UnscrambleText(ctx.settings.Read(kSnapshotSetting, QStringLiteral("False")), kSnapshotScrambleKey)
                    .split(u'|');
    });
    // A path is added only when it is present and not already a row, so loading the samples again
    // adds no duplicates.
    for (const QString& path : paths) {
        trap.Run(104, [&] {
            if (FileIsPresent(path) && !ctx.fileList.RowExists(path)) ctx.fileList.AddRow(path);
        });
    }
    ctx.fileList.Flush();
    bool open = false;
    trap.Run(106, [&] { open = ctx.dialogs.AskYesNo(kOpenSamplesQuestion, ctx.appTitle); });
    if (!open) return;
    trap.Run(108, [&] {
        // When FindSamplesFolder finds none, the folder named kSamplesFolderName under
        // programFolder is opened instead.
        QString folder = FindSamplesFolder(ctx.programFolder);
        if (folder.isEmpty()) folder = ctx.programFolder + QChar(kPathSeparator) + kSamplesFolderName;
        ctx.shell.OpenFolder(folder);
    });
}

// Without a samples folder the record is empty, and that empty text is scrambled and written.
void RecordSampleSnapshot(platform::SettingsStore& settings, const QString& programFolder) {
    const QString folder = FindSamplesFolder(programFolder);
    const QString record = folder.isEmpty() ? QString() : MakeSampleRecord(folder);
    settings.Write(kSnapshotSetting, ScrambleText(record, kSnapshotScrambleKey));
}

void RecordSampleSnapshotIfEmpty(platform::SettingsStore& settings, const QString& programFolder) {
    // Only an empty setting is filled, so an existing snapshot is kept.
    if (settings.Read(kSnapshotSetting).isEmpty()) RecordSampleSnapshot(settings, programFolder);
}

}  // namespace plinthor::filelist
