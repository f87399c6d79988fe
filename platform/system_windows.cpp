// system.h on Windows: the wide-character Win32 API, so any file name works,
// with paths longer than MAX_PATH and network paths (\\server\share\...)
// turned into the extended form (\\?\...) the API takes them in.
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
#include "platform/windows_paths.h"

namespace plinthor::platform {
namespace {

HANDLE Win(FileHandle file) { return reinterpret_cast<HANDLE>(file); }
FileHandle Handle(HANDLE h) { return h == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<FileHandle>(h); }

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

QString LastError() { return ErrorText(GetLastError()); }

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

bool IsMissing(DWORD code) {
    return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND || code == ERROR_INVALID_NAME ||
           code == ERROR_BAD_NETPATH || code == ERROR_BAD_NET_NAME;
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

int OpenClosedStandardStreams() {
    int closed = 0;
    static constexpr struct {
        DWORD which;
        int fd;
        const char* mode;
    } kStreams[] = {{STD_INPUT_HANDLE, 0, "rb"}, {STD_OUTPUT_HANDLE, 1, "wb"}, {STD_ERROR_HANDLE, 2, "w"}};
    for (const auto& stream : kStreams) {
        const HANDLE h = GetStdHandle(stream.which);
        if (_get_osfhandle(stream.fd) >= 0 && h != nullptr && h != INVALID_HANDLE_VALUE) continue;
        std::FILE* file = stream.fd == 0 ? stdin : stream.fd == 1 ? stdout : stderr;
        if (std::freopen("NUL", stream.mode, file)) {
            SetStdHandle(stream.which, reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
            closed |= 1 << stream.fd;
        }
    }
    return closed;
}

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

StandardErrorSilenced::StandardErrorSilenced() {
    std::fflush(stderr);
    const int null = _open("NUL", _O_WRONLY);
    if (null < 0) return;
    saved_ = _dup(2);
    if (saved_ >= 0) _dup2(null, 2);
    _close(null);
}

StandardErrorSilenced::~StandardErrorSilenced() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    _dup2(saved_, 2);
    _close(saved_);
}

bool StandardErrorIsTerminal() {
    // The progress line redraws itself with terminal sequences, which a
    // console takes once asked to.
    const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (h == nullptr || h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) return false;
    return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) || SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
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

// The wide command line carries every character: nothing is undecoded.
QStringList CommandLineArguments(int, char*[], std::vector<UndecodedArgument>&) {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    QStringList args;
    for (int i = 1; words && i < count; ++i) args << QString::fromWCharArray(words[i]);
    LocalFree(words);
    return args;
}

// FormatMessageW already speaks the user's language. The C library's locale
// stays "C": set to the user's, it would class bytes by the ANSI code page,
// and the workbook library, which looks for spaces at the ends of a cell's
// UTF-8 text with isspace(), would take the 0xA0 that ends many a Chinese
// character for a no-break space.
void UseUsersLocale() {}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
}

int TerminalColumns(std::FILE* stream) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (h == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(h, &info)) return 0;
    return info.srWindow.Right - info.srWindow.Left + 1;
}

void WriteMessage(std::FILE* stream, const QString& text) {
    const auto h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (h == INVALID_HANDLE_VALUE || !GetConsoleMode(h, &mode)) {
        // Bytes in the ANSI code page, line ends made CR LF by the C
        // library, as a script reading the messages has always had them.
        const QByteArray bytes = text.toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
        return;
    }
    // What the C library still holds for the console goes first.
    std::fflush(stream);
    QString shown = text;
    shown.replace(u'\n', QStringLiteral("\r\n"));
    const auto* wide = reinterpret_cast<const wchar_t*>(shown.utf16());
    qsizetype done = 0;
    while (done < shown.size()) {
        // In pieces the console takes at once, never between the halves of
        // a surrogate pair.
        qsizetype piece = std::min<qsizetype>(shown.size() - done, 8192);
        if (done + piece < shown.size() && shown[done + piece - 1].isHighSurrogate()) --piece;
        DWORD written = 0;
        if (!WriteConsoleW(h, wide + done, static_cast<DWORD>(piece), &written, nullptr) || written == 0) return;
        done += written;
    }
}

// A Windows session always has its desktop.
bool DisplayAvailable() { return true; }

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
