#include "output/commands.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <optional>

#include "output/clipboard_copy.h"
#include "output/list_filters.h"
#include "output/result_table.h"
#include "output/text_file_writer.h"
#include "output/workbook_writer.h"
#include "platform/error_trap.h"
#include "platform/yield.h"

namespace plinthor::output {

using platform::AppError;
using platform::CommandContext;
using platform::ErrorTrap;
using platform::ListModel;

namespace {

QString Location(const char* handler) { return QStringLiteral("Form1.") + QString::fromLatin1(handler); }

// The writers let the window handle its events between cells and stop once
// it is closing.
Pace WindowPace(CommandContext& context) {
    return [&context] {
        platform::YieldToEvents();
        return !context.closing();
    };
}

using Routine = void (*)(ListModel&, const QString&);

void FilterFiles(CommandContext& context, const char* handler, const QString& prompt, Routine routine) {
    ErrorTrap trap(context.dialogs, Location(handler));
    QString x;
    trap.Run(100, [&] { x = context.dialogs.InputBox(prompt, context.appTitle); });
    if (x.isEmpty()) return;
    trap.Run(104, [&] { context.setBusy(true); });
    trap.Run(106, [&] { routine(context.fileList, x); });
    trap.Run(108, [&] { context.setBusy(false); });
}

// The model keeps sub-items per list, not per row: every row of the
// two-column layout has its one sub-item and no row of the one-column layout
// has any, so the layout answers for the first row.
int SubItemsOfFirstRow(const ListModel& list) { return std::max(0, static_cast<int>(list.Columns().size()) - 1); }

void FilterResults(CommandContext& context, const char* handler, const QString& prompt, Routine rowTextRoutine,
                   Routine subItemRoutine) {
    ErrorTrap trap(context.dialogs, Location(handler));
    QString x;
    trap.Run(100, [&] { x = context.dialogs.InputBox(prompt, context.appTitle); });
    if (x.isEmpty()) return;
    trap.Run(104, [&] { context.setBusy(true); });
    if (context.resultList.Count() == 0) {
        trap.Run(106, [&] { context.dialogs.ShowMessage(kNoResultsToRemove, context.appTitle); });
    } else {
        int subItems = 0;
        trap.Run(108, [&] { subItems = SubItemsOfFirstRow(context.resultList); });
        // With more than one sub-item there is no single extracted text to test.
        if (subItems == 0) trap.Run(110, [&] { rowTextRoutine(context.resultList, x); });
        if (subItems == 1) trap.Run(110, [&] { subItemRoutine(context.resultList, x); });
    }
    trap.Run(112, [&] { context.setBusy(false); });
}

}  // namespace

void RemoveFilesContaining(CommandContext& context) {
    FilterFiles(context, "PushButton3_Click", QStringLiteral("Remove entries containing: "), RemoveRowsContaining);
}

void RemoveFilesNotContaining(CommandContext& context) {
    FilterFiles(context, "PushButton11_Click", QStringLiteral("Remove entries not containing: "),
                RemoveRowsNotContaining);
}

void ClearResults(CommandContext& context) {
    ErrorTrap trap(context.dialogs, Location("PushButton9_Click"));
    trap.Run(100, [&] { context.resultList.Clear(); });
}

void RemoveResultsContaining(CommandContext& context) {
    FilterResults(context, "PushButton19_Click", QStringLiteral("Remove results containing this text: "),
                  RemoveRowsContaining, RemoveRowsWithSubItemContaining);
}

void RemoveResultsNotContaining(CommandContext& context) {
    FilterResults(context, "PushButton20_Click", QStringLiteral("Remove results not containing this text: "),
                  RemoveRowsNotContaining, RemoveRowsWithSubItemNotContaining);
}

void SaveResultsAsTextFile(CommandContext& context) {
    ErrorTrap trap(context.dialogs, Location("PushButton6_Click"));
    QString path;
    trap.Run(100, [&] {
        platform::SaveFileRequest request;
        request.title = QStringLiteral("Save");
        request.filter = QStringLiteral("Text Files (*.txt)|*.txt|All Files (*.*)|*.*|");
        path = context.dialogs.SaveFile(request);
    });
    if (path.isEmpty()) return;
    bool overwrite = true;
    trap.Run(104, [&] {
        if (QFileInfo(path).lastModified().isValid())
            overwrite = context.dialogs.AskYesNo(QStringLiteral("Are you sure you wish to overwrite ") + path +
                                                     QStringLiteral(" ?"),
                                                 context.appTitle);
    });
    if (!overwrite) return;

    trap.Run(106, [&] { context.setBusy(true); });
    std::optional<SaveOutcome> saved;
    trap.Run(108, [&] {
        SaveHooks hooks;
        hooks.pace = WindowPace(context);
        hooks.progress = context.setProgress;
        saved = SaveAlignedText(ListModelTable(context.resultList), path, hooks);
    });
    if (saved && saved->status == SaveOutcome::Status::Failed)
        ErrorTrap(context.dialogs, QStringLiteral("Main.SaveListviewProperlySpaced"))
            .Report(saved->description, saved->line);
    trap.Run(110, [&] { context.setBusy(false); });
    // Only a file that is really there is reported as done.
    if (saved && saved->Saved()) trap.Run(112, [&] { context.dialogs.ShowMessage(kDoneMessage, context.appTitle); });
}

namespace {

// True when a spreadsheet application can show the workbook; otherwise
// says so (the command then says it once more, for its own feature).
bool SpreadsheetAvailable(CommandContext& context) {
    if (context.shell.CanOpen(kWorkbookMimeType, kSpreadsheetPrograms)) return true;
    context.dialogs.ShowMessage(kSpreadsheetMissingMessage, context.appTitle);
    return false;
}

// A new folder for every export, so every export is a new workbook that the
// spreadsheet application may keep open while the next one is made.
QString NewWorkbookPath() {
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/plinthor-XXXXXX"));
    if (!folder.isValid()) throw AppError(QStringLiteral("Cannot create a temporary folder: ") + folder.errorString());
    folder.setAutoRemove(false);
    return folder.filePath(QStringLiteral("Results.xlsx"));
}

}  // namespace

void ExportResultsToSpreadsheet(CommandContext& context) {
    ErrorTrap trap(context.dialogs, Location("PushButton12_Click"));
    bool available = false;
    trap.Run(export_step::kAvailable, [&] { available = SpreadsheetAvailable(context); });
    if (!available) {
        context.dialogs.ShowMessage(kSpreadsheetNeededMessage, context.appTitle);
        return;
    }
    if (context.resultList.Count() == 0) return;
    trap.Run(export_step::kBusy, [&] { context.setBusy(true); });

    QString path;
    trap.Run(export_step::kCreate, [&] { path = NewWorkbookPath(); });
    if (!path.isEmpty()) {
        const WorkbookOutcome written = WriteWorkbook(ListModelTable(context.resultList), path, WindowPace(context));
        if (written.status == WorkbookOutcome::Status::Failed) trap.Report(written.description, written.line);
        if (written.cutCells > 0)
            trap.Report(QString::number(written.cutCells) +
                            QStringLiteral(" results were longer than the 32767 characters a workbook cell holds; "
                                           "their cells show only the beginning."),
                        export_step::kRows);
        if (written.Written()) {
            trap.Run(export_step::kShow, [&] {
                if (!context.shell.OpenDocument(path, kWorkbookMimeType, kSpreadsheetPrograms))
                    throw AppError(QStringLiteral("No spreadsheet application could be started to show ") + path);
            });
        } else {
            QDir().rmdir(QFileInfo(path).absolutePath());
        }
    }
    trap.Run(export_step::kIdle, [&] { context.setBusy(false); });
}

void CopyResultsToClipboard(CommandContext& context) {
    ErrorTrap trap(context.dialogs, Location("PushButton18_Click"));
    trap.Run(100, [&] { context.setProgressText(kCopyingProgressText); });
    trap.Run(102, [&] { context.setBusy(true); });
    std::optional<CopyOutcome> copied;
    trap.Run(104, [&] { copied = CopyToClipboard(ListModelTable(context.resultList), context.clipboard, WindowPace(context)); });
    if (copied && *copied != CopyOutcome::Stopped)
        trap.Run(106, [&] {
            context.dialogs.ShowMessage(*copied == CopyOutcome::Refused ? kClipboardRefusedMessage : kCopiedMessage,
                                        context.appTitle);
        });
    trap.Run(108, [&] { context.setBusy(false); });
    trap.Run(110, [&] { context.setProgressText(kIdleProgressText); });
}

}  // namespace plinthor::output
