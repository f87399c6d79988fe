// FileListCommands: the main window's commands that fill and edit FileList.
// Each runs under its own error trap (named after the designer's click
// handler, as users see it in the error box) and returns when it is done.
//
//   control       event or caption                       method
//   PushButton1   Add RTF Files                          AddRtfFiles
//   PushButton5   Add All RTF Files In Folder            AddAllRtfFilesInFolder
//   PushButton14  Clear List                             Clear
//   PushButton21  Load List Of Files From Text File      LoadListOfFilesFromTextFile
//   PushButton23  Load Sample/Example Files              LoadSampleFiles
//   ListView1     double-click, Delete key               RemoveRow
//   ListView1     drag enter, drag move                  AcceptsDrop
//   ListView1     drop                                   Drop
//   Form_Load     the sample record (step 110)           RecordSampleSnapshotIfEmpty
//
// The rules live in the engine in plain C++ (filelist/folder_scan.h,
// samples.h, scramble.h); these add the dialogs, the busy pointer, the
// settings and the error boxes.
#pragma once

#include <QString>
#include <QStringList>

#include "commands/services.h"
#include "gui/error_trap.h"

class QMimeData;

namespace plinthor::commands {

class FileListCommands {
public:
    explicit FileListCommands(CommandServices services) : s_(std::move(services)) {}

    // "Add RTF Files": the chosen files, one path exactly as chosen, several
    // through NormalizePath.
    void AddRtfFiles();

    // The paths the program was started with (plinthor PATH...): a file is
    // added as it is, made absolute; a folder adds its RTF files and those
    // below it as "Add All RTF Files In Folder" does, without asking.
    void AddPaths(const QStringList& paths);

    // "Add All RTF Files In Folder": asks for a folder (starting at the one
    // picked last, stored before the scan) and adds every RTF file in it and
    // below it, breadth first by depth. Shows the hourglass while it scans;
    // the window keeps repainting.
    void AddAllRtfFilesInFolder();

    // "Clear List", and the removal of the selected row (-1: none); both do
    // nothing while the hourglass shows.
    void Clear();
    void RemoveRow(qsizetype selected);

    // "Load List Of Files From Text File": explains the format, then adds the
    // lines of each chosen list file as rows.
    void LoadListOfFilesFromTextFile();

    // "Load Sample/Example Files": adds the recorded sample files that still
    // exist and are not listed yet, then offers to open their folder.
    void LoadSampleFiles();

    // True when a drag carries a list of local files and nothing else; the
    // window refuses any other drop (no-drop pointer).
    static bool AcceptsDrop(const QMimeData* data);

    // A drop on FileList: a dropped file is added exactly as dropped; a
    // dropped folder adds every file below it, of any extension, with the
    // folder scan's rules. A path that vanished before the drop is skipped.
    void Drop(const QMimeData* data);

private:
    void AddListFileLines(const QString& path);

    CommandServices s_;
};

// The local paths of a drag, in the order it lists them; empty unless
// AcceptsDrop.
QStringList DroppedPaths(const QMimeData* data);

// Shows the open dialog of the commands that add files ("Add File(s) - Hold
// Ctrl to select multiple files", any number of files) with `filter`, and
// returns the chosen paths; none when cancelled. A selection too large for
// the dialog shows the "too many files" message and gives none; any other
// failure goes to `trap` as step `line`.
QStringList ChooseFilesToAdd(gui::Dialogs& dialogs, const QString& filter, const QString& appTitle,
                             gui::ErrorTrap& trap, int line);

// Start-up: records the sample files under "Snapshot" while that setting
// reads as empty, so the first record that finds files stays. Failures
// throw to the caller's error trap.
void RecordSampleSnapshotIfEmpty(gui::SettingsStore& settings, const QString& programFolder);
// Records them unconditionally.
void RecordSampleSnapshot(gui::SettingsStore& settings, const QString& programFolder);

}  // namespace plinthor::commands
