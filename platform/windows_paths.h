// The forms of Windows paths the Win32 API needs, as plain text rules: the
// Windows build uses them (system_windows.cpp), and every build tests them.
#pragma once

#include <QString>

namespace plinthor::platform {

// Paths at least this long take the extended form: the plain form ends at
// MAX_PATH (260) with room left for a file name in a folder (248).
inline constexpr qsizetype kPlainPathLimit = 248;

// True for a path already in the extended (\\?\) or device (\\.\) namespace.
bool IsExtendedPath(const QString& path);

// The extended form of a full path with native separators: "C:\a" becomes
// "\\?\C:\a", "\\server\share\a" becomes "\\?\UNC\server\share\a"; any
// other path comes back as it is.
QString ExtendedLengthPath(const QString& fullPath);

// The plain form of an extended path: ExtendedLengthPath undone, as a user
// writes the path.
QString PlainPath(const QString& path);

// True when `path` names a device rather than a file: anything in the device
// namespace (\\.\pipe\name, \\.\COM1) and the reserved names CON, PRN, AUX,
// NUL, COM1-COM9, LPT1-LPT9, CONIN$ and CONOUT$, which name their device in
// every folder and with any extension ("C:\out\nul.txt").
bool IsDeviceName(const QString& path);

}  // namespace plinthor::platform
