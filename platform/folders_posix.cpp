// system.h on POSIX: folders listed, old files removed from a folder, and
// what the folder walk asks of a path (can it be opened, its attributes as
// Windows keeps them).
#include "platform/system.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/paths.h"

namespace plinthor::platform {
namespace {

// The system's bytes for `path`; empty when its encoding cannot carry the
// path (the bytes would name some other file).
QByteArray EncodedPath(const QString& path) {
    QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || QFile::decodeName(bytes) != path) return {};
    return bytes;
}

}  // namespace

void RemoveOldFilesIn(const QString& folder, bool folderLinkFollowed,
                      const std::function<bool(QByteArrayView name)>& madeByUs, const QDateTime& before) {
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (folderLinkFollowed ? 0 : O_NOFOLLOW);
    const int fd = open(QFile::encodeName(folder).constData(), flags);
    if (fd < 0) return;
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return;
    }
    const qint64 cutoff = before.toSecsSinceEpoch();
    while (const dirent* entry = readdir(dir)) {
        if (!madeByUs(QByteArrayView(entry->d_name))) continue;
        struct stat st {};
        // Relative to the folder opened above: a folder swapped for a link
        // meanwhile cannot send the removal elsewhere.
        if (fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime < cutoff) unlinkat(fd, entry->d_name, 0);
    }
    closedir(dir);
}

FolderListing ReadFolder(const QString& folder, std::vector<FolderEntry>& out,
                         std::vector<UndecodableFolderEntry>* undecodable) {
    const QByteArray path = EncodedPath(folder);
    if (path.isEmpty()) return FolderListing::Missing;
    DIR* dir = opendir(path.constData());
    if (!dir) {
        switch (errno) {
        case EACCES:
        case EPERM: return FolderListing::Denied;
        case ENOENT:
        case ENOTDIR: return FolderListing::Missing;
        default: return FolderListing::Failed;
        }
    }
    FolderListing status = FolderListing::Ok;
    for (;;) {
        errno = 0;
        const dirent* e = readdir(dir);
        if (!e) {
            if (errno != 0) status = FolderListing::Failed;
            break;
        }
        const char* raw = e->d_name;
        if (raw[0] == '.' && (raw[1] == '\0' || (raw[1] == '.' && raw[2] == '\0'))) continue;
        QString name = QFile::decodeName(raw);
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = fstatat(dirfd(dir), raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        // Bytes the system's encoding cannot carry decode to replacement
        // characters; such a name cannot be opened again by its path.
        if (QFile::encodeName(name) != raw) {
            if (undecodable) undecodable->push_back({QByteArray(raw), isFolder});
            continue;
        }
        out.push_back({std::move(name), isFolder});
    }
    closedir(dir);
    return status;
}

bool RegularFileCanBeOpened(const QString& path) {
    const QByteArray bytes = EncodedPath(path);
    if (bytes.isEmpty()) return false;
    // Non-blocking, so a named pipe answers at once instead of waiting for a
    // writer.
    const int fd = open(bytes.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st {};
    const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

qsizetype PathLengthForLimit(const QString& path) { return QFile::encodeName(path).size(); }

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
