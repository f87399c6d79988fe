// The Windows body of system.h, through OutputFile and the input side:
// regular files replaced whole beside their target, devices and pipes
// written into and never replaced, anything but a disk file refused as an
// input without touching it, long and non-ASCII paths, the real file
// attributes, and the system's words for a failure. The POSIX twins of
// these cases are in output_file_test.cpp.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <windows.h>

#include <string>
#include <thread>

#include "platform/output_file.h"
#include "platform/system.h"
#include "support/temp_files.h"

namespace plinthor::platform {
namespace {

using plinthor::testing::ReadFileBytes;
using plinthor::testing::WriteFileBytes;

// Every Win32 call here takes backslashes, so the Qt path is turned to native separators before it
// becomes the wide string those calls expect.
std::wstring Wide(const QString& path) { return QDir::toNativeSeparators(path).toStdWString(); }

// Fills `size` bytes with lowercase letters from index arithmetic, so a chunk lost, repeated or
// out of order changes the result. For example, i = 0 gives 'a', i = 1 gives 'h', and i = 26 gives
// (182 + 1) % 26 = 1, which is 'b'.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

// A named pipe of this process with one instance, read on a thread of its
// own until the writer closes it.
class PipeServer {
public:
    PipeServer() {
        // The process id keeps names apart between test processes. The shared counter keeps them
        // apart between servers of this process, so two tests never meet the same pipe.
        path_ = QStringLiteral("\\\\.\\pipe\\plinthor-test-%1-%2").arg(GetCurrentProcessId()).arg(++count_);
        // The pipe is inbound only, so the server reads and the code under test writes. It has one
        // instance and 64 KiB buffers, which is why a 300000-byte write can only finish while the
        // reader drains it.
        pipe_ = CreateNamedPipeW(Wide(path_).c_str(), PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536,
                                 0, nullptr);
    }
    // The reader thread is joined before the handle is closed, so it never reads from a closed
    // handle. A server that never started reading has nothing to join.
    ~PipeServer() {
        if (reader_.joinable()) reader_.join();
        if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    }
    PipeServer(const PipeServer&) = delete;
    PipeServer& operator=(const PipeServer&) = delete;

    bool IsOpen() const { return pipe_ != INVALID_HANDLE_VALUE; }
    const QString& Path() const { return path_; }
    void StartReading() {
        // `received_` is written only by this thread. Callers read it only through Finish, after
        // the join.
        reader_ = std::thread([this] {
            // A writer may come, write and go before this waits for it: what
            // it wrote is still there to read.
            if (!ConnectNamedPipe(pipe_, nullptr) && GetLastError() != ERROR_PIPE_CONNECTED &&
                GetLastError() != ERROR_NO_DATA)
                return;
            // ReadFile fails once the writer closes its end, which ends the loop. A zero-byte read
            // also ends it.
            char chunk[4096];
            DWORD got = 0;
            while (ReadFile(pipe_, chunk, sizeof chunk, &got, nullptr) && got > 0) received_.append(chunk, got);
        });
    }
    // This blocks until the writer has closed the pipe, so the returned bytes are everything that
    // was written.
    QByteArray Finish() {
        if (reader_.joinable()) reader_.join();
        return received_;
    }

private:
    // Shared by every PipeServer in the process and bumped once per construction.
    static inline int count_ = 0;
    QString path_;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    std::thread reader_;
    QByteArray received_;
};

// Each test gets a new temporary folder, removed with the fixture, so Entries sees only what that
// test made.
class SystemWindows : public ::testing::Test {
protected:
    // Native separators, because these paths are compared with and handed to Win32 calls.
    QString Path(const QString& name) const { return QDir::toNativeSeparators(dir_.filePath(name)); }
    QStringList Entries() const {
        // Hidden and system entries are included so temporaries are counted too. Sorting by name
        // makes the comparisons with fixed lists stable.
        return QDir(dir_.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                           QDir::Name);
    }
    QTemporaryDir dir_;
};

TEST_F(SystemWindows, ARegularFileIsReplacedWholeFromATemporaryFileBesideIt) {
    const QString path = Path(u"r.txt"_qs);
    WriteFileBytes(path, "old contents");
    const QByteArray text = Pattern(200000);
    OutputFile file = OutputFile::Open(path);
    ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
    ASSERT_TRUE(file.Write(text));
    // Before Commit the target still holds its old bytes: the new text lives only in the
    // temporary.
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    const QStringList during = Entries();
    // Exactly two entries: the target and one temporary beside it. With name sorting, the
    // temporary's leading '.' puts it first.
    ASSERT_EQ(during.size(), 2) << during.join(u' ').toStdString();
    EXPECT_TRUE(during[0].startsWith(u".plinthor-"_qs) && during[0].endsWith(u".r.txt"_qs)) << during[0].toStdString();
    // A library that writes a file only by its name can open it again.
    QFile again(Path(during[0]));
    // The temporary must not be held exclusively, or a second open by name would fail here.
    EXPECT_TRUE(again.open(QIODevice::ReadWrite)) << again.errorString().toStdString();
    again.close();

    // After Commit the target holds the whole new text and the temporary is gone.
    ASSERT_TRUE(file.Commit()) << file.ErrorDescription().toStdString();
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(Entries(), QStringList{u"r.txt"_qs});

    {
        // Destroyed without Commit: the written bytes are thrown away and the target and folder
        // are as before.
        OutputFile cancelled = OutputFile::Open(path);
        ASSERT_TRUE(cancelled.Write("never"));
    }
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(Entries(), QStringList{u"r.txt"_qs});
}

TEST_F(SystemWindows, ALibraryThatWantsTheTemporaryFileForItselfGetsItOnceReleased) {
    // As the workbook library's zip writer opens it: by name, shared with
    // nobody.
    const QString path = Path(u"book.xlsx"_qs);
    OutputFile named = OutputFile::OpenWithNamedTemporary(path);
    ASSERT_TRUE(named.IsOpen()) << named.ErrorDescription().toStdString();
    const std::wstring temporary = Wide(named.TemporaryPath());
    // Share mode 0 asks for the file with no other handle open on it, and CREATE_ALWAYS truncates
    // it, as a writer starting afresh would.
    const auto openAlone = [&] {
        return CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    };
    HANDLE library = openAlone();
    // While the output still holds its handle, an exclusive open must fail.
    EXPECT_EQ(library, INVALID_HANDLE_VALUE) << "held by the output until released";
    if (library != INVALID_HANDLE_VALUE) CloseHandle(library);
    // After release the output has let go of its handle, so the exclusive open that follows can
    // succeed.
    ASSERT_TRUE(named.ReleaseToWriterByName()) << named.ErrorDescription().toStdString();
    library = openAlone();
    ASSERT_NE(library, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    // Six bytes, the full length of "PK zip", so the Commit below must carry exactly what the
    // library wrote.
    ASSERT_TRUE(WriteFile(library, "PK zip", 6, &written, nullptr));
    CloseHandle(library);
    // Commit moves the library's bytes into place even though the output itself wrote none of
    // them.
    ASSERT_TRUE(named.Commit()) << named.ErrorDescription().toStdString();
    EXPECT_EQ(ReadFileBytes(path), "PK zip");
    EXPECT_EQ(Entries(), QStringList{u"book.xlsx"_qs});
}

TEST_F(SystemWindows, NamesBeyondTheAnsiCodePageAndPathsBeyondMaxPath) {
    // A folder path of more than 300 characters, reached only in the
    // extended form, and names no single-byte code page holds.
    QString folder = QDir::toNativeSeparators(dir_.path());
    // Numbered segments are appended until the folder text passes 300 characters, beyond the
    // classic 260-character MAX_PATH limit, so plain Win32 paths cannot reach it.
    for (int i = 0; folder.size() < 300; ++i) folder += u"\\Ordner-Ωμέγα-日本語-"_qs + QString::number(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    // One short path with non-ASCII letters directly in the folder, and one inside the long
    // folder.
    for (const QString& path : {Path(u"Ωμέγα-日本語.txt"_qs), folder + u"\\Brief-Łódź.txt"_qs}) {
        SCOPED_TRACE(path.toStdString());
        // Round 0 creates the file and round 1 replaces it, so the file's contents end as "round
        // 1".
        for (int round = 0; round < 2; ++round) {  // a new file, then one replaced
            OutputFile file = OutputFile::Open(path);
            ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
            ASSERT_TRUE(file.Write(QByteArray("round ") + char('0' + round)) && file.Commit())
                << file.ErrorDescription().toStdString();
        }
        const ReadableFile input = OpenRegularFileForReading(path);
        ASSERT_NE(input.handle, kNoFile) << input.error.toStdString();
        EXPECT_EQ(input.kind, PathKind::RegularFile);
        // 7 is the length of "round 1".
        EXPECT_EQ(input.size, 7);
        char bytes[16];
        QString error;
        // One read returns all 7 bytes. The next returns 0, which marks the end of the file.
        EXPECT_EQ(ReadSome(input.handle, bytes, sizeof bytes, error), 7);
        EXPECT_EQ(QByteArray(bytes, 7), "round 1");
        EXPECT_EQ(ReadSome(input.handle, bytes, sizeof bytes, error), 0);
        CloseFile(input.handle, error);
        // The replaced file must carry neither the directory nor the hidden bit.
        EXPECT_EQ(FileAttributes(path) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN), 0);
        EXPECT_TRUE(RemoveFile(path));
        EXPECT_EQ(LookAtPath(path).kind, PathKind::Nothing);
    }
}

TEST_F(SystemWindows, DevicesAndPipesAreWrittenIntoAndNeverReplaced) {
    // "NUL" bare and "nul.txt" inside the temporary folder must both be seen as the device.
    for (const QString& device : {u"NUL"_qs, Path(u"nul.txt"_qs)}) {
        EXPECT_EQ(LookAtPath(device).kind, PathKind::Device) << device.toStdString();
        // Both replace modes must write straight into the device rather than into a temporary
        // beside it.
        for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::ReplaceUnsynced}) {
            OutputFile file = OutputFile::Open(device, mode);
            ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
            EXPECT_TRUE(file.Write(Pattern(300000)) && file.Commit()) << file.ErrorDescription().toStdString();
        }
    }
    // Nothing named nul.txt and no temporary may have appeared in the folder.
    EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();

    PipeServer pipe;
    ASSERT_TRUE(pipe.IsOpen());
    // Reading must start before the write: 300000 bytes exceed the pipe's 64 KiB buffer, and the
    // write would otherwise block.
    pipe.StartReading();
    const QByteArray text = Pattern(300000);  // more than the pipe holds
    OutputFile file = OutputFile::Open(pipe.Path());
    ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
    EXPECT_TRUE(file.Write(text) && file.Commit()) << file.ErrorDescription().toStdString();
    EXPECT_EQ(pipe.Finish(), text);
}

TEST_F(SystemWindows, OnlyADiskFileIsOpenedAsAnInput) {
    PipeServer pipe;
    ASSERT_TRUE(pipe.IsOpen());
    const QString file = Path(u"a.rtf"_qs);
    WriteFileBytes(file, "{\\rtf1 x}");
    // Each path paired with the kind OpenRegularFileForReading must report for it.
    const struct {
        QString path;
        PathKind kind;
    } cases[] = {
        {u"NUL"_qs, PathKind::Device},        {u"CON"_qs, PathKind::Device},
        {u"CONIN$"_qs, PathKind::Device},     {Path(u"con.rtf"_qs), PathKind::Device},
        {pipe.Path(), PathKind::Device},      {QDir::toNativeSeparators(dir_.path()), PathKind::Folder},
        {Path(u"missing.rtf"_qs), PathKind::Nothing}, {Path(u"missing\\a.rtf"_qs), PathKind::Nothing},
        {file, PathKind::RegularFile},
    };
    for (const auto& c : cases) {
        const ReadableFile input = OpenRegularFileForReading(c.path);
        // Every kind other than RegularFile is refused without a handle. A missing path or missing
        // parent folder is reported as Nothing, with no error text, rather than as a failure.
        EXPECT_EQ(input.kind, c.kind) << c.path.toStdString();
        EXPECT_EQ(input.handle != kNoFile, c.kind == PathKind::RegularFile) << c.path.toStdString();
        EXPECT_TRUE(input.error.isEmpty()) << c.path.toStdString() << ": " << input.error.toStdString();
        QString ignored;
        // Only the disk file is opened, so only its handle needs closing.
        if (input.handle != kNoFile) CloseFile(input.handle, ignored);
    }
    // Looking at the pipe took none of its connections: a writer still gets
    // the one instance it has.
    pipe.StartReading();
    OutputFile writer = OutputFile::Open(pipe.Path());
    ASSERT_TRUE(writer.IsOpen()) << writer.ErrorDescription().toStdString();
    EXPECT_TRUE(writer.Write("after") && writer.Commit());
    EXPECT_EQ(pipe.Finish(), "after");
}

TEST_F(SystemWindows, FailuresAreToldInTheSystemsWords) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"folder"_qs));
    const struct {
        QString path;
        DWORD code;  // whose words the description must be
    } cases[] = {
        {Path(u"missing\\r.txt"_qs), ERROR_PATH_NOT_FOUND},
        {Path(u"bad<name>.txt"_qs), ERROR_INVALID_NAME},
    };
    for (const auto& c : cases) {
        wchar_t* text = nullptr;
        // The system allocates the message buffer itself, so it is freed with LocalFree.
        // FORMAT_MESSAGE_IGNORE_INSERTS leaves any placeholders in the message unexpanded.
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, c.code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
        // The system's text ends with a line break, which trimming removes.
        QString words = QString::fromWCharArray(text).trimmed();
        LocalFree(text);
        // The description is expected without the system message's final full stop.
        if (words.endsWith(u'.')) words.chop(1);
        // This guards against FormatMessageW having found no text, which would turn the comparison
        // below into a comparison with an empty string.
        ASSERT_FALSE(words.isEmpty());
        OutputFile file = OutputFile::Open(c.path);
        EXPECT_FALSE(file.IsOpen()) << c.path.toStdString();
        EXPECT_EQ(file.ErrorDescription(), words) << c.path.toStdString();
    }
    OutputFile folder = OutputFile::Open(Path(u"folder"_qs));
    // A folder gets the code's own wording instead of a system message.
    EXPECT_EQ(folder.ErrorDescription(), Path(u"folder"_qs) + u" is a folder"_qs);
    // No failed open may leave a temporary behind.
    EXPECT_EQ(Entries(), QStringList{u"folder"_qs});
}

TEST_F(SystemWindows, FileAttributesAreTheRealOnes) {
    const QString file = Path(u"f.rtf"_qs);
    const QString folder = Path(u"sub"_qs);
    WriteFileBytes(file, "x");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u"sub"_qs));
    const struct {
        QString path;
        DWORD set;
        int expected;
    } cases[] = {
        {file, FILE_ATTRIBUTE_ARCHIVE, 32},
        {file, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, 34},
        {file, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE, 39},
        {folder, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, 22},
        {folder, FILE_ATTRIBUTE_NORMAL, 16},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(SetFileAttributesW(Wide(c.path).c_str(), c.set));
        EXPECT_EQ(FileAttributes(c.path), c.expected) << c.path.toStdString() << " " << c.set;
        // A trailing backslash must not change the answer.
        EXPECT_EQ(FileAttributes(c.path + u'\\'), c.expected) << "with a trailing separator";
    }
    // This clears the read-only bit so the temporary folder can be removed.
    SetFileAttributesW(Wide(file).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(FileAttributes(Path(u"missing.rtf"_qs)), -1);
    // Both a missing path and an empty path give -1.
    EXPECT_EQ(FileAttributes(QString()), -1);
}

TEST_F(SystemWindows, OneFileHasOneIdentityHoweverItIsSpelled) {
    const QString file = Path(u"Letter.rtf"_qs);
    WriteFileBytes(file, "x");
    WriteFileBytes(Path(u"other.rtf"_qs), "x");
    const std::optional<FileIdentity> id = IdentityOf(file);
    ASSERT_TRUE(id);
    // The spellings differ in case and in separators, and some pass through "." or "..". The
    // folder "sub" is never created, so that spelling matches only if ".." is collapsed as text.
    for (const QString& spelling : {Path(u"LETTER.RTF"_qs), Path(u"letter.rtf"_qs), QDir::fromNativeSeparators(file),
                                    Path(u"sub\\..\\Letter.rtf"_qs), Path(u".\\Letter.rtf"_qs)})
        EXPECT_EQ(IdentityOf(spelling), id) << spelling.toStdString();
    EXPECT_NE(IdentityOf(Path(u"other.rtf"_qs)), id);
    EXPECT_FALSE(IdentityOf(Path(u"missing.rtf"_qs)));
    // A device has no file identity.
    EXPECT_FALSE(IdentityOf(u"NUL"_qs));
    EXPECT_EQ(LookAtPath(file).identity, id);
}

TEST_F(SystemWindows, OldFilesGoOnlyWhenTheyAreOursOldAndFiles) {
    const QDateTime now = QDateTime::currentDateTime();
    const auto age = [&](const QString& name, int days) {
        const QString path = Path(name);
        // The handle opens for attribute writing only. FILE_FLAG_BACKUP_SEMANTICS is needed to
        // open the folder as well as the files.
        const HANDLE h = CreateFileW(Wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name.toStdString();
        // Milliseconds since the Unix epoch are shifted by a fixed offset and multiplied by 10000,
        // giving the 100-nanosecond ticks a FILETIME counts.
        const qint64 ticks = (now.addDays(-days).toMSecsSinceEpoch() + 11644473600000LL) * 10000;
        // A FILETIME holds the tick count as a low half and a high half of 32 bits each.
        FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
        // The third time argument is the last-write time. The creation and access times are left
        // unchanged.
        EXPECT_TRUE(SetFileTime(h, nullptr, nullptr, &time));
        CloseHandle(h);
    };
    for (const char* name : {".plinthor-abc123.old.txt", ".plinthor-xyz789.new.txt", "old-but-the-users.txt"})
        WriteFileBytes(Path(QString::fromLatin1(name)), "x");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(u".plinthor-fol123.folder"_qs));
    age(u".plinthor-abc123.old.txt"_qs, 2);
    age(u"old-but-the-users.txt"_qs, 2);
    age(u".plinthor-fol123.folder"_qs, 2);
    // Anything written before one day ago is old. Only names the IsTemporaryName predicate accepts
    // may go.
    RemoveOldFilesIn(dir_.path(), false, IsTemporaryName, now.addDays(-1));
    // Only the two-day-old temporary file is gone. The folder survives despite its name and age,
    // the new temporary survives for its age, and the user's file survives for its name.
    EXPECT_EQ(Entries(), (QStringList{u".plinthor-fol123.folder"_qs, u".plinthor-xyz789.new.txt"_qs,
                                      u"old-but-the-users.txt"_qs}));
}

// A folder on a file system too small for the test's text: set by the
// Windows test run (scripts/test-windows.sh mounts one), else skipped.
TEST(SystemWindowsFullDisk, AWriteThatDoesNotFitLeavesTheOldFileAndNothingElse) {
    const QString folder = qEnvironmentVariable("PLINTHOR_TEST_FULL_FOLDER");
    if (folder.isEmpty()) GTEST_SKIP() << "PLINTHOR_TEST_FULL_FOLDER names no small file system";
    const QString old = folder + u"\\old.txt"_qs;
    WriteFileBytes(old, "old contents");
    // Three cases: replacing an existing file, creating a new one, and creating one in the
    // unsynced mode.
    for (const auto& [name, mode] : {std::pair{"old.txt", OutputFile::Mode::Replace},
                                     std::pair{"new.txt", OutputFile::Mode::Replace},
                                     std::pair{"new.txt", OutputFile::Mode::ReplaceUnsynced}}) {
        OutputFile file = OutputFile::Open(folder + u'\\' + QString::fromUtf8(name), mode);
        ASSERT_TRUE(file.IsOpen()) << name << ": " << file.ErrorDescription().toStdString();
        bool written = true;
        // Up to 64 writes of 64 KiB each, which is 4 MiB in all, stopping at the first write that
        // fails.
        for (int i = 0; i < 64 && written; ++i) written = file.Write(Pattern(64 * 1024));
        // Commit is tried only if every write succeeded, so a failure is caught wherever it first
        // shows.
        written = written && file.Commit();
        EXPECT_FALSE(written) << name;
        EXPECT_FALSE(file.ErrorDescription().isEmpty()) << name;
        EXPECT_EQ(ReadFileBytes(old), "old contents") << name;
        // Neither new.txt nor any temporary may remain. Only the old file is left.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{u"old.txt"_qs})
            << name;
    }
    QFile::remove(old);
}

}  // namespace
}  // namespace plinthor::platform
