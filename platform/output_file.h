// OutputFile: the one writer of files every output uses (the window's text
// file, the batch command's --output and --to-text). What it does depends on
// what is at the path, once symbolic links are followed:
// - nothing, or a regular file: the bytes go to a hidden temporary file
//   beside it (for a new file, one without a name where the system has such
//   files), which takes the file's name on Commit(), after it is synced
//   to disk. Until then the old file stays as it was, and a failure, a
//   Cancel() or an interruption of the program (SIGINT, SIGTERM, SIGHUP,
//   SIGPIPE, once RemoveTemporariesOnInterruption() is in force) leaves it
//   so and removes the temporary file. A replaced file is a new file: it
//   keeps the owner and permissions of the old one where the system allows,
//   not its other hard links. A new file gets the permissions of any new
//   file (umask). A link to a regular file stays a link; the file it points
//   to is replaced.
// - a named pipe, a device (/dev/null, a terminal), a socket: written
//   straight into; never replaced, truncated or removed. A named pipe waits
//   in Open() until it has a reader.
// - a file some process holds open, reached through /dev/stdout or
//   /dev/fd/N: written at its end, never replaced.
// - a folder: Open() fails.
// Temporary files are named ".plinthor-XXXXXX.<name>"; those that an
// uncatchable end (SIGKILL, a crash of the system) left behind are removed
// by the first Open() in their folder once they are a day old.
//
// Errors are values: a call that fails returns false, and ErrorDescription()
// gives the cause in the system's words ("No space left on device"). The
// first failure gives the file up at once: its temporary file is removed,
// and every later call fails with the same description.
//
// The POSIX calls live in system_posix.cpp (system.h); OutputDevice lets the
// writers that take a QIODevice write into an OutputFile.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>

#include <optional>

#include "platform/system.h"

namespace plinthor::platform {

class OutputFile {
public:
    enum class Mode {
        // Atomic replacement of a regular file, as described above. The default.
        Replace,
        // The same, without waiting for the disk before the rename: for
        // thousands of small files (--to-text), where a sync per file would
        // cost far more than the writing. A failure or an interruption of the
        // program still leaves the old file; only a crash of the system may
        // leave a file short.
        ReplaceUnsynced,
    };

    // Opens `path` for writing; IsOpen() tells whether that worked. A new
    // file is written, where the system allows, as a file without a name
    // that takes its name on Commit(): nothing of it can be left behind.
    static OutputFile Open(const QString& path, Mode mode = Mode::Replace);
    // The same, always with a named temporary file (TemporaryPath()), for a
    // library that writes a file only by its name.
    static OutputFile OpenWithNamedTemporary(const QString& path);

    OutputFile() = default;  // closed, with no error
    OutputFile(OutputFile&& other) noexcept;
    OutputFile& operator=(OutputFile&& other) noexcept;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Cancels, unless committed.
    ~OutputFile();

    // True from a successful Open() until Commit(), Cancel() or a failure.
    bool IsOpen() const { return handle_ != kNoFile || released_; }
    // Why the last call failed; empty when nothing failed.
    const QString& ErrorDescription() const { return error_; }
    // The temporary file that takes the target's place on Commit(); empty
    // when the target is written straight into. For a library that writes a
    // file only by its name: what it writes there is what Commit() puts in
    // place, after what Write() gave.
    const QString& TemporaryPath() const { return temporary_; }
    // The file written, its links followed.
    const QString& TargetPath() const { return target_; }
    // The file that was at the target when it was opened (none for a new
    // one): the caller can tell whether it is one it must not replace.
    const std::optional<FileIdentity>& TargetIdentity() const { return targetIdentity_; }

    // Writes all of `bytes` or fails. Small pieces are gathered in a buffer
    // of kBufferSize bytes, so they cost no system call each.
    bool Write(QByteArrayView bytes);
    // For a library about to write the temporary file by its name, which may
    // want it for itself alone (on Windows one opens it so): what Write()
    // gave is written out and this file's own handle closed; Commit() opens
    // it again to sync and rename it. No Write() after this.
    bool ReleaseToWriterByName();
    // Writes out what is buffered and completes the file: the temporary file
    // is synced and renamed into place; a file written in place is closed.
    bool Commit();
    // Gives the file up: a temporary file is removed; a pipe or a device is
    // only closed.
    void Cancel();

    static constexpr qsizetype kBufferSize = 64 * 1024;

private:
    // What Commit() and a failure do with the file.
    enum class Kind {
        Temporary,  // replaces `target_` on Commit(); removed on failure
        Unnamed,    // named `target_` on Commit(); gone once closed
        Named,      // an Unnamed file that took its name: removed on failure
        Stream,     // never renamed or removed
    };
    static OutputFile Opened(const QString& path, Mode mode, bool named);
    bool NameUnnamed(QString& error);

    OutputFile(FileHandle handle, Kind kind, QString target, QString temporary, bool synced = true);
    static OutputFile Failed(const QString& description);

    bool Flush();
    // Closes the file and removes what this wrote; `description` says why.
    bool GiveUp(const QString& description);
    void Reset();

    FileHandle handle_ = kNoFile;
    Kind kind_ = Kind::Stream;
    bool synced_ = true;  // a temporary file is synced before its rename
    bool released_ = false;  // ReleaseToWriterByName(): no handle until Commit()
    QString target_;     // the file written, its links followed
    std::optional<FileIdentity> targetIdentity_;
    QString temporary_;  // the temporary file, for Kind::Temporary
    QByteArray buffer_;
    QString error_;
};

// An open, write-only QIODevice over an OutputFile, for the writers that
// take one. A failed write sets errorString() to the file's description.
// It neither commits nor cancels: the OutputFile's owner does.
class OutputDevice : public QIODevice {
public:
    explicit OutputDevice(OutputFile& file);
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    OutputFile& file_;
};

}  // namespace plinthor::platform
