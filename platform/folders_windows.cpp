// system.h on Windows: folders listed, old files removed from a folder, and
// what the folder walk asks of a path (can it be opened, its attributes).
#include "platform/system.h"

#include <QDir>

#include <windows.h>

#include <string>

#include "platform/win32.h"

namespace plinthor::platform {

using namespace win32;

void RemoveOldFilesIn(const QString& folder, bool folderLinkFollowed,
                      const std::function<bool(QByteArrayView name)>& madeByUs, const QDateTime& before) {
    // The folder is held open while it is read, and its files are named
    // through the path it has (a link followed or not): a folder swapped
    // for a link meanwhile cannot send the removal elsewhere.
    const DWORD flags = FILE_FLAG_BACKUP_SEMANTICS | (folderLinkFollowed ? 0 : FILE_FLAG_OPEN_REPARSE_POINT);
    const HANDLE dir = CreateFileW(SystemPath(folder).c_str(), FILE_LIST_DIRECTORY,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, flags, nullptr);
    if (dir == INVALID_HANDLE_VALUE) return;
    BY_HANDLE_FILE_INFORMATION info{};
    std::wstring held(MAX_PATH, L'\0');
    DWORD length = 0;
    if (GetFileInformationByHandle(dir, &info) && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
        !(info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        length = GetFinalPathNameByHandleW(dir, held.data(), static_cast<DWORD>(held.size()), FILE_NAME_NORMALIZED);
        if (length >= held.size()) {
            held.resize(length + 1);
            length = GetFinalPathNameByHandleW(dir, held.data(), static_cast<DWORD>(held.size()), FILE_NAME_NORMALIZED);
        }
    }
    if (length == 0 || length >= held.size()) {
        CloseHandle(dir);
        return;
    }
    held.resize(length);
    FILETIME cutoff{};
    const qint64 ticks = (before.toMSecsSinceEpoch() + 11644473600000LL) * 10000;  // 100 ns since 1601
    cutoff.dwLowDateTime = static_cast<DWORD>(ticks);
    cutoff.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW((held + L"\\*").c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                           nullptr, 0);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) continue;
            if (!madeByUs(QString::fromWCharArray(found.cFileName).toUtf8())) continue;
            if (CompareFileTime(&found.ftLastWriteTime, &cutoff) >= 0) continue;
            // Opened as what it is, not followed, and removed through this
            // handle: the file looked at is the file removed.
            const HANDLE file = CreateFileW((held + L"\\" + found.cFileName).c_str(), DELETE | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
            if (file == INVALID_HANDLE_VALUE) continue;
            BY_HANDLE_FILE_INFORMATION fileInfo{};
            if (GetFileInformationByHandle(file, &fileInfo) &&
                !(fileInfo.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
                CompareFileTime(&fileInfo.ftLastWriteTime, &cutoff) < 0) {
                FILE_DISPOSITION_INFO remove{TRUE};
                SetFileInformationByHandle(file, FileDispositionInfo, &remove, sizeof remove);
            }
            CloseHandle(file);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    CloseHandle(dir);
}

FolderListing ReadFolder(const QString& folder, std::vector<FolderEntry>& out, std::vector<UndecodableFolderEntry>*) {
    if (folder.isEmpty()) return FolderListing::Missing;
    QString pattern = QDir::toNativeSeparators(folder);
    if (!pattern.endsWith(u'\\')) pattern += u'\\';
    pattern += u'*';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileExW(SystemPath(pattern).c_str(), FindExInfoBasic, &found,
                                           FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        if (code == ERROR_ACCESS_DENIED) return FolderListing::Denied;
        // A drive's root has no "." or "..": an empty one matches nothing.
        if (code == ERROR_FILE_NOT_FOUND) {
            const DWORD attributes = GetFileAttributesW(SystemPath(folder).c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
                return FolderListing::Ok;
            return FolderListing::Missing;
        }
        if (IsMissing(code) || code == ERROR_DIRECTORY) return FolderListing::Missing;
        return FolderListing::Failed;
    }
    FolderListing status = FolderListing::Ok;
    do {
        const wchar_t* name = found.cFileName;
        if (name[0] == L'.' && (name[1] == L'\0' || (name[1] == L'.' && name[2] == L'\0'))) continue;
        // A folder reached through a link or a junction is not walked into,
        // as a symbolic link is not on POSIX; other reparse points (a
        // synchronised cloud folder) are folders like any other.
        const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
                          (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK || found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
        out.push_back({QString::fromWCharArray(name), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !link});
    } while (FindNextFileW(search, &found));
    if (GetLastError() != ERROR_NO_MORE_FILES) status = FolderListing::Failed;
    FindClose(search);
    return status;
}

bool RegularFileCanBeOpened(const QString& path) {
    const ReadableFile file = OpenRegularFileForReading(path);
    if (file.handle == kNoFile) return false;
    CloseHandle(Win(file.handle));
    return true;
}

qsizetype PathLengthForLimit(const QString& path) { return path.size(); }

int FileAttributes(const QString& path) {
    if (path.isEmpty()) return -1;
    // A folder is often named with a separator at its end, which Windows
    // refuses after a file's name; a drive's root keeps its own.
    QString trimmed = QDir::toNativeSeparators(path);
    while (trimmed.size() > 3 && trimmed.endsWith(u'\\')) trimmed.chop(1);
    const DWORD attributes = GetFileAttributesW(SystemPath(trimmed).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return -1;
    constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT;
    return static_cast<int>(attributes & kKept);
}

}  // namespace plinthor::platform
