#include "platform/system.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <clocale>
#include <cstdlib>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include "platform/paths.h"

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

}  // namespace

bool StandardErrorIsTerminal() { return isatty(STDERR_FILENO) != 0; }

bool GiveNewFilePermissions(const QString& path) {
    // umask can only be read by setting it; put it back at once.
    const mode_t mask = umask(0);
    umask(mask);
    return chmod(QFile::encodeName(path).constData(), 0666 & ~mask) == 0;
}

PathTarget LookAtPath(const QString& path) {
    if (path.isEmpty()) return {PathKind::Nothing, path, ErrorText(ENOENT)};
    QByteArray current = QFile::encodeName(path);
    for (int links = 0; links <= kMaxLinks; ++links) {
        struct stat st {};
        if (lstat(current.constData(), &st) != 0) {
            const int code = errno;
            return {PathKind::Nothing, QFile::decodeName(current), code == ENOENT ? QString() : ErrorText(code)};
        }
        if (!S_ISLNK(st.st_mode)) return {KindOfMode(st.st_mode), QFile::decodeName(current), {}};
        const QByteArray folder = FolderOf(current);
        if (IsOpenFileLink(folder)) {
            if (stat(current.constData(), &st) != 0) return {PathKind::Nothing, QFile::decodeName(current), ErrorText(errno)};
            const PathKind kind = KindOfMode(st.st_mode);
            return {kind == PathKind::RegularFile ? PathKind::OpenedFile : kind, QFile::decodeName(current), {}};
        }
        QByteArray target(st.st_size > 0 ? st.st_size + 1 : 4096, Qt::Uninitialized);
        const ssize_t length = readlink(current.constData(), target.data(), static_cast<size_t>(target.size()));
        if (length < 0) return {PathKind::Nothing, QFile::decodeName(current), ErrorText(errno)};
        target.truncate(length);
        // A relative link is relative to the folder holding it; the folder's
        // own links are the kernel's to follow, so ".." is left as it is.
        current = target.startsWith('/') ? target : folder + '/' + target;
    }
    return {PathKind::Nothing, path, ErrorText(ELOOP)};
}

FileHandle OpenForWriting(const QString& path, bool atEnd, QString& error) {
    // No O_NONBLOCK: a named pipe waits for its reader, as a shell's ">" does.
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (atEnd ? O_APPEND : 0);
    int fd = -1;
    do fd = open(QFile::encodeName(path).constData(), flags);
    while (fd < 0 && errno == EINTR);
    return Opened(fd, error);
}

FileHandle CreateOrTruncate(const QString& path, QString& error) {
    return Opened(open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666),
                  error);
}

FileHandle CreateFileBeside(const QString& target, bool ownerOnly, QString& temporaryPath, QString& error) {
    const QByteArray path = QFile::encodeName(target);
    const QByteArray folder = FolderOf(path);
    const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray candidate = folder + "/." + name + '.';
        for (int i = 0; i < 6; ++i) candidate += kLetters[QRandomGenerator::global()->bounded(62)];
        const int fd = open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                            ownerOnly ? 0600 : 0666);
        if (fd >= 0) {
            temporaryPath = QFile::decodeName(candidate);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    error = ErrorText(errno);
    return kNoFile;
}

PathKind KindOfOpenFile(FileHandle file) {
    struct stat st {};
    return fstat(Descriptor(file), &st) == 0 ? KindOfMode(st.st_mode) : PathKind::Nothing;
}

bool CopyPermissions(const QString& model, FileHandle file, QString& error) {
    struct stat st {};
    if (stat(QFile::encodeName(model).constData(), &st) == 0 && fchmod(Descriptor(file), st.st_mode & 07777) == 0)
        return true;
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
    if (rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
    error = ErrorText(errno);
    return false;
}

bool RemoveFile(const QString& path) { return unlink(QFile::encodeName(path).constData()) == 0; }

FileHandle StandardOutput() { return STDOUT_FILENO; }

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

QStringList CommandLineArguments(int argc, char* argv[]) {
    QStringList args;
    args.reserve(argc);
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    return args;
}

// strerror speaks the language of the C library's locale.
void UseUsersLocale() { std::setlocale(LC_ALL, ""); }

// POSIX streams carry bytes as they are.
void UseBinaryStandardStreams() {}

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    return ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}

bool DisplayAvailable() {
#if defined(__linux__) || defined(__FreeBSD__)
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

int FileAttributes(const QString& path) {
    if (path.isEmpty()) return -1;
    QString trimmed = path;
    while (trimmed.size() > 1 && (trimmed.endsWith(kPathSeparator) || trimmed.endsWith(u'/')) &&
           !QFileInfo(trimmed).isRoot())
        trimmed.chop(1);
    const QFileInfo info(trimmed);
    if (!info.exists()) return -1;
    enum : int { kReadOnly = 1, kHidden = 2, kDirectory = 16, kArchive = 32, kReparsePoint = 1024 };
    int a = 0;
    if (info.isDir()) a |= kDirectory;
    else if (info.isFile()) a |= kArchive;
    if (info.isHidden()) a |= kHidden;
    if (!info.permission(QFileDevice::WriteOwner)) a |= kReadOnly;
    if (info.isSymLink()) a |= kReparsePoint;
    return a;
}

}  // namespace plinthor::platform
