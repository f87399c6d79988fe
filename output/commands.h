// The main window's commands for pruning the lists and getting the results
// out. Each takes the window's CommandContext, runs under its own error trap
// (named after the button's click handler) and returns when it is done.
//
//   button        caption                            function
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
// workbook_writer.h); these functions add the dialogs, the busy pointer, the
// progress bar and the error boxes.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/command_context.h"

namespace plinthor::output {

void RemoveFilesContaining(platform::CommandContext& context);
void RemoveFilesNotContaining(platform::CommandContext& context);
void ClearResults(platform::CommandContext& context);
void RemoveResultsContaining(platform::CommandContext& context);
void RemoveResultsNotContaining(platform::CommandContext& context);
void SaveResultsAsTextFile(platform::CommandContext& context);
void ExportResultsToSpreadsheet(platform::CommandContext& context);
void CopyResultsToClipboard(platform::CommandContext& context);

// What the commands show.
inline const QString kNoResultsToRemove = QStringLiteral("There are no results to remove.");
inline const QString kDoneMessage = QStringLiteral("Done.");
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
