// The folder walk behind "Add All RTF Files In Folder", dropped folders and
// the sample list: which folders below a chosen one are entered, which files
// of a folder are taken, and the file tests they share. Plain Qt Core, so the
// batch command walks folders the same way the window does.
//
// The walk keeps one level of folders at a time and never recurses, so deep
// trees cost no stack; each folder is listed once and each entry tested once.
// Symbolic links to folders are never followed: a link loop cannot make the
// walk go round for ever, and no folder is listed twice through a link.
//
// The rules speak of Windows file attributes: Windows gives the real ones,
// and POSIX maps its own onto them (platform::FileAttributes in system.h).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

#include "platform/paths.h"
#include "platform/yield.h"

namespace plinthor {

enum FileAttribute : int {
    kAttrReadOnly = 1,
    kAttrHidden = 2,
    kAttrSystem = 4,
    kAttrDirectory = 16,
    kAttrArchive = 32,
    kAttrReparsePoint = 1024,
};

// Folders with exactly these attributes are neither listed nor entered.
inline constexpr int kFolderHiddenSystem = kAttrHidden | kAttrSystem | kAttrDirectory;                  // 22
inline constexpr int kFolderHiddenSystemLink = kFolderHiddenSystem | kAttrReparsePoint;                 // 1046
// Files with exactly these attributes are not taken (a writable dot-file).
inline constexpr int kFileHiddenArchive = kAttrHidden | kAttrArchive;                                   // 34

// A folder path is listed only when it is shorter than this: the platform's
// own path limit, so every folder the system can open is walked.
inline constexpr qsizetype kMaxFolderPath = kMaxPathLength;
// A subfolder is taken only when its name is shorter than this.
inline constexpr qsizetype kMaxFolderName = 260;

// The attribute bits of `path` (following a link to its target, plus 1024 for
// the link itself); -1 when they cannot be read.
int FileAttributes(const QString& path);

// True when `path` names a folder (a link to a folder counts).
bool IsFolder(const QString& path);

// True when `path` is a file that can be opened for reading. Folders answer
// false, and so do pipes, sockets and devices: opening those later could
// block a run. A path the system's encoding cannot represent answers false.
bool FileCanBeOpened(const QString& path);

// True when the folder name holds a control character (below 32, or 127 to
// 159), a "?", or a character the system's encoding cannot represent.
bool HasUnsafeChars(const QString& name);

// Case-insensitive file-name wildcard match: "*" any run, "?" one character;
// "*" and "*.*" match every name.
bool NameMatches(const QString& name, const QString& pattern);

// The names of the files in `folder` that match `pattern` and pass
// FileCanBeOpened, hidden ones included, in name order (case-insensitive,
// as Windows lists an NTFS folder). Empty when none match or the folder
// cannot be listed.
QStringList ListMatchingFiles(const QString& folder, const QString& pattern);

// What the walk needs from whoever runs it.
struct ScanHooks {
    // Called once per folder examined and once per subfolder seen; false
    // abandons the walk (the window is closing).
    Yield yield = kNoYield;
    // A failure of the walk itself (not of listing a folder), with the label
    // of the step it happened in; the walk goes on with its next step.
    std::function<void(int line, const QString& description)> error;
    // A folder or a file the walk would have taken but cannot: its name is
    // not valid in the system's encoding (so no path of ours names it), or
    // its path is longer than the system opens. `path` is the system's
    // bytes, `reason` says which; the walk goes on without it (and, for a
    // folder, without what is below it).
    std::function<void(const QByteArray& path, const QString& reason)> skipped;
};

// The reasons `skipped` gives.
inline const QString kNameNotInEncoding = QStringLiteral("the name is not valid in the system's encoding (UTF-8)");
inline const QString kPathTooLong =
    QStringLiteral("the path is longer than the system opens (File name too long); nothing in or below it is read");

// Appends to `folders` (each entry ending with the separator) every folder
// below its entries that the rules take: breadth first by depth, each level
// in name order; without `recurse` only the first level. An entry whose
// folder cannot be listed (access denied, gone) is removed; a folder whose
// name HasUnsafeChars or holds "?" is skipped together with everything below
// it; hidden+system folders (22, 1046) are neither listed nor entered; links
// to folders are not followed.
void CollectSubfolders(QStringList& folders, bool recurse, const ScanHooks& hooks = {});

// The folder list of a walk from `folder`: the folder followed by the
// separator, then every folder below it that the rules take.
QStringList FolderTree(const QString& folder, const ScanHooks& hooks = {});

// Hands `take` the path of every file of the folders of `tree` (a folder
// list as above) that the adders take: the name matches `pattern`, does not
// start with "~", the file can be opened and its attributes are not exactly
// hidden + archive. Paths are folder, separator and name passed through
// NormalizePath, in folder order and name order within a folder. Calls
// hooks.yield once per folder and stops when it answers false.
void ForEachTakenFile(const QStringList& tree, const QString& pattern, const ScanHooks& hooks,
                      const std::function<void(const QString&)>& take);

}  // namespace plinthor
