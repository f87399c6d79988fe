// OutputCommands: the main window's commands for pruning the lists and
// getting the results out. Each runs under its own error trap (named after
// the designer's click handler, as users see it in the error box) and
// returns when it is done.
//
//   button        caption                            method
//   PushButton3   Remove Filenames Containing X      RemoveFilesContaining
//   PushButton11  Remove Filenames Not Cont. X       RemoveFilesNotContaining
//   PushButton9   Clear List (results)               ClearResults
//   PushButton19  Remove Results Containing X        RemoveResultsContaining
//   PushButton20  Remove Results Not Containing X    RemoveResultsNotContaining
//   PushButton6   Save Results As Text File          SaveResultsAsTextFile
//   PushButton12  Save Results As Excel File         ExportResultsToSpreadsheet
//   PushButton18  Copy Results To Clipboard          CopyResultsToClipboard
//
// The rules live beside this file in plain C++ (list_filters.h,
// aligned_text.h, text_file_writer.h, clipboard_copy.h, sheet_layout.h,
// workbook_writer.h); these add the dialogs, the busy pointer, the progress
// bar and the error boxes.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

#include "extract/options.h"
#include "output/result_table.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/list_model.h"
#include "platform/shell.h"
#include "platform/window_status.h"

namespace plinthor::output {

// What the commands work with.
struct OutputServices {
    platform::ListModel& files;    // FileList
    platform::ListModel& results;  // ResultList
    platform::Dialogs& dialogs;
    platform::Clipboard& clipboard;
    platform::Shell& shell;
    platform::WindowStatus& status;
    QString appTitle;  // the title of boxes that name none of their own
    // How the results filters find their text (the window's match options).
    std::function<MatchOptions()> matchOptions = [] { return MatchOptions{}; };
};

class OutputCommands {
public:
    explicit OutputCommands(OutputServices services) : s_(std::move(services)) {}

    void RemoveFilesContaining();
    void RemoveFilesNotContaining();
    void ClearResults();
    void RemoveResultsContaining();
    void RemoveResultsNotContaining();
    void SaveResultsAsTextFile();
    void ExportResultsToSpreadsheet();
    void CopyResultsToClipboard();

private:
    using Routine = bool (*)(platform::ListModel&, const QString&, const Pace&, const MatchOptions&);
    void FilterFiles(const char* handler, const QString& prompt, Routine routine);
    void FilterResults(const char* handler, const QString& prompt, Routine rowTextRoutine, Routine subItemRoutine);
    bool SpreadsheetAvailable();

    OutputServices s_;
};

// Where exported workbooks are written: a folder of the user's cache. The
// spreadsheet program shows them from there, so they stay a day: start-up
// removes those older than that: only the files it made, named as
// IsExportedWorkbookName says.
QString WorkbookFolder();
void RemoveOldWorkbooks(const QDateTime& now);
bool IsExportedWorkbookName(QByteArrayView name);

// What a save, a copy or an export made during a run adds to what it says:
// `what` ("file", "workbook", "clipboard") holds the results found so far.
QString RunStillGoingNote(const QString& what, qsizetype results);

// What the commands show.
inline const QString kNoResultsToRemove = QStringLiteral("There are no results to remove.");
inline const QString kDoneMessage = QStringLiteral("Done.");
inline QString OutputIsAnInputMessage(const QString& path) {
    return QStringLiteral("The results cannot be saved to %1: it is one of the files in the list, and saving would "
                          "replace it.")
        .arg(path);
}
inline const QString kCopyingProgressText = QStringLiteral("Copying text to clipboard.. please wait..");
inline const QString kCopiedMessage = QStringLiteral(
    "Results have been copied to the clipboard.\r\rClick a text area where you normally type and press Ctrl+V to "
    "paste the clipboard.");
inline const QString kClipboardRefusedMessage = QStringLiteral(
    "The results could not be copied: the clipboard did not accept them. Another program may be holding it; "
    "please try again.");
inline const QString kSpreadsheetMissingMessage = QStringLiteral(
    "Excel is not installed on this computer. You need to have it installed to use this software without error.");
inline const QString kSpreadsheetNeededMessage =
    QStringLiteral("Excel is not installed on this computer. You need to have it installed to use this feature.");

// How the export finds a spreadsheet application: one registered for
// workbooks, or one of these programs on PATH.
inline const QString kWorkbookMimeType = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
inline const QStringList kSpreadsheetPrograms{QStringLiteral("libreoffice"), QStringLiteral("localc"),
                                              QStringLiteral("soffice"), QStringLiteral("gnumeric"),
                                              QStringLiteral("onlyoffice-desktopeditors")};

}  // namespace plinthor::output
