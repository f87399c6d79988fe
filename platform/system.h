// The few operating-system calls Qt does not wrap, behind plain functions:
// system_posix.cpp holds their POSIX bodies, so a port to another system
// replaces that one file.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>

namespace plinthor::platform {

// True when standard error is a terminal (a progress line can be redrawn).
bool StandardErrorIsTerminal();

// Gives the file at `path` the permissions a newly created file gets (the
// user's umask), for files first written under a private temporary name.
// False when they could not be set.
bool GiveNewFilePermissions(const QString& path);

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
};

// What is at `path` once its symbolic links are followed; a link to nothing
// gives the path it points to.
PathTarget LookAtPath(const QString& path);

// Opens an existing file for writing, neither creating nor truncating it.
// `atEnd`: every write goes to the file's end.
FileHandle OpenForWriting(const QString& path, bool atEnd, QString& error);

// Creates or truncates the file at `path`, with the permissions of a new file.
FileHandle CreateOrTruncate(const QString& path, QString& error);

// Creates a new hidden file in the folder of `target`, named after it, that
// no other file had: readable by the owner only when `ownerOnly`, else with
// the permissions of a new file. Its path goes to `temporaryPath`.
FileHandle CreateFileBeside(const QString& target, bool ownerOnly, QString& temporaryPath, QString& error);

// The kind of an open file (RegularFile, Folder or Device).
PathKind KindOfOpenFile(FileHandle file);

// Gives `file` the permission bits of the file at `model`.
bool CopyPermissions(const QString& model, FileHandle file, QString& error);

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

// The process's standard output.
FileHandle StandardOutput();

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
// what the ANSI code page can carry there).
QStringList CommandLineArguments(int argc, char* argv[]);

// Messages of the system in the user's language, as a program started by
// the user's desktop gets them.
void UseUsersLocale();

// Standard input and output carry bytes unchanged: no line end rewritten,
// no byte taken for the end of the input.
void UseBinaryStandardStreams();

// How many columns the terminal `stream` writes to has; 0 when it is no
// terminal or does not say.
int TerminalColumns(std::FILE* stream);

// False when a window could not be shown: no display to show it on.
bool DisplayAvailable();

// The file attribute bits of `path` as Windows keeps them (read-only 1,
// hidden 2, system 4, directory 16, archive 32, reparse point 1024); -1 when
// they cannot be read. On POSIX they are made from what the system keeps:
// directory and archive (a regular file) from the file a link leads to,
// hidden for a name starting with ".", read-only when the owner's write bit
// is clear, reparse point for a symbolic link; system never.
int FileAttributes(const QString& path);

}  // namespace plinthor::platform
