#include "platform/output_file.h"

#include <QMutex>
#include <QSet>

#include <algorithm>
#include <utility>

#include "platform/paths.h"

namespace plinthor::platform {
namespace {

// Temporary files that an uncatchable end left in `folder` are removed once
// per folder and process, when they are a day old: younger ones may belong
// to a run still writing.
void RemoveLeftoversOnce(const QString& target) {
    static QMutex mutex;
    static QSet<QString> cleaned;
    // Windows takes either separator; a drive's root keeps its own ("C:\").
    const qsizetype slash = std::max(target.lastIndexOf(u'/'), target.lastIndexOf(kPathSeparator));
    QString folder = slash < 0 ? QStringLiteral(".") : slash == 0 ? target.left(1) : target.left(slash);
    if (folder.endsWith(u':')) folder += target[slash];
    {
        const QMutexLocker lock(&mutex);
        if (cleaned.contains(folder)) return;
        cleaned.insert(folder);
    }
    RemoveOldFilesIn(folder, true, IsTemporaryName, QDateTime::currentDateTime().addDays(-1));
}

}  // namespace

OutputFile::OutputFile(FileHandle handle, Kind kind, QString target, QString temporary, bool synced)
    : handle_(handle), kind_(kind), synced_(synced), target_(std::move(target)), temporary_(std::move(temporary)) {}

OutputFile OutputFile::Failed(const QString& description) {
    OutputFile file;
    file.error_ = description;
    return file;
}

OutputFile OutputFile::Open(const QString& path, Mode mode) { return Opened(path, mode, false); }

OutputFile OutputFile::OpenWithNamedTemporary(const QString& path) { return Opened(path, Mode::Replace, true); }

OutputFile OutputFile::Opened(const QString& path, Mode mode, bool named) {
    const PathTarget at = LookAtPath(path);
    if (!at.error.isEmpty()) return Failed(at.error);
    QString error;
    PathKind kind = at.kind;
    if (kind == PathKind::Folder) return Failed(QStringLiteral("%1 is a folder").arg(path));
    if (kind == PathKind::Device || kind == PathKind::OpenedFile) {
        const FileHandle handle = OpenForWriting(at.path, kind == PathKind::OpenedFile, error);
        if (handle == kNoFile) return Failed(error);
        if (kind == PathKind::OpenedFile || KindOfOpenFile(handle) != PathKind::RegularFile) {
            OutputFile file(handle, Kind::Stream, at.path, {});
            file.targetIdentity_ = at.identity;
            return file;
        }
        // A regular file took the device's place since it was looked at: it is
        // replaced as one, never written into.
        QString ignored;
        CloseFile(handle, ignored);
        kind = PathKind::RegularFile;
    }
    RemoveLeftoversOnce(at.path);
    const bool replacing = kind == PathKind::RegularFile;
    // A new file needs no name until it is whole: none to see half-written,
    // none to leave behind.
    if (!replacing && !named) {
        const FileHandle handle = CreateUnnamedBeside(at.path, error);
        if (handle != kNoFile) return OutputFile(handle, Kind::Unnamed, at.path, {}, mode == Mode::Replace);
        if (!error.isEmpty()) return Failed(error);
    }
    QString temporary;
    const FileHandle handle = CreateFileBeside(at.path, replacing, temporary, error);
    if (handle == kNoFile) return Failed(error);
    // Some file systems keep no owners or permissions; the text matters more
    // than they do.
    QString ignored;
    if (replacing) CopyOwnerAndPermissions(at.path, handle, ignored);
    OutputFile file(handle, Kind::Temporary, at.path, temporary, mode == Mode::Replace);
    file.targetIdentity_ = at.identity;
    return file;
}

OutputFile::OutputFile(OutputFile&& other) noexcept { *this = std::move(other); }

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        Cancel();
        handle_ = std::exchange(other.handle_, kNoFile);
        kind_ = other.kind_;
        synced_ = other.synced_;
        released_ = std::exchange(other.released_, false);
        target_ = std::move(other.target_);
        targetIdentity_ = std::move(other.targetIdentity_);
        temporary_ = std::move(other.temporary_);
        buffer_ = std::move(other.buffer_);
        error_ = std::move(other.error_);
    }
    return *this;
}

OutputFile::~OutputFile() { Cancel(); }

bool OutputFile::Write(QByteArrayView bytes) {
    if (!IsOpen() || released_) {
        if (error_.isEmpty()) error_ = QStringLiteral("The file is not open");
        return false;
    }
    if (buffer_.size() + bytes.size() <= kBufferSize) {
        buffer_.append(bytes);
        return true;
    }
    if (!Flush()) return false;
    if (bytes.size() < kBufferSize) {
        buffer_.append(bytes);
        return true;
    }
    QString error;
    return WriteAll(handle_, bytes, error) || GiveUp(error);
}

bool OutputFile::Flush() {
    QString error;
    if (!WriteAll(handle_, buffer_, error)) return GiveUp(error);
    buffer_.clear();
    return true;
}

bool OutputFile::ReleaseToWriterByName() {
    if (!IsOpen() || released_ || kind_ != Kind::Temporary) {
        if (error_.isEmpty()) error_ = QStringLiteral("The file has no temporary name to write by");
        return false;
    }
    if (!Flush()) return false;
    QString error;
    if (!CloseFile(handle_, error)) {
        handle_ = kNoFile;  // closed even so
        return GiveUp(error);
    }
    handle_ = kNoFile;
    released_ = true;
    return true;
}

bool OutputFile::Commit() {
    if (!IsOpen()) {
        if (error_.isEmpty()) error_ = QStringLiteral("The file is not open");
        return false;
    }
    QString error;
    if (released_) {
        // What the library wrote, opened again to reach the disk.
        handle_ = OpenForWriting(temporary_, false, error);
        released_ = false;
        if (handle_ == kNoFile) return GiveUp(error);
    }
    if (!Flush()) return false;
    if (kind_ != Kind::Stream && synced_ && !SyncToDisk(handle_, error)) return GiveUp(error);
    // (Named after the sync: a name never stands for what is not on the disk.)
    if (kind_ == Kind::Unnamed && !NameUnnamed(error)) return GiveUp(error);
    if (!CloseFile(handle_, error)) {
        handle_ = kNoFile;  // closed even so
        return GiveUp(error);
    }
    handle_ = kNoFile;
    if (kind_ == Kind::Temporary && !MoveOver(temporary_, target_, error)) return GiveUp(error);
    Reset();
    return true;
}

// The unnamed file takes the target's name. A file that appeared there since
// Open() is replaced as any other: the text gets a temporary name first,
// and becomes Kind::Temporary, which Commit() then renames.
bool OutputFile::NameUnnamed(QString& error) {
    bool taken = false;
    if (GiveNameToUnnamed(handle_, target_, taken, error)) {
        kind_ = Kind::Named;  // nothing more to rename; still a new file to remove should the close fail
        return true;
    }
    if (!taken) return false;
    error.clear();
    if (!GiveTemporaryName(handle_, target_, temporary_, error)) return false;
    kind_ = Kind::Temporary;
    return true;
}

void OutputFile::Cancel() {
    if (IsOpen()) GiveUp({});
}

bool OutputFile::GiveUp(const QString& description) {
    QString ignored;
    if (handle_ != kNoFile) CloseFile(handle_, ignored);
    handle_ = kNoFile;
    if (kind_ == Kind::Temporary) RemoveFile(temporary_);
    if (kind_ == Kind::Named) RemoveFile(target_);
    Reset();
    error_ = description;
    return false;
}

void OutputFile::Reset() {
    handle_ = kNoFile;
    released_ = false;
    kind_ = Kind::Stream;
    temporary_.clear();
    target_.clear();
    targetIdentity_.reset();
    buffer_.clear();
}

OutputDevice::OutputDevice(OutputFile& file) : file_(file) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

qint64 OutputDevice::readData(char*, qint64) { return -1; }

qint64 OutputDevice::writeData(const char* data, qint64 size) {
    if (file_.Write(QByteArrayView(data, size))) return size;
    setErrorString(file_.ErrorDescription());
    return -1;
}

}  // namespace plinthor::platform
