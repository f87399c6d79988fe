#include "output/commands.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

#include "extract/matcher.h"
#include "output/clipboard_copy.h"
#include "output/list_filters.h"
#include "output/result_table.h"
#include "output/text_file_writer.h"
#include "output/workbook_writer.h"
#include "platform/error_trap.h"
#include "platform/system.h"
#include "platform/yield.h"

namespace plinthor::output {

using platform::ErrorTrap;
using platform::ListModel;

namespace {

QString Location(const char* handler) { return QStringLiteral("Form1.") + QString::fromLatin1(handler); }

// The writers let the window handle its events between cells and stop once
// it is closing.
Pace WindowPace(platform::WindowStatus& status) {
    return [&status] {
        platform::YieldToEvents();
        return !status.Closing();
    };
}

// The model keeps sub-items per list, not per row: every row of the
// two-column layout has its one sub-item and no row of the one-column layout
// has any, so the layout answers for the first row.
int SubItemsOfFirstRow(const ListModel& list) { return std::max(0, static_cast<int>(list.Columns().size()) - 1); }

// A new file for every export, so every export is a new workbook that the
// spreadsheet application may keep open while the next one is made.
QString NewWorkbookPath() {
    const QString folder = WorkbookFolder();
    if (!QDir().mkpath(folder)) throw Error(QStringLiteral("Cannot create the folder ") + folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss"));
    QString path = folder + QStringLiteral("/Results-%1.xlsx").arg(stamp);
    for (int n = 2; QFileInfo::exists(path); ++n) path = folder + QStringLiteral("/Results-%1-%2.xlsx").arg(stamp).arg(n);
    return path;
}

// Saving over an input would replace it with the results: same file means
// the same file on the disk, however FileList spells it.
bool IsOneOfTheFiles(const QString& path, const ListModel& files) {
    const std::optional<platform::FileIdentity> target = platform::IdentityOf(path);
    if (!target) return false;  // a new file is no input
    for (qsizetype row = 0; row < files.Count(); ++row)
        if (platform::IdentityOf(files.Text(row)) == target) return true;
    return false;
}

QString WorkbookNotShownMessage(const QString& path, const QString& why) {
    return QStringLiteral("The workbook could not be shown (%1).\r\rIt was written to:\r%2\r\r"
                          "Open it with a spreadsheet program.")
        .arg(why, path);
}

}  // namespace

QString RunStillGoingNote(const QString& what, qsizetype results) {
    return QStringLiteral("The extraction was still running: the %1 holds the %2 results found so far.")
        .arg(what, QLocale().toString(static_cast<qlonglong>(results)));
}

QString WorkbookFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/workbooks");
}

bool IsExportedWorkbookName(QByteArrayView name) {
    // "Results-" yyyy-MM-dd-HHmmss, "-" n for the second export of a second,
    // ".xlsx": what NewWorkbookPath makes, and nothing else.
    static constexpr QByteArrayView kStart("Results-");
    static constexpr QByteArrayView kEnd(".xlsx");
    static constexpr QByteArrayView kStamp("dddd-dd-dd-dddddd");
    if (!name.startsWith(kStart) || !name.endsWith(kEnd)) return false;
    const QByteArrayView middle = name.sliced(kStart.size(), name.size() - kStart.size() - kEnd.size());
    if (middle.size() < kStamp.size()) return false;
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    for (qsizetype i = 0; i < kStamp.size(); ++i)
        if (kStamp[i] == 'd' ? !digit(middle[i]) : middle[i] != kStamp[i]) return false;
    const QByteArrayView count = middle.sliced(kStamp.size());
    if (count.isEmpty()) return true;
    if (count.size() < 2 || count[0] != '-') return false;
    for (qsizetype i = 1; i < count.size(); ++i)
        if (!digit(count[i])) return false;
    return true;
}

void RemoveOldWorkbooks(const QDateTime& now) {
    // Only the exports' own files, only regular files, and never through a
    // folder that is a link: the folder may point at the user's documents.
    platform::RemoveOldFilesIn(WorkbookFolder(), false, IsExportedWorkbookName, now.addSecs(-24 * 3600));
}

// Error-box labels of the filters.
namespace filter_step {
constexpr int kAsk = 100;
constexpr int kBusy = 104;
constexpr int kFiles = 106;
constexpr int kIdleAfterFiles = 108;
constexpr int kNoResults = 106;
constexpr int kLayout = 108;
constexpr int kResults = 110;
constexpr int kIdleAfterResults = 112;
}  // namespace filter_step

void OutputCommands::FilterFiles(const char* handler, const QString& prompt, Routine routine) {
    ErrorTrap trap(s_.dialogs, Location(handler));
    QString x;
    trap.Run(filter_step::kAsk, [&] { x = s_.dialogs.InputBox(prompt, s_.appTitle); });
    if (x.isEmpty()) return;
    trap.Run(filter_step::kBusy, [&] { s_.status.SetBusy(true); });
    trap.Run(filter_step::kFiles, [&] { routine(s_.files, x, WindowPace(s_.status), MatchOptions{}); });
    trap.Run(filter_step::kIdleAfterFiles, [&] { s_.status.SetBusy(false); });
}

void OutputCommands::FilterResults(const char* handler, const QString& prompt, Routine rowTextRoutine,
                                   Routine subItemRoutine) {
    ErrorTrap trap(s_.dialogs, Location(handler));
    QString x;
    trap.Run(filter_step::kAsk, [&] { x = s_.dialogs.InputBox(prompt, s_.appTitle); });
    if (x.isEmpty()) return;
    // A text that is to be a regular expression and is not one is refused
    // before anything changes.
    const MatchOptions match = s_.matchOptions();
    PatternError error;
    if (!Matcher::Compile(x, match, &error)) {
        s_.dialogs.ShowMessage(PatternRefusal(x, error), s_.appTitle);
        return;
    }
    trap.Run(filter_step::kBusy, [&] { s_.status.SetBusy(true); });
    if (s_.results.Count() == 0) {
        trap.Run(filter_step::kNoResults, [&] { s_.dialogs.ShowMessage(kNoResultsToRemove, s_.appTitle); });
    } else {
        int subItems = 0;
        trap.Run(filter_step::kLayout, [&] { subItems = SubItemsOfFirstRow(s_.results); });
        // With more than one sub-item there is no single extracted text to test.
        if (subItems == 0)
            trap.Run(filter_step::kResults, [&] { rowTextRoutine(s_.results, x, WindowPace(s_.status), match); });
        if (subItems == 1)
            trap.Run(filter_step::kResults, [&] { subItemRoutine(s_.results, x, WindowPace(s_.status), match); });
    }
    trap.Run(filter_step::kIdleAfterResults, [&] { s_.status.SetBusy(false); });
}

void OutputCommands::RemoveFilesContaining() {
    FilterFiles("PushButton3_Click", QStringLiteral("Remove entries containing: "), RemoveRowsContaining);
}

void OutputCommands::RemoveFilesNotContaining() {
    FilterFiles("PushButton11_Click", QStringLiteral("Remove entries not containing: "), RemoveRowsNotContaining);
}

void OutputCommands::ClearResults() {
    ErrorTrap trap(s_.dialogs, Location("PushButton9_Click"));
    constexpr int kClear = 100;
    trap.Run(kClear, [&] { s_.results.Clear(); });
}

void OutputCommands::RemoveResultsContaining() {
    FilterResults("PushButton19_Click", QStringLiteral("Remove results containing this text: "), RemoveRowsContaining,
                  RemoveRowsWithSubItemContaining);
}

void OutputCommands::RemoveResultsNotContaining() {
    FilterResults("PushButton20_Click", QStringLiteral("Remove results not containing this text: "),
                  RemoveRowsNotContaining, RemoveRowsWithSubItemNotContaining);
}

// Error-box labels of "Save Results As Text File" (the writer's own steps
// are in text_file_writer.h).
namespace save_command_step {
constexpr int kAskPath = 100;
constexpr int kAskOverwrite = 104;
constexpr int kBusy = 106;
constexpr int kWrite = 108;
constexpr int kIdle = 110;
constexpr int kDone = 112;
}  // namespace save_command_step

void OutputCommands::SaveResultsAsTextFile() {
    ErrorTrap trap(s_.dialogs, Location("PushButton6_Click"));
    QString path;
    trap.Run(save_command_step::kAskPath, [&] {
        platform::SaveFileRequest request;
        request.title = QStringLiteral("Save");
        request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
        path = s_.dialogs.SaveFile(request);
    });
    if (path.isEmpty()) return;
    bool isInput = false;
    trap.Run(save_command_step::kAskPath, [&] { isInput = IsOneOfTheFiles(path, s_.files); });
    if (isInput) {
        s_.dialogs.ShowMessage(OutputIsAnInputMessage(path), s_.appTitle);
        return;
    }
    bool overwrite = true;
    trap.Run(save_command_step::kAskOverwrite, [&] {
        if (QFileInfo(path).lastModified().isValid())
            overwrite = s_.dialogs.AskYesNo(QStringLiteral("Are you sure you wish to overwrite ") + path +
                                                QStringLiteral(" ?"),
                                            s_.appTitle);
    });
    if (!overwrite) return;

    trap.Run(save_command_step::kBusy, [&] { s_.status.SetBusy(true); });
    const bool runGoing = s_.status.RunInProgress();
    const qsizetype rows = s_.results.Count();
    std::optional<SaveOutcome> saved;
    trap.Run(save_command_step::kWrite, [&] {
        SaveHooks hooks;
        hooks.pace = WindowPace(s_.status);
        hooks.progress = [this](int position, const QString& text) { s_.status.SetProgress(position, text); };
        saved = SaveAlignedText(ListModelTable(s_.results), path, hooks);
    });
    if (saved && saved->status == SaveOutcome::Status::Failed)
        ErrorTrap(s_.dialogs, QStringLiteral("Main.SaveListviewProperlySpaced")).Report(saved->description, saved->line);
    trap.Run(save_command_step::kIdle, [&] { s_.status.SetBusy(false); });
    // Only a file that is really there is reported as done.
    if (saved && saved->Saved())
        trap.Run(save_command_step::kDone, [&] {
            s_.dialogs.ShowMessage(
                runGoing ? kDoneMessage + QStringLiteral("\r\r") + RunStillGoingNote(QStringLiteral("file"), rows) : kDoneMessage,
                s_.appTitle);
        });
}

bool OutputCommands::SpreadsheetAvailable() {
    // When none is, say so (the command then says it once more, for its own
    // feature).
    if (s_.shell.CanOpen(kWorkbookMimeType, kSpreadsheetPrograms)) return true;
    s_.dialogs.ShowMessage(kSpreadsheetMissingMessage, s_.appTitle);
    return false;
}

void OutputCommands::ExportResultsToSpreadsheet() {
    ErrorTrap trap(s_.dialogs, Location("PushButton12_Click"));
    bool available = false;
    trap.Run(export_step::kAvailable, [&] { available = SpreadsheetAvailable(); });
    if (!available) {
        s_.dialogs.ShowMessage(kSpreadsheetNeededMessage, s_.appTitle);
        return;
    }
    if (s_.results.Count() == 0) return;
    trap.Run(export_step::kBusy, [&] { s_.status.SetBusy(true); });
    const bool runGoing = s_.status.RunInProgress();
    const qsizetype rows = s_.results.Count();

    QString path;
    trap.Run(export_step::kCreate, [&] {
        path = NewWorkbookPath();
        // A new name each time, so never an input; checked all the same, as
        // every output of the program is.
        if (IsOneOfTheFiles(path, s_.files)) {
            const QString refused = path;
            path.clear();
            throw Error(OutputIsAnInputMessage(refused));
        }
    });
    if (!path.isEmpty()) {
        const WorkbookOutcome written = WriteWorkbook(ListModelTable(s_.results), path, WindowPace(s_.status));
        if (written.status == WorkbookOutcome::Status::Failed) trap.Report(written.description, written.line);
        if (written.cutCells > 0)
            trap.Report(CutCellsMessage(written.cutCells), export_step::kRows);
        if (written.Written()) {
            trap.Run(export_step::kShow, [&] {
                const auto notShown = [&dialogs = s_.dialogs, title = s_.appTitle, path](const QString& why) {
                    dialogs.ShowMessage(WorkbookNotShownMessage(path, why), title);
                };
                if (!s_.shell.OpenDocument(path, kWorkbookMimeType, kSpreadsheetPrograms, notShown))
                    notShown(QStringLiteral("no spreadsheet program could be started"));
            });
            if (runGoing)
                trap.Run(export_step::kShow, [&] {
                    s_.dialogs.ShowMessage(RunStillGoingNote(QStringLiteral("workbook"), rows), s_.appTitle);
                });
        }
    }
    trap.Run(export_step::kIdle, [&] { s_.status.SetBusy(false); });
}

// Error-box labels of "Copy Results To Clipboard".
namespace copy_step {
constexpr int kPleaseWait = 100;
constexpr int kBusy = 102;
constexpr int kCopy = 104;
constexpr int kMessage = 106;
constexpr int kIdle = 108;
constexpr int kIdleText = 110;
}  // namespace copy_step

void OutputCommands::CopyResultsToClipboard() {
    ErrorTrap trap(s_.dialogs, Location("PushButton18_Click"));
    trap.Run(copy_step::kPleaseWait, [&] { s_.status.SetProgressText(kCopyingProgressText); });
    trap.Run(copy_step::kBusy, [&] { s_.status.SetBusy(true); });
    const bool runGoing = s_.status.RunInProgress();
    const qsizetype rows = s_.results.Count();
    std::optional<CopyOutcome> copied;
    trap.Run(copy_step::kCopy, [&] { copied = CopyToClipboard(ListModelTable(s_.results), s_.clipboard, WindowPace(s_.status)); });
    if (copied && *copied != CopyOutcome::Stopped)
        trap.Run(copy_step::kMessage, [&] {
            if (*copied == CopyOutcome::Refused) s_.dialogs.ShowMessage(kClipboardRefusedMessage, s_.appTitle);
            else if (runGoing && rows > 0)
                s_.dialogs.ShowMessage(
                    kCopiedMessage + QStringLiteral("\r\r") + RunStillGoingNote(QStringLiteral("clipboard"), rows),
                    s_.appTitle);
            else s_.dialogs.ShowMessage(kCopiedMessage, s_.appTitle);
        });
    trap.Run(copy_step::kIdle, [&] { s_.status.SetBusy(false); });
    trap.Run(copy_step::kIdleText, [&] { s_.status.SetProgressText(platform::kIdleProgressText); });
}

}  // namespace plinthor::output
