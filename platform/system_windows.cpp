// system.h on Windows: the wide-character Win32 API, so any file name works,
// with paths longer than MAX_PATH and network paths (\\server\share\...)
// turned into the extended form (\\?\...) the API takes them in. Here: files
// written and read, which file a path names, and the temporary files an
// interruption removes; the process's edges are in process_windows.cpp,
// folders in folders_windows.cpp.
#include "platform/system.h"

#include <QDir>

#include <windows.h>

#include <aclapi.h>
#include <fcntl.h>
#include <io.h>
#include <sddl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/temporary_names.h"
#include "platform/win32.h"
#include "platform/windows_paths.h"

namespace plinthor::platform {

namespace win32 {

// The system's words for an error code, without the line end and the full
// stop FormatMessageW adds: the callers put them into sentences of their own.
QString ErrorText(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString words = length ? QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed() : QString();
    LocalFree(text);
    if (words.endsWith(u'.')) words.chop(1);
    return words.isEmpty() ? QStringLiteral("Error %1").arg(code) : words;
}

// The path as the API takes it: native separators, and the extended form
// once it is too long for the plain one. Short paths stay as they are, so
// "NUL", "CON" and relative paths mean what they always meant.
std::wstring SystemPath(const QString& path) {
    QString native = QDir::toNativeSeparators(path);
    if (native.size() >= kPlainPathLimit && !IsExtendedPath(native)) {
        const std::wstring relative = native.toStdWString();
        const DWORD need = GetFullPathNameW(relative.c_str(), 0, nullptr, nullptr);
        if (need > 0) {
            std::wstring full(need, L'\0');
            const DWORD got = GetFullPathNameW(relative.c_str(), need, full.data(), nullptr);
            if (got > 0 && got < need) {
                full.resize(got);
                native = QString::fromStdWString(full);
            }
        }
        native = ExtendedLengthPath(native);
    }
    return native.toStdWString();
}

bool IsMissing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
}

}  // namespace win32

namespace {

using namespace win32;

FileHandle Handle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h); }

QString LastError() { return ErrorText(GetLastError()); }

// The path a user reads: the extended prefix taken off again.
QString UserPath(const std::wstring& path) { return PlainPath(QString::fromStdWString(path)); }

FileIdentity IdentityOfInformation(const BY_HANDLE_FILE_INFORMATION& info) {
    return FileIdentity{info.dwVolumeSerialNumber,
                        (static_cast<quint64>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// The identity of the file or folder at `path`, opened without access to
// its contents.
std::optional<FileIdentity> IdentityOfPath(const std::wstring& path) {
    const HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    if (!known) return std::nullopt;
    return IdentityOfInformation(info);
}

// The kind of an open handle: a disk file or folder, or anything else (a
// pipe, the console, NUL, a serial port) as a device.
PathKind KindOfHandle(HANDLE h) {
    const DWORD type = GetFileType(h);
    if (type == FILE_TYPE_UNKNOWN && GetLastError() != NO_ERROR) return PathKind::Nothing;
    if (type != FILE_TYPE_DISK) return PathKind::Device;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info)) return PathKind::RegularFile;
    return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The file a link leads to, opened without access to its contents: its final
// path, and what it is.
PathTarget FollowLink(const std::wstring& link, const QString& path) {
    HANDLE h = CreateFileW(link.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // A link to nothing: the link itself is replaced by the file.
        return {PathKind::Nothing, path, IsMissing(code) ? QString() : ErrorText(code), std::nullopt};
    }
    std::wstring final(MAX_PATH, L'\0');
    DWORD length = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    if (length >= final.size()) {
        final.resize(length + 1);
        length = GetFinalPathNameByHandleW(h, final.data(), static_cast<DWORD>(final.size()), FILE_NAME_NORMALIZED);
    }
    const PathKind kind = KindOfHandle(h);
    BY_HANDLE_FILE_INFORMATION info{};
    std::optional<FileIdentity> identity;
    if (kind != PathKind::Device && GetFileInformationByHandle(h, &info)) identity = IdentityOfInformation(info);
    CloseHandle(h);
    if (length == 0 || length >= final.size()) return {kind, path, {}, identity};
    final.resize(length);
    return {kind, UserPath(final), {}, identity};
}

// A name for a temporary file beside `target` (temporary_names.h) that no
// other file has.
QString CandidateBeside(const QString& target) {
    using namespace temporary_names;
    const QString native = QDir::toNativeSeparators(target);
    const qsizetype slash = native.lastIndexOf(u'\\');
    const QString folder = slash < 0 ? QString() : native.left(slash + 1);
    QString name = native.mid(slash + 1);
    // Within the longest name a folder takes (255), cut at a character's start.
    const qsizetype room = 255 - (sizeof kPrefix - 1) - kLetterCount - 1;
    if (name.size() > room) name.truncate(name[room].isLowSurrogate() ? room - 1 : room);
    QString candidate = folder + QLatin1String(kPrefix);
    thread_local unsigned long long seed = [] {
        LARGE_INTEGER counter{};
        QueryPerformanceCounter(&counter);
        return static_cast<unsigned long long>(counter.QuadPart) ^ (static_cast<unsigned long long>(GetCurrentProcessId()) << 32) ^
               GetCurrentThreadId();
    }();
    for (int i = 0; i < kLetterCount; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        candidate += QChar(kLetters[(seed >> 33) % (sizeof kLetters - 1)]);
    }
    return candidate + u'.' + name;
}

// ------------------------------------------------------------ interruption

// The temporary files an interruption removes. The console's control handler
// runs on a thread of its own, so a lock keeps the list whole; the files are
// opened with FILE_SHARE_DELETE, so removing them works while they are open.
std::mutex gTemporariesLock;
std::vector<std::wstring>& Temporaries() {
    static std::vector<std::wstring> temporaries;
    return temporaries;
}

void RecordTemporary(const std::wstring& path) {
    const std::lock_guard lock(gTemporariesLock);
    Temporaries().push_back(path);
}

void ForgetTemporary(const std::wstring& path) {
    const std::lock_guard lock(gTemporariesLock);
    std::vector<std::wstring>& list = Temporaries();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (*it == path) {
            list.erase(it);
            return;
        }
    }
}

// Ctrl+C, Ctrl+Break, the console window closed, the user logging off, the
// system shutting down: the temporary files go, and the process ends as it
// would have: for Ctrl+C and Ctrl+Break with the status Windows' own handler
// gives (Wine's gives 0), otherwise by the system once this returns.
BOOL WINAPI OnInterruption(DWORD event) {
    {
        const std::lock_guard lock(gTemporariesLock);
        for (const std::wstring& path : Temporaries()) DeleteFileW(path.c_str());
        Temporaries().clear();
    }
    if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ExitProcess(STATUS_CONTROL_C_EXIT);
    return FALSE;
}

// A security descriptor that lets only the current user at the file, for a
// file whose text must not be seen before it takes the place of one that
// only some may read; its own permissions come from that file afterwards.
struct OwnerOnly {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    OwnerOnly() {
        HANDLE token = nullptr;
        if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
        DWORD size = 0;
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        auto buffer = std::make_unique<unsigned char[]>(size ? size : 1);
        wchar_t* sid = nullptr;
        if (size && GetTokenInformation(token, TokenUser, buffer.get(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.get())->User.Sid, &sid)) {
            const std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid) + L")";
            ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr);
            LocalFree(sid);
        }
        CloseHandle(token);
    }
    ~OwnerOnly() { LocalFree(descriptor); }
    OwnerOnly(const OwnerOnly&) = delete;
    OwnerOnly& operator=(const OwnerOnly&) = delete;
};

}  // namespace

void RemoveTemporariesOnInterruption() { SetConsoleCtrlHandler(OnInterruption, TRUE); }

// No signals here: the control handler runs on a thread of its own and
// takes the list's lock, so no thread needs to hold it back.
InterruptionsHeld::InterruptionsHeld() : saved_{} {}
InterruptionsHeld::~InterruptionsHeld() = default;

// The extended form takes 32,767 UTF-16 units; the ANSI code pages use at
// most two bytes for each.
qsizetype LongestPathBytes() { return 2 * 32767; }

std::optional<FileIdentity> IdentityOf(const QString& path) {
    if (path.isEmpty() || IsDeviceName(path)) return std::nullopt;
    return IdentityOfPath(SystemPath(path));
}

PathTarget LookAtPath(const QString& path) {
    if (path.isEmpty()) return {PathKind::Nothing, path, ErrorText(ERROR_PATH_NOT_FOUND), std::nullopt};
    // NUL, CON, COM1, \\.\pipe\name: devices, looked at by name only, as
    // opening a pipe would take one of its connections.
    if (IsDeviceName(path)) return {PathKind::Device, path, {}, std::nullopt};
    const std::wstring name = SystemPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) {
        const DWORD code = GetLastError();
        return {PathKind::Nothing, path, IsMissing(code) ? QString() : ErrorText(code), std::nullopt};
    }
    if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) return FollowLink(name, path);
    return {(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Folder : PathKind::RegularFile, path, {},
            IdentityOfPath(name)};
}

FileHandle OpenForWriting(const QString& path, bool atEnd, QString& error) {
    const HANDLE h = CreateFileW(SystemPath(path).c_str(), atEnd ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) error = LastError();
    return Handle(h);
}

FileHandle CreateFileBeside(const QString& target, bool ownerOnly, QString& temporaryPath, QString& error) {
    OwnerOnly owner;
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    if (ownerOnly) {
        if (!owner.descriptor) {
            error = LastError();
            return kNoFile;
        }
        security.lpSecurityDescriptor = owner.descriptor;
    }
    DWORD code = ERROR_FILE_EXISTS;
    for (int attempt = 0; attempt < 100 && (code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS); ++attempt) {
        const QString candidate = CandidateBeside(target);
        const std::wstring path = SystemPath(candidate);
        // Recorded before it is made, so that no interruption comes between
        // the file and its record; a name that was taken is forgotten at once.
        RecordTemporary(path);
        // Shared for writing and removing, and opened without the right to
        // remove it, which every other opener would have to share: a
        // library that writes a file only by its name (the workbook's)
        // opens it again, and an interruption removes it while it is open.
        // Not hidden: a hidden file refuses such a reopening, and the name
        // says what it is.
        const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE | WRITE_DAC | WRITE_OWNER,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security, CREATE_NEW,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            temporaryPath = candidate;
            return Handle(h);
        }
        code = GetLastError();
        ForgetTemporary(path);
    }
    error = ErrorText(code);
    return kNoFile;
}

// Windows has no file without a name: OutputFile names a temporary file
// instead, which an interruption removes and a later run clears away.
FileHandle CreateUnnamedBeside(const QString&, QString&) { return kNoFile; }

bool GiveNameToUnnamed(FileHandle, const QString&, bool& taken, QString& error) {
    taken = false;
    error = ErrorText(ERROR_NOT_SUPPORTED);
    return false;
}

bool GiveTemporaryName(FileHandle, const QString&, QString&, QString& error) {
    error = ErrorText(ERROR_NOT_SUPPORTED);
    return false;
}

PathKind KindOfOpenFile(FileHandle file) { return KindOfHandle(Win(file)); }

bool CopyOwnerAndPermissions(const QString& model, FileHandle file, QString& error) {
    PSID owner = nullptr;
    PSID group = nullptr;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const std::wstring name = SystemPath(model);
    DWORD code = GetNamedSecurityInfoW(name.c_str(), SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION |
                                           DACL_SECURITY_INFORMATION,
                                       &owner, &group, &dacl, nullptr, &descriptor);
    if (code == ERROR_SUCCESS) {
        // Only an administrator may give a file away: the owner stays this
        // user's otherwise, which is no reason to fail.
        SetSecurityInfo(Win(file), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION, owner,
                        group, nullptr, nullptr);
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        const SECURITY_INFORMATION inherit =
            (control & SE_DACL_PROTECTED) ? PROTECTED_DACL_SECURITY_INFORMATION : UNPROTECTED_DACL_SECURITY_INFORMATION;
        code = SetSecurityInfo(Win(file), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION | inherit, nullptr, nullptr, dacl,
                               nullptr);
        LocalFree(descriptor);
    }
    if (code == ERROR_SUCCESS) return true;
    error = ErrorText(code);
    return false;
}

bool WriteAll(FileHandle file, QByteArrayView bytes, QString& error) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const DWORD piece = static_cast<DWORD>(std::min<qsizetype>(left, 1 << 30));
        DWORD written = 0;
        if (!WriteFile(Win(file), data, piece, &written, nullptr)) {
            error = LastError();
            return false;
        }
        if (written == 0) {
            error = QStringLiteral("The file took no more bytes");
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool SyncToDisk(FileHandle file, QString& error) {
    if (FlushFileBuffers(Win(file))) return true;
    error = LastError();
    return false;
}

bool CloseFile(FileHandle file, QString& error) {
    if (CloseHandle(Win(file))) return true;
    error = LastError();
    return false;
}

bool MoveOver(const QString& from, const QString& to, QString& error) {
    const std::wstring source = SystemPath(from);
    // Write-through: the new name is on the disk when this returns, as the
    // text already is.
    // Renamed, then forgotten: an interruption between the two finds no
    // file under the temporary name.
    if (MoveFileExW(source.c_str(), SystemPath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ForgetTemporary(source);
        return true;
    }
    error = LastError();
    return false;
}

bool RemoveFile(const QString& path) {
    const std::wstring name = SystemPath(path);
    const bool removed = DeleteFileW(name.c_str()) != 0;
    ForgetTemporary(name);
    return removed;
}

ReadableFile OpenRegularFileForReading(const QString& path) {
    ReadableFile file;
    const auto failed = [&file](DWORD code) {
        if (IsMissing(code)) {
            file.kind = PathKind::Nothing;
        } else {
            file.kind = PathKind::RegularFile;
            file.error = ErrorText(code);
        }
        return file;
    };
    if (path.isEmpty()) return failed(ERROR_FILE_NOT_FOUND);
    if (IsDeviceName(path)) {
        file.kind = PathKind::Device;
        return file;
    }
    const std::wstring name = SystemPath(path);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(name.c_str(), GetFileExInfoStandard, &data)) return failed(GetLastError());
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        file.kind = PathKind::Folder;
        return file;
    }
    const HANDLE h = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return failed(GetLastError());
    // Checked again on the open file, in case the path was swapped for
    // something else in between.
    file.kind = KindOfHandle(h);
    LARGE_INTEGER size{};
    if (file.kind != PathKind::RegularFile || !GetFileSizeEx(h, &size)) {
        const DWORD code = GetLastError();
        CloseHandle(h);
        if (file.kind == PathKind::RegularFile) return failed(code);
        return file;
    }
    file.handle = Handle(h);
    file.size = size.QuadPart;
    return file;
}

qint64 ReadSome(FileHandle file, char* data, qint64 size, QString& error) {
    DWORD got = 0;
    const DWORD want = static_cast<DWORD>(std::min<qint64>(size, 1 << 30));
    if (ReadFile(Win(file), data, want, &got, nullptr)) return got;
    const DWORD code = GetLastError();
    if (code == ERROR_BROKEN_PIPE || code == ERROR_HANDLE_EOF) return 0;
    error = ErrorText(code);
    return -1;
}

}  // namespace plinthor::platform
