// What the Win32 bodies of system.h share (system_windows.cpp, folders_
// windows.cpp, process_windows.cpp): handles as the API takes them, the
// system's words for an error code, and paths as the API takes them. Only
// the Windows build includes it.
#pragma once

#include <QString>

#include <windows.h>

#include <string>

#include "platform/system.h"

namespace plinthor::platform::win32 {

inline HANDLE Win(FileHandle file) { return reinterpret_cast<HANDLE>(file); }

// The system's words for an error code, without the line end and the full
// stop FormatMessageW adds: the callers put them into sentences of their own.
QString ErrorText(DWORD code);

// The path as the API takes it: native separators, and the extended form
// once it is too long for the plain one. Short paths stay as they are, so
// "NUL", "CON" and relative paths mean what they always meant.
std::wstring SystemPath(const QString& path);

// True for the codes that say there is nothing at a path.
bool IsMissing(DWORD code);

}  // namespace plinthor::platform::win32
