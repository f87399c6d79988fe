// system.h on POSIX: files written and read, which file a path names, and
// the temporary files an interruption removes. The process's edges are in
// process_posix.cpp, folders in folders_posix.cpp.
#include "platform/system.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>

#include <atomic>
#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "platform/paths.h"
#include "platform/temporary_names.h"

namespace plinthor::platform {
namespace {

// As many links as the kernel follows before it gives up on a loop.
constexpr int kMaxLinks = 40;

QString ErrorText(int code) { return qt_error_string(code); }

int Descriptor(FileHandle file) { return static_cast<int>(file); }

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

FileIdentity IdentityOfStatus(const struct stat& st) {
    return FileIdentity{static_cast<quint64>(st.st_dev), static_cast<quint64>(st.st_ino)};
}

PathKind KindOfMode(mode_t mode) {
    if (S_ISREG(mode)) return PathKind::RegularFile;
    if (S_ISDIR(mode)) return PathKind::Folder;
    return PathKind::Device;
}

// Links on /proc (behind /dev/stdout and /dev/fd/N) name files that some
// process holds open: the kernel reaches the file through the link itself,
// and what readlink gives need not be a path at all ("pipe:[4031]").
bool IsOpenFileLink(const QByteArray& folder) {
#ifdef __linux__
    struct statfs fs {};
    return statfs(folder.constData(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
#else
    (void)folder;
    return false;
#endif
}

FileHandle Opened(int fd, QString& error) {
    if (fd < 0) error = ErrorText(errno);
    return fd;
}

// ------------------------------------------------------------ interruption

constexpr int kInterruptions[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

// The temporary files an interruption removes. Only the signal handler reads
// them, on the thread that changes them (see RecordTemporary), so no lock is
// needed (and none could be taken in a handler). Few are open at once: the
// output, and the workbook's scratch file.
constexpr int kTemporarySlots = 16;
char gTemporaries[kTemporarySlots][PATH_MAX];
volatile sig_atomic_t gTemporaryUsed[kTemporarySlots];

sigset_t InterruptionSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int sig : kInterruptions) sigaddset(&set, sig);
    return set;
}

void OnInterruption(int sig) {
    const int saved = errno;
    for (int i = 0; i < kTemporarySlots; ++i)
        if (gTemporaryUsed[i]) unlink(gTemporaries[i]);
    // The signal's own ending, so the shell sees it: it is held back while
    // this runs and arrives once the handler returns.
    signal(sig, SIG_DFL);
    raise(sig);
    errno = saved;
}

// Only the thread that records and forgets receives the interruptions (the
// converter's threads hold them back), so the handler runs between two of
// its instructions, never beside them: a slot is whole before it counts,
// and the fences keep the compiler to that order.
int RecordTemporary(const QByteArray& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kTemporarySlots; ++i) {
        if (gTemporaryUsed[i]) continue;
        std::memcpy(gTemporaries[i], path.constData(), static_cast<size_t>(path.size()) + 1);
        std::atomic_signal_fence(std::memory_order_seq_cst);
        gTemporaryUsed[i] = 1;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return i;
    }
    // More at once than ever happens: this one is left to the clean-up of old
    // temporary files.
    return -1;
}

void ForgetSlot(int slot) {
    if (slot < 0) return;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    gTemporaryUsed[slot] = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

void ForgetTemporary(const QByteArray& path) {
    for (int i = 0; i < kTemporarySlots; ++i)
        if (gTemporaryUsed[i] && path == gTemporaries[i]) ForgetSlot(i);
}

constexpr const char* kTemporaryPrefix = temporary_names::kPrefix;
constexpr int kTemporaryPrefixLength = sizeof temporary_names::kPrefix - 1;
constexpr int kTemporaryLetters = temporary_names::kLetterCount;
constexpr const char* kLetters = temporary_names::kLetters;

// The target's name, cut at a character's start so that the temporary name
// stays within the longest name a folder takes.
QByteArray NameWithin(QByteArray name, qsizetype room) {
    if (name.size() <= room) return name;
    qsizetype end = room;
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    name.truncate(end);
    return name;
}

}  // namespace

void RemoveTemporariesOnInterruption() {
    for (const int sig : kInterruptions) {
        struct sigaction current {};
        if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) continue;
        struct sigaction action {};
        action.sa_handler = OnInterruption;
        sigemptyset(&action.sa_mask);
        for (const int other : kInterruptions) sigaddset(&action.sa_mask, other);
        sigaction(sig, &action, nullptr);
    }
}

static_assert(sizeof(sigset_t) <= 128);

InterruptionsHeld::InterruptionsHeld() {
    const sigset_t set = InterruptionSet();
    pthread_sigmask(SIG_BLOCK, &set, reinterpret_cast<sigset_t*>(saved_));
}

InterruptionsHeld::~InterruptionsHeld() { pthread_sigmask(SIG_SETMASK, reinterpret_cast<sigset_t*>(saved_), nullptr); }

qsizetype LongestPathBytes() { return PATH_MAX - 1; }  // less the closing NUL

std::optional<FileIdentity> IdentityOf(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || stat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
    return IdentityOfStatus(st);
}

PathTarget LookAtPath(const QString& path) {
    if (path.isEmpty()) return {PathKind::Nothing, path, ErrorText(ENOENT), std::nullopt};
    QByteArray current = QFile::encodeName(path);
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (lstat(current.constData(), &st) != 0) {
            const int code = errno;
            return {PathKind::Nothing, QFile::decodeName(current), code == ENOENT ? QString() : ErrorText(code),
                    std::nullopt};
        }
        if (!S_ISLNK(st.st_mode)) return {KindOfMode(st.st_mode), QFile::decodeName(current), {}, IdentityOfStatus(st)};
        const QByteArray folder = FolderOf(current);
        if (IsOpenFileLink(folder)) {
            if (stat(current.constData(), &st) != 0)
                return {PathKind::Nothing, QFile::decodeName(current), ErrorText(errno), std::nullopt};
            const PathKind kind = KindOfMode(st.st_mode);
            return {kind == PathKind::RegularFile ? PathKind::OpenedFile : kind, QFile::decodeName(current), {},
                    IdentityOfStatus(st)};
        }
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, Qt::Uninitialized);
        const ssize_t length = readlink(current.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0) return {PathKind::Nothing, QFile::decodeName(current), ErrorText(errno), std::nullopt};
        target.truncate(length);
        // A relative link is relative to the folder holding it; the folder's
        // own links are the kernel's to follow, so ".." is left as it is.
        current = target.startsWith('/') ? target : folder + '/' + target;
    }
    return {PathKind::Nothing, path, ErrorText(ELOOP), std::nullopt};
}

FileHandle OpenForWriting(const QString& path, bool atEnd, QString& error) {
    // No O_NONBLOCK: a named pipe waits for its reader, as a shell's ">" does.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (atEnd ? O_APPEND : 0);
    int fd = -1;
    do fd = open(QFile::encodeName(path).constData(), flags);
    while (fd < 0 && errno == EINTR);
    return Opened(fd, error);
}

namespace {

// Tries fresh temporary names beside target until `make` takes one: each is
// recorded before it is made, so that no interruption comes between the file
// and its record, and a name that was taken is forgotten at once. `make`
// leaves errno set when it fails; only EEXIST tries another name.
template <typename Make>
bool MakeTemporaryBeside(const QString& target, QString& temporaryPath, QString& error, const Make& make) {
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = FolderOf(path);
    const qsizetype room = NAME_MAX - kTemporaryPrefixLength - kTemporaryLetters - 1;
    const QByteArray name = NameWithin(path.mid(path.lastIndexOf('/') + 1), room);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = folder + '/' + kTemporaryPrefix;
        for (int i = 0; i < kTemporaryLetters; ++i) candidate += kLetters[QRandomGenerator::global()->bounded(62)];
        candidate += '.' + name;
        const int slot = RecordTemporary(candidate);
        if (make(candidate)) {
            temporaryPath = QFile::decodeName(candidate);
            return true;
        }
        const int cause = errno;
        ForgetSlot(slot);
        errno = cause;
        if (errno != EEXIST) break;
    }
    error = ErrorText(errno);
    return false;
}

}  // namespace

FileHandle CreateFileBeside(const QString& target, bool ownerOnly, QString& temporaryPath, QString& error) {
    int fd = -1;
    const auto create = [&](const QByteArray& candidate) {
        fd = open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, ownerOnly ? 0600 : 0666);
        return fd >= 0;
    };
    return MakeTemporaryBeside(target, temporaryPath, error, create) ? fd : kNoFile;
}

FileHandle CreateUnnamedBeside(const QString& target, QString& error) {
#ifdef O_TMPFILE
    // Its name comes from /proc/self/fd: without /proc there is no naming it.
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    if (!procMounted) return kNoFile;
    const QByteArray folder = FolderOf(QFile::encodeName(target));
    const int fd = open(folder.constData(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    // No such files here (an older kernel answers EISDIR, some file systems
    // EOPNOTSUPP): a named temporary file does the same.
    if (errno != EISDIR && errno != EOPNOTSUPP && errno != EINVAL) error = ErrorText(errno);
    return kNoFile;
#else
    (void)target;
    (void)error;
    return kNoFile;
#endif
}

namespace {

bool LinkOpenFile(FileHandle file, const QByteArray& name) {
    // The file itself, for a process that may (root); anyone else names it
    // through /proc, which costs a path walk more. Which one works is learnt
    // once.
    static std::atomic<bool> emptyPathAllowed{true};
    if (emptyPathAllowed) {
        if (linkat(Descriptor(file), "", AT_FDCWD, name.constData(), AT_EMPTY_PATH) == 0) return true;
        if (errno != ENOENT && errno != EPERM) return false;
        emptyPathAllowed = false;
    }
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(Descriptor(file));
    return linkat(AT_FDCWD, self.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

bool GiveNameToUnnamed(FileHandle file, const QString& target, bool& taken, QString& error) {
    taken = false;
    if (LinkOpenFile(file, QFile::encodeName(target))) return true;
    taken = errno == EEXIST;
    error = ErrorText(errno);
    return false;
}

bool GiveTemporaryName(FileHandle file, const QString& target, QString& temporaryPath, QString& error) {
    return MakeTemporaryBeside(target, temporaryPath, error,
                               [file](const QByteArray& candidate) { return LinkOpenFile(file, candidate); });
}

PathKind KindOfOpenFile(FileHandle file) {
    struct stat st {};
    return fstat(Descriptor(file), &st) == 0 ? KindOfMode(st.st_mode) : PathKind::Nothing;
}

bool CopyOwnerAndPermissions(const QString& model, FileHandle file, QString& error) {
    struct stat st {};
    if (stat(QFile::encodeName(model).constData(), &st) != 0) {
        error = ErrorText(errno);
        return false;
    }
    // Owner first: a change of owner clears the set-user-ID bits that fchmod
    // then gives back. Only root may give a file away; anyone may keep a
    // group they belong to. What is not allowed leaves the new file as
    // anyone's new file, which is no reason to fail.
    if (fchown(Descriptor(file), st.st_uid, st.st_gid) != 0) (void)fchown(Descriptor(file), static_cast<uid_t>(-1), st.st_gid);
    if (fchmod(Descriptor(file), st.st_mode & 07777) == 0) return true;
    error = ErrorText(errno);
    return false;
}

bool WriteAll(FileHandle file, QByteArrayView bytes, QString& error) {
    const char* data = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = write(Descriptor(file), data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) continue;
            error = ErrorText(errno);
            return false;
        }
        if (written == 0) {  // no error and no progress: trying again would never end
            error = QStringLiteral("The file took no more bytes");
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool SyncToDisk(FileHandle file, QString& error) {
    int result = 0;
    do result = fsync(Descriptor(file));
    while (result != 0 && errno == EINTR);
    if (result != 0) error = ErrorText(errno);
    return result == 0;
}

bool CloseFile(FileHandle file, QString& error) {
    // Linux frees the descriptor even when close is interrupted: never retried.
    if (close(Descriptor(file)) == 0 || errno == EINTR) return true;
    error = ErrorText(errno);
    return false;
}

bool MoveOver(const QString& from, const QString& to, QString& error) {
    // Renamed, then forgotten: an interruption between the two finds no
    // file under the temporary name.
    const QByteArray source = QFile::encodeName(from);
    if (rename(source.constData(), QFile::encodeName(to).constData()) == 0) {
        ForgetTemporary(source);
        return true;
    }
    error = ErrorText(errno);
    return false;
}

bool RemoveFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const bool removed = unlink(name.constData()) == 0;
    ForgetTemporary(name);
    return removed;
}

ReadableFile OpenRegularFileForReading(const QString& path) {
    ReadableFile file;
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    // A path that names nothing is Nothing; any other failure is a regular
    // file (as far as is known) that cannot be opened, with the cause.
    const auto failed = [&file](int error) {
        if (error == ENOENT || error == ENOTDIR) {
            file.kind = PathKind::Nothing;
        } else {
            file.kind = PathKind::RegularFile;
            file.error = ErrorText(error);
        }
        return file;
    };
    if (stat(name.constData(), &st) != 0) return failed(errno);
    file.kind = KindOfMode(st.st_mode);
    if (file.kind != PathKind::RegularFile) return file;
    // O_NONBLOCK: were the path swapped for a named pipe, the open would
    // otherwise wait for a writer.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(errno);
    if (fstat(fd, &st) != 0) {
        const int error = errno;
        close(fd);
        return failed(error);
    }
    file.kind = KindOfMode(st.st_mode);
    if (file.kind != PathKind::RegularFile) {
        close(fd);
        return file;
    }
    file.handle = fd;
    file.size = st.st_size;
    return file;
}

qint64 ReadSome(FileHandle file, char* data, qint64 size, QString& error) {
    while (true) {
        const ssize_t got = read(Descriptor(file), data, static_cast<std::size_t>(size));
        if (got >= 0) return got;
        if (errno != EINTR) {
            error = ErrorText(errno);
            return -1;
        }
    }
}

}  // namespace plinthor::platform
