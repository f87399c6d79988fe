// The few operating-system calls Qt does not wrap, behind plain functions.
// Their POSIX bodies are system_posix.cpp (files), folders_posix.cpp and
// process_posix.cpp; their Win32 bodies the *_windows.cpp twins. A port to
// another system adds its own three.
#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace plinthor::platform {

// True when standard error is a terminal (a progress line can be redrawn).
bool StandardErrorIsTerminal();

// Standard input, output and error that are closed when the program starts
// are opened on the null device: otherwise the next file the program opens
// takes the number, and error lines go into an output file. Returns which
// were closed, as bits: 1 input, 2 output, 4 error.
int OpenClosedStandardStreams();
inline constexpr int kStandardInputWasClosed = 1;

// Interruption by SIGINT, SIGTERM, SIGHUP or SIGPIPE: the temporary files of
// CreateFileBeside that are still open are removed, and then the signal ends
// the process as it would have, so the shell sees the real signal. A signal
// ignored when the program started stays ignored.
void RemoveTemporariesOnInterruption();

// Holds those signals back from the calling thread while it lives; threads
// started meanwhile hold them back for good, so that the signals reach only
// the thread that records temporary files and the handler never runs beside
// a record being changed.
class InterruptionsHeld {
public:
    InterruptionsHeld();
    ~InterruptionsHeld();
    InterruptionsHeld(const InterruptionsHeld&) = delete;
    InterruptionsHeld& operator=(const InterruptionsHeld&) = delete;

private:
    alignas(8) unsigned char saved_[128];  // the thread's signal mask before
};

// The longest path the system opens, in bytes of the system's encoding.
qsizetype LongestPathBytes();

// Which file a path names, links followed: two paths name the same file
// when these are equal, however they are spelled (hard links included).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};
std::optional<FileIdentity> IdentityOf(const QString& path);
inline size_t qHash(const FileIdentity& id, size_t seed = 0) noexcept {
    return static_cast<size_t>(id.inode * 1000003u ^ id.device) ^ seed;
}

// Removes the regular files of `folder` whose names `madeByUs` accepts and
// that were last changed before `before`; nothing else, and never a link.
// With `folderLinkFollowed` false, a folder that is a symbolic link is left
// alone (it may point at the user's own files).
void RemoveOldFilesIn(const QString& folder, bool folderLinkFollowed,
                      const std::function<bool(QByteArrayView name)>& madeByUs, const QDateTime& before);

// Whether `name` is one of CreateFileBeside's temporary names.
bool IsTemporaryName(QByteArrayView name);

// While it lives, what goes to standard error goes nowhere: for a library
// that prints its own raw error lines where the program says what happened
// in its own words.
class StandardErrorSilenced {
public:
    StandardErrorSilenced();
    ~StandardErrorSilenced();
    StandardErrorSilenced(const StandardErrorSilenced&) = delete;
    StandardErrorSilenced& operator=(const StandardErrorSilenced&) = delete;

private:
    int saved_ = -1;
};

// Files written without Qt, for OutputFile (output_file.h). Every call that
// can fail puts the system's words for the cause ("No space left on
// device") in `error`.

// An open file: a descriptor here, a HANDLE on Windows.
using FileHandle = std::intptr_t;
inline constexpr FileHandle kNoFile = -1;

enum class PathKind {
    Nothing,      // nothing there (the folder above may exist or not)
    RegularFile,  // a file that can be replaced by another
    Folder,
    Device,       // a named pipe, a device, a socket: written into, never replaced
    OpenedFile,   // a regular file reached through a link to a file a process holds open
                  // (/dev/stdout, /dev/fd/N): written at its end, never replaced
};

struct PathTarget {
    PathKind kind = PathKind::Nothing;
    QString path;   // the path with its symbolic links followed: where to write
    QString error;  // why the path could not be looked at; empty when it could
    std::optional<FileIdentity> identity;  // the file there, when there is one
};

// What is at `path` once its symbolic links are followed; a link to nothing
// gives the path it points to.
PathTarget LookAtPath(const QString& path);

// Opens an existing file for writing, neither creating nor truncating it.
// `atEnd`: every write goes to the file's end.
FileHandle OpenForWriting(const QString& path, bool atEnd, QString& error);

// Creates a new hidden file in the folder of `target`, named after it, that
// no other file had: readable by the owner only when `ownerOnly`, else with
// the permissions of a new file. Its path goes to `temporaryPath`. Its name
// starts with ".plinthor-" (IsTemporaryName), so what an uncatchable signal
// leaves behind can be told from the user's files; until MoveOver or
// RemoveFile takes it away, an interruption removes it.
FileHandle CreateFileBeside(const QString& target, bool ownerOnly, QString& temporaryPath, QString& error);

// Creates a file without a name in the folder of `target`, with the
// permissions of a new file: a file that nothing can see before
// GiveNameToUnnamed, and that vanishes with the process whatever ends it.
// kNoFile with an empty `error` when the system or the file system has no
// such files (the caller then names a temporary file instead).
FileHandle CreateUnnamedBeside(const QString& target, QString& error);

// Gives the file of CreateUnnamedBeside the name `target`, which must be
// free; `taken` is set when it no longer is (another program made it since).
bool GiveNameToUnnamed(FileHandle file, const QString& target, bool& taken, QString& error);

// Gives the file of CreateUnnamedBeside a temporary name beside `target`,
// as CreateFileBeside would have, for a rename over a file that appeared.
bool GiveTemporaryName(FileHandle file, const QString& target, QString& temporaryPath, QString& error);

// The kind of an open file (RegularFile, Folder or Device).
PathKind KindOfOpenFile(FileHandle file);

// Gives `file` the owner, group and permission bits of the file at `model`,
// as far as the system lets this process.
bool CopyOwnerAndPermissions(const QString& model, FileHandle file, QString& error);

// Writes all of `bytes`, taking interrupted and partial writes in its stride.
bool WriteAll(FileHandle file, QByteArrayView bytes, QString& error);

// Waits until what was written is on the disk.
bool SyncToDisk(FileHandle file, QString& error);

// Closes `file`; a failure here can be the first news of a failed write.
bool CloseFile(FileHandle file, QString& error);

// Gives the file `from` the name `to` in one step, replacing a file of that
// name; both are in the same folder.
bool MoveOver(const QString& from, const QString& to, QString& error);

// Removes the file at `path` (never a folder).
bool RemoveFile(const QString& path);


// A file opened for reading only when it is a regular file, so that reading
// it cannot wait for ever (a named pipe for a writer, a device or a socket
// for input). The kind is checked before the open and again on the open
// file, in case the path was swapped in between; the open itself never
// waits.
struct ReadableFile {
    FileHandle handle = kNoFile;  // open when the file is a regular file
    // What is there (Nothing: no such file); a file that could not be
    // looked at or opened counts as RegularFile, with `error` saying why.
    PathKind kind = PathKind::Nothing;
    qint64 size = 0;
    QString error;  // why it could not be opened, when something is there
};
ReadableFile OpenRegularFileForReading(const QString& path);

// Reads up to `size` bytes into `data`: how many (0 at the end), or -1 with
// the cause in `error`.
qint64 ReadSome(FileHandle file, char* data, qint64 size, QString& error);

// Where the programs above this layer meet the system's differences.

// The arguments after the program name, every character as typed: the
// locale's bytes on POSIX, the wide command line on Windows (argv holds only
// what the ANSI code page can carry there). A leading U+FEFF is kept: it is
// part of the argument. An argument that is not valid in the locale's
// encoding (a file name in Latin-1 on a UTF-8 system) would decode to
// replacement characters and name no file: its bytes go to `undecoded`, so
// it can be reported as what it is.
struct UndecodedArgument {
    qsizetype index = 0;  // among the arguments after the program name
    QByteArray bytes;
};
QStringList CommandLineArguments(int argc, char* argv[], std::vector<UndecodedArgument>& undecoded);

// Messages of the system in the user's language, as a program started by
// the user's desktop gets them.
void UseUsersLocale();

// Standard input and output carry bytes unchanged: no line end rewritten,
// no byte taken for the end of the input.
void UseBinaryStandardStreams();

// How many columns the terminal `stream` writes to has; 0 when it is no
// terminal or does not say.
int TerminalColumns(std::FILE* stream);

// Writes `text` to `stream` (standard error or output) for a person to read.
// A Windows console takes it as UTF-16 text, so every name shows as it is
// whatever the ANSI code page; a file, a pipe or a POSIX terminal gets the
// system's encoding of it (the locale's, or the ANSI code page), as bytes.
void WriteMessage(std::FILE* stream, const QString& text);

// False when a window could not be shown: no display to show it on.
bool DisplayAvailable();

// The folder walk's view of the file system (filelist/folder_scan.h).

// An entry of a folder: its name, and whether it is a folder itself (a
// symbolic link or a junction to one is not).
struct FolderEntry {
    QString name;
    bool folder = false;
};
// An entry whose name the system's encoding cannot carry into a QString
// (bytes that are not valid UTF-8): the system's bytes for it. Never on
// Windows, whose names are UTF-16.
struct UndecodableFolderEntry {
    QByteArray name;
    bool folder = false;
};
enum class FolderListing { Ok, Denied, Missing, Failed };

// The entries of `folder` but "." and "..", in the file system's order;
// those with names that cannot be carried go to `undecodable` when given.
// On a failure part-way through, the entries read so far stay in `out`.
FolderListing ReadFolder(const QString& folder, std::vector<FolderEntry>& out,
                         std::vector<UndecodableFolderEntry>* undecodable = nullptr);

// Whether `path` is a regular file that can be opened for reading now. The
// answer never waits: a named pipe, a device or a console is no such file.
bool RegularFileCanBeOpened(const QString& path);

// The length of `path` as the system's limit on paths counts it: bytes of
// the system's encoding on POSIX, UTF-16 code units on Windows.
qsizetype PathLengthForLimit(const QString& path);

// The file attribute bits of `path` as Windows keeps them (read-only 1,
// hidden 2, system 4, directory 16, archive 32, reparse point 1024); -1 when
// they cannot be read. On POSIX they are made from what the system keeps:
// directory and archive (a regular file) from the file a link leads to,
// hidden for a name starting with ".", read-only when the owner's write bit
// is clear, reparse point for a symbolic link; system never.
int FileAttributes(const QString& path);

}  // namespace plinthor::platform
