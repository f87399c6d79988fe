// The main window's commands that fill FileList beyond "Add RTF Files". Each
// takes the window's CommandContext, runs under its own error trap (named
// after the handler) and returns when it is done.
//
//   control       event or caption                       function
//   PushButton5   Add All RTF Files In Folder            AddAllRtfFilesInFolder
//   ListView1     drag enter, drag move                  FileListAcceptsDrop
//   ListView1     drop                                   DropOnFileList
//   PushButton21  Load List Of Files From Text File      LoadListOfFilesFromTextFile
//   PushButton23  Load Sample/Example Files              LoadSampleFiles
//   Form_Load     the sample record (step 110)           RecordSampleSnapshotIfEmpty
//
// The rules live beside this file in plain C++ (folder_scan.h, list_file.h,
// samples.h, scramble.h); these functions add the dialogs, the busy pointer,
// the settings and the error boxes.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/command_context.h"

class QMimeData;

namespace plinthor::filelist {

// "Add All RTF Files In Folder": asks for a folder (starting at the one
// picked last, stored under "LastFolder" before the scan) and adds every RTF
// file in it and below it, breadth first by depth. Shows the hourglass while
// it scans; the window keeps repainting.
void AddAllRtfFilesInFolder(platform::CommandContext& ctx);

// True when a drag carries a list of local files and nothing else; the
// window refuses any other drop (no-drop pointer).
bool FileListAcceptsDrop(const QMimeData* data);

// The local paths of a drag, in the order it lists them; empty unless
// FileListAcceptsDrop.
QStringList DroppedPaths(const QMimeData* data);

// A drop on FileList: a dropped file is added exactly as dropped; a dropped
// folder adds every file below it, of any extension, with the folder scan's
// rules. A path that vanished before the drop is skipped.
void DropOnFileList(platform::CommandContext& ctx, const QMimeData* data);

// "Load List Of Files From Text File": explains the format, then adds the
// lines of each chosen list file as rows.
void LoadListOfFilesFromTextFile(platform::CommandContext& ctx);

// One row per line of the list file at `path`; "File not found" (with
// `title`) when it does not exist. Throws platform::AppError when it exists
// but cannot be read.
void AddListFileLines(platform::ListModel& list, const QString& path, platform::Dialogs& dialogs,
                      const QString& title);

// "Load Sample/Example Files": adds the recorded sample files that still
// exist and are not listed yet, then offers to open their folder.
void LoadSampleFiles(platform::CommandContext& ctx);

// Start-up: records the sample files under "Snapshot" while that setting
// reads as empty, so the first record that finds files stays. Failures
// throw to the caller's error trap.
void RecordSampleSnapshotIfEmpty(platform::SettingsStore& settings, const QString& programFolder);
// Records them unconditionally.
void RecordSampleSnapshot(platform::SettingsStore& settings, const QString& programFolder);

}  // namespace plinthor::filelist
