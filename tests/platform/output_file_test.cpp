// OutputFile: what happens to what is at the path (replaced whole, written
// into, followed, refused), and that a write that fails leaves nothing
// incomplete behind and the old file as it was.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "platform/output_file.h"
#include "support/pipe_reader.h"
#include "support/temp_files.h"

namespace plinthor::platform {
namespace {

using plinthor::testing::ReadFileBytes;
using plinthor::testing::WriteFileBytes;

// Turns a path into the local byte form that the POSIX calls below take.
QByteArray Local(const QString& path) { return QFile::encodeName(path); }

// lstat describes a link itself rather than what it points to; on failure the test fails and the
// zeroed struct comes back.
struct stat LinkStatus(const QString& path) {
    struct stat st {};
    EXPECT_EQ(lstat(Local(path).constData(), &st), 0) << path.toStdString();
    return st;
}

// Bytes no two offsets of which look alike for long, so a piece written
// twice or lost shows.
QByteArray Pattern(qsizetype size) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Each run of 26 bytes is shifted by one letter through i / 26: offset 0 is 'a', 1 is 'h', and
    // 26 is (182 + 1) % 26 = 1, 'b', so a piece that lands at the wrong offset shows a difference.
    for (qsizetype i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return bytes;
}

// Writes `bytes` in pieces of `piece` bytes; false at the first failure.
bool WriteInPieces(OutputFile& file, const QByteArray& bytes, qsizetype piece) {
    // The last piece is whatever is left: 10 bytes in pieces of 4 go as 4, 4 and 2.
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        if (!file.Write(QByteArrayView(bytes).sliced(at, std::min(piece, bytes.size() - at)))) return false;
    return true;
}

mode_t NewFileMode() {
    // umask can be read only by setting it, so it is set to 0 and put back at once; with a mask of
    // 022 a new file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// Each test works in a fresh temporary folder, and Path and Entries are relative to it.
class OutputFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Hidden and system entries are listed so that dot-named temporaries, pipes and devices show,
    // sorted by name.
    QStringList Entries(const QString& sub = {}) const {
        return QDir(dir_.filePath(sub)).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                                                  QDir::Name);
    }
    QTemporaryDir dir_;
};

TEST_F(OutputFileTest, PiecesOfAnySizeArriveWholeAndInOrder) {
    // Three buffers and 123 bytes, so the last buffer is partial; the piece sizes straddle the
    // buffer size, from single bytes to everything in one write.
    const QByteArray bytes = Pattern(3 * OutputFile::kBufferSize + 123);
    for (const qsizetype piece : {qsizetype{1}, qsizetype{1000}, OutputFile::kBufferSize - 1, OutputFile::kBufferSize,
                                  OutputFile::kBufferSize + 1, bytes.size()}) {
        for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::ReplaceUnsynced}) {
            const QString path = Path(QStringLiteral("out.txt"));
            OutputFile file = OutputFile::Open(path, mode);
            ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
            ASSERT_TRUE(WriteInPieces(file, bytes, piece)) << piece;
            ASSERT_TRUE(file.Commit()) << file.ErrorDescription().toStdString();
            EXPECT_EQ(ReadFileBytes(path), bytes) << piece;
            // Only the target remains, with no temporary left beside it after the commit.
            EXPECT_EQ(Entries(), QStringList{u"out.txt"_qs});
        }
    }
}

TEST_F(OutputFileTest, ARegularFileIsReplacedWholeAndKeepsItsPermissions) {
    const QString path = Path(QStringLiteral("r.txt"));
    WriteFileBytes(path, "old contents");
    ASSERT_EQ(chmod(Local(path).constData(), 0640), 0);
    // Opened before the replacement, to show that the old file survives for a reader who holds it.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    const QByteArray text = Pattern(200000);
    OutputFile file = OutputFile::Open(path);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_TRUE(file.Write(text));
    // Until the commit, the old file is all a reader finds at the path; the
    // text waits in a hidden file beside it that only the owner can read.
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    const QStringList during = Entries();
    // Two entries: the temporary, listed first and named after the target, and the target.
    ASSERT_EQ(during.size(), 2) << during.join(u' ').toStdString();
    EXPECT_TRUE(during[0].startsWith(u".plinthor-"_qs) && during[0].endsWith(u".r.txt"_qs)) << during[0].toStdString();
    // The temporary already carries the target's 0640 before the commit.
    EXPECT_EQ(LinkStatus(Path(during[0])).st_mode & 07777, 0640u);

    ASSERT_TRUE(file.Commit());
    // The reader still sees the old bytes, so the path now names a new file rather than the old
    // one rewritten.
    EXPECT_EQ(reader.readAll(), "old contents") << "a reader of the old file keeps it";
    EXPECT_EQ(ReadFileBytes(path), text);
    EXPECT_EQ(LinkStatus(path).st_mode & 07777, 0640u);
    EXPECT_EQ(Entries(), QStringList{u"r.txt"_qs});

    const QString fresh = Path(QStringLiteral("new.txt"));
    OutputFile created = OutputFile::Open(fresh);
    ASSERT_TRUE(created.Write("x") && created.Commit());
    // With nothing to copy from, a new file takes the mode that the umask allows.
    EXPECT_EQ(LinkStatus(fresh).st_mode & 07777, NewFileMode());
}

// A new file has no name until it is whole, where the system has such files:
// nothing half-written to see, nothing for SIGKILL to leave behind. A file
// that appears under its name meanwhile is replaced as any other.
TEST_F(OutputFileTest, ANewFileTakesItsNameOnlyWhenWhole) {
    for (const bool appears : {false, true}) {
        const QString path = Path(QStringLiteral("new.txt"));
        QFile::remove(path);
        OutputFile file = OutputFile::Open(path, OutputFile::Mode::ReplaceUnsynced);
        ASSERT_TRUE(file.IsOpen());
        // Nothing is at the path, so there is no target to identify.
        EXPECT_FALSE(file.TargetIdentity());
        ASSERT_TRUE(file.Write(Pattern(100000)));
        // Mid-write the folder is empty, because the text is in a file without a name.
        EXPECT_TRUE(Entries().isEmpty()) << Entries().join(u' ').toStdString();
        // A file made at the name during the write must be replaced, neither kept nor failed on.
        if (appears) WriteFileBytes(path, "made meanwhile");
        ASSERT_TRUE(file.Commit()) << file.ErrorDescription().toStdString();
        EXPECT_EQ(ReadFileBytes(path), Pattern(100000)) << appears;
        // Even when a file appeared meanwhile, the result has the new-file mode.
        EXPECT_EQ(LinkStatus(path).st_mode & 07777, NewFileMode());
        EXPECT_EQ(Entries(), QStringList{u"new.txt"_qs}) << appears;
    }
    // A library that writes by name gets a named one.
    OutputFile named = OutputFile::OpenWithNamedTemporary(Path(QStringLiteral("book.xlsx")));
    ASSERT_TRUE(named.IsOpen());
    EXPECT_TRUE(QFileInfo(named.TemporaryPath()).fileName().startsWith(u".plinthor-"_qs));
    // Unlike the nameless case, this temporary exists on disk under a .plinthor- name from the
    // start.
    EXPECT_TRUE(QFileInfo::exists(named.TemporaryPath()));
}

TEST_F(OutputFileTest, ALibraryWritesTheReleasedTemporaryByNameAndCommitPutsItInPlace) {
    const QString path = Path(QStringLiteral("book.xlsx"));
    WriteFileBytes(path, "old contents");
    OutputFile named = OutputFile::OpenWithNamedTemporary(path);
    // Bytes written before the release must be on disk by the time the library takes over, as the
    // read below checks.
    ASSERT_TRUE(named.Write("given first, "));
    ASSERT_TRUE(named.ReleaseToWriterByName()) << named.ErrorDescription().toStdString();
    EXPECT_TRUE(named.IsOpen());
    // After the release the file stays open for Commit and Cancel but refuses Write.
    EXPECT_FALSE(named.Write("x")) << "the library has the file now";
    EXPECT_EQ(ReadFileBytes(named.TemporaryPath()), "given first, ");
    QFile library(named.TemporaryPath());
    ASSERT_TRUE(library.open(QIODevice::Append));
    library.write("then by name");
    library.close();
    // The library's writes stay in the temporary, and the target is untouched until the commit.
    EXPECT_EQ(ReadFileBytes(path), "old contents");
    ASSERT_TRUE(named.Commit()) << named.ErrorDescription().toStdString();
    EXPECT_EQ(ReadFileBytes(path), "given first, then by name");
    EXPECT_EQ(Entries(), QStringList{u"book.xlsx"_qs});

    OutputFile cancelled = OutputFile::OpenWithNamedTemporary(path);
    ASSERT_TRUE(cancelled.ReleaseToWriterByName());
    cancelled.Cancel();
    EXPECT_EQ(Entries(), QStringList{u"book.xlsx"_qs}) << "a released temporary file is still removed";
}

TEST_F(OutputFileTest, AReplacedFileKeepsItsOwnerAndIsANewFile) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const QString path = Path(QStringLiteral("owned.txt"));
    const QString other = Path(QStringLiteral("hard-link.txt"));
    WriteFileBytes(path, "old contents");
    // The file belongs to another user and group, so the checks below see ownership carried over
    // rather than the test's own.
    ASSERT_EQ(chown(Local(path).constData(), 65534, 65534), 0);
    ASSERT_EQ(chmod(Local(path).constData(), 0640), 0);
    // A second name for the same file shows below whether the replacement rewrote it or made a new
    // one.
    ASSERT_EQ(::link(Local(path).constData(), Local(other).constData()), 0);
    OutputFile file = OutputFile::Open(path);
    ASSERT_TRUE(file.Write("new") && file.Commit()) << file.ErrorDescription().toStdString();
    // Owner, group and mode are carried over to the new file.
    const struct stat st = LinkStatus(path);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A new file: the other name keeps the old one.
    EXPECT_EQ(ReadFileBytes(other), "old contents");
    EXPECT_EQ(ReadFileBytes(path), "new");
}

// What SIGKILL or a crash leaves behind is removed by a later run once it is
// a day old; nothing else in the folder is touched.
TEST_F(OutputFileTest, OldLeftoversBesideTheTargetAreRemoved) {
    const QString sub = Path(QStringLiteral("leftovers"));
    ASSERT_TRUE(QDir().mkpath(sub));
    // Two days back, well past the removal age; the young case is dated now.
    const QDateTime twoDaysAgo = QDateTime::currentDateTime().addDays(-2);
    const auto age = [&](const QString& name, const QDateTime& when) {
        const QString path = sub + u'/' + name;
        // AT_SYMLINK_NOFOLLOW dates a link itself, which the link case below needs.
        const timespec times[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, Local(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0) << name.toStdString();
    };
    // The cases expect removal only for a dot, plinthor-, six letters or digits, a dot and a
    // non-empty rest: five characters, a hyphen for the dot, an underscore among the six, no
    // leading dot, or nothing after the dot each keep a file.
    const struct {
        const char* name;
        bool old;
        bool removed;
    } cases[] = {
        {".plinthor-Ab3dE9.out.txt", true, true},
        {".plinthor-zzzzzz.other.xlsx", true, true},
        {".plinthor-Ab3dE9.young.txt", false, false},  // a run may still be writing it
        {".plinthor-Ab3dE.short.txt", true, false},
        {".plinthor-Ab3dE9-out.txt", true, false},
        {".plinthor-Ab_dE9.out.txt", true, false},
        {"plinthor-Ab3dE9.out.txt", true, false},
        {".plinthor-Ab3dE9.", true, false},
        {"notes.txt", true, false},
    };
    for (const auto& c : cases) {
        WriteFileBytes(sub + u'/' + QString::fromUtf8(c.name), "x");
        age(QString::fromUtf8(c.name), c.old ? twoDaysAgo : QDateTime::currentDateTime());
    }
    // Neither a folder nor a link of that name is ever removed.
    ASSERT_TRUE(QDir().mkpath(sub + u"/.plinthor-Folder.x"_qs));
    ASSERT_EQ(symlink("notes.txt", Local(sub + u"/.plinthor-Linked.x"_qs).constData()), 0);
    age(u".plinthor-Linked.x"_qs, twoDaysAgo);

    // Opening and committing a file in the folder is the only step between setting up and listing,
    // so the sweep must happen there.
    OutputFile file = OutputFile::Open(sub + u"/out.txt"_qs);
    ASSERT_TRUE(file.Write("x") && file.Commit());
    QStringList expected{u".plinthor-Folder.x"_qs, u".plinthor-Linked.x"_qs, u"out.txt"_qs};
    for (const auto& c : cases)
        if (!c.removed) expected << QString::fromUtf8(c.name);
    // Sorted to match the listing's name order.
    expected.sort();
    EXPECT_EQ(Entries(u"leftovers"_qs), expected);
}

TEST_F(OutputFileTest, CancelOrDestructionLeavesTheOldFileAndNoTrace) {
    const QString path = Path(QStringLiteral("r.txt"));
    WriteFileBytes(path, "old contents");
    for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::ReplaceUnsynced}) {
        for (const bool cancel : {true, false}) {
            // Replace runs over the existing file, and the unsynced mode writes a fresh
            // direct.txt, so both leave r.txt as the listing expects.
            const QString target = mode == OutputFile::Mode::Replace ? path : Path(QStringLiteral("direct.txt"));
            {
                // The braces end the file's life, so the uncancelled case tests destruction alone.
                OutputFile file = OutputFile::Open(target, mode);
                ASSERT_TRUE(file.Write(Pattern(100000)));
                if (cancel) {
                    file.Cancel();
                    EXPECT_FALSE(file.IsOpen());
                    // Cancelling is not an error, so no description is left.
                    EXPECT_TRUE(file.ErrorDescription().isEmpty());
                }
            }
            EXPECT_EQ(ReadFileBytes(path), "old contents");
            // No temporary and no direct.txt remain.
            EXPECT_EQ(Entries(), QStringList{u"r.txt"_qs}) << "cancel " << cancel;
        }
    }
}

TEST_F(OutputFileTest, LinksAreFollowedAndStayLinks) {
    const QString real = Path(QStringLiteral("real.txt"));
    WriteFileBytes(real, "old contents");
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("sub")));
    const struct {
        const char* link;
        QString target;
        const char* written;  // the file that receives the text
    } cases[] = {
        {"l1", u"real.txt"_qs, "real.txt"},
        {"sub/l2", u"../real.txt"_qs, "real.txt"},  // relative to the link's own folder
        {"l3", u"l1"_qs, "real.txt"},               // a link to a link
        {"l4", real, "real.txt"},
        {"l5", u"fresh.txt"_qs, "fresh.txt"},  // a link to nothing: its target is created
    };
    for (const auto& c : cases) {
        const QString link = Path(QString::fromUtf8(c.link));
        // The target text is stored as given, and all links are made before any write so that l3
        // can lead through l1.
        ASSERT_EQ(symlink(Local(c.target).constData(), Local(link).constData()), 0) << c.link;
    }
    for (const auto& c : cases) {
        const QString link = Path(QString::fromUtf8(c.link));
        const QByteArray text = QByteArray("through ") + c.link;
        OutputFile file = OutputFile::Open(link);
        ASSERT_TRUE(file.Write(text) && file.Commit()) << c.link << ": " << file.ErrorDescription().toStdString();
        // The path is still a link after the commit, pointing where it did, while the text went to
        // the file at the end of the chain.
        EXPECT_TRUE(S_ISLNK(LinkStatus(link).st_mode)) << c.link;
        char pointsTo[4096] = {};
        EXPECT_EQ(QFile::decodeName(QByteArray(pointsTo, readlink(Local(link).constData(), pointsTo, sizeof pointsTo))),
                  c.target);
        EXPECT_EQ(ReadFileBytes(Path(QString::fromUtf8(c.written))), text) << c.link;
    }
    // fresh.txt now exists, made through l5, and no temporaries remain.
    EXPECT_EQ(Entries(), (QStringList{u"fresh.txt"_qs, u"l1"_qs, u"l3"_qs, u"l4"_qs, u"l5"_qs, u"real.txt"_qs,
                                      u"sub"_qs}));
    EXPECT_EQ(Entries(u"sub"_qs), QStringList{u"l2"_qs});
}

TEST_F(OutputFileTest, APathThatCannotBeAFileIsRefusedWithItsReason) {
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder")));
    WriteFileBytes(Path(QStringLiteral("file.txt")), "kept");
    ASSERT_EQ(symlink("folder", Local(Path(QStringLiteral("to-folder"))).constData()), 0);
    ASSERT_EQ(symlink("loop-b", Local(Path(QStringLiteral("loop-a"))).constData()), 0);
    ASSERT_EQ(symlink("loop-a", Local(Path(QStringLiteral("loop-b"))).constData()), 0);
    // Everything present before the attempts, to show that nothing was added.
    const QStringList before = Entries();
    const struct {
        QString path;
        QString description;
    } cases[] = {
        {Path(u"folder"_qs), Path(u"folder"_qs) + u" is a folder"_qs},
        {Path(u"to-folder"_qs), Path(u"to-folder"_qs) + u" is a folder"_qs},
        {Path(u"missing/r.txt"_qs), u"No such file or directory"_qs},
        {Path(u"file.txt/r.txt"_qs), u"Not a directory"_qs},
        {Path(u"loop-a"_qs), u"Too many levels of symbolic links"_qs},
        {QString(), u"No such file or directory"_qs},
    };
    for (const auto& c : cases) {
        for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::ReplaceUnsynced}) {
            OutputFile file = OutputFile::Open(c.path, mode);
            EXPECT_FALSE(file.IsOpen()) << c.path.toStdString();
            EXPECT_EQ(file.ErrorDescription(), c.description);
            // An unopened file refuses writes and commits.
            EXPECT_FALSE(file.Write("x"));
            EXPECT_FALSE(file.Commit());
        }
    }
    EXPECT_EQ(Entries(), before);
    // Nothing was created inside the folder either.
    EXPECT_TRUE(Entries(u"folder"_qs).isEmpty());
    EXPECT_EQ(ReadFileBytes(Path(u"file.txt"_qs)), "kept");
}

TEST_F(OutputFileTest, ANamedPipeIsWrittenIntoAndStaysAPipe) {
    const QString path = Path(QStringLiteral("pipe"));
    ASSERT_EQ(mkfifo(Local(path).constData(), 0600), 0);
    const QByteArray text = Pattern(300000);  // more than the pipe holds
    for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::ReplaceUnsynced}) {
        // The reader starts before Open, since opening a FIFO for writing waits until a reader has
        // it open.
        plinthor::testing::PipeReader reader(path);
        ASSERT_TRUE(reader.IsReading());
        OutputFile file = OutputFile::Open(path, mode);
        // The checks short-circuit, so a failed open or write skips the rest; the reader is
        // finished either way.
        const bool written = file.IsOpen() && WriteInPieces(file, text, 999) && file.Commit();
        const QByteArray received = reader.Finish();
        EXPECT_TRUE(written) << file.ErrorDescription().toStdString();
        EXPECT_EQ(received, text);
        // Still a FIFO, so it was written into and not replaced by a regular file.
        EXPECT_TRUE(S_ISFIFO(LinkStatus(path).st_mode));
        EXPECT_EQ(Entries(), QStringList{u"pipe"_qs});
    }
}

// A character device of the memory driver (1, 3 is null, 1, 7 is full). As
// root it is made for the test in `dir`, so a writer that replaced devices
// would not replace the system's; anyone else gets the system's own, which
// such a writer could not replace.
std::optional<QString> MemoryDevice(const QTemporaryDir& dir, const QString& name, unsigned minor, QString& why) {
    // Without root the system's device is returned as is.
    if (geteuid() != 0) return u"/dev/"_qs + name;
    const QString path = dir.filePath(name);
    // mknod of a character device needs root, and its failure reason goes to why.
    if (mknod(Local(path).constData(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
        why = u"cannot make a device: "_qs + QString::fromLocal8Bit(std::strerror(errno));
        return std::nullopt;
    }
    // Opening the device tests whether the folder's file system allows device access.
    const int fd = open(Local(path).constData(), O_WRONLY);
    if (fd < 0) {
        why = u"the temporary folder does not open devices (nodev?)"_qs;
        return std::nullopt;
    }
    close(fd);
    return path;
}

TEST_F(OutputFileTest, ADeviceIsWrittenIntoAndStaysADevice) {
    QString why;
    const std::optional<QString> null = MemoryDevice(dir_, u"null"_qs, 3, why);
    // The second device is tried only if the first was made, so why keeps the first failure.
    const std::optional<QString> full = null ? MemoryDevice(dir_, u"full"_qs, 7, why) : std::nullopt;
    if (!full) GTEST_SKIP() << why.toStdString();
    const struct {
        QString path;
        unsigned minor;
        qsizetype bytes;
        QString description;  // empty: written
    } cases[] = {
        {*null, 3, 300000, {}},
        {*full, 7, 10, u"No space left on device"_qs},      // fails on the commit's flush
        {*full, 7, 300000, u"No space left on device"_qs},  // fails on a write
    };
    for (const auto& c : cases) {
        for (const auto mode : {OutputFile::Mode::Replace, OutputFile::Mode::ReplaceUnsynced}) {
            OutputFile file = OutputFile::Open(c.path, mode);
            ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
            // Pieces of 5000: 300000 bytes need 60 writes, while 10 bytes fit in one.
            const bool written = WriteInPieces(file, Pattern(c.bytes), 5000) && file.Commit();
            // Written exactly when no description is expected.
            EXPECT_EQ(written, c.description.isEmpty()) << c.path.toStdString() << " " << c.bytes;
            EXPECT_EQ(file.ErrorDescription(), c.description);
            const struct stat st = LinkStatus(c.path);
            // The device itself is unchanged, with the same type and numbers, so it was written
            // into and not replaced.
            EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, c.minor)) << c.path.toStdString();
        }
    }
    // Only as root are the devices made in the test folder, and then they must be all it holds.
    if (geteuid() == 0) {
        EXPECT_EQ(Entries(), (QStringList{u"full"_qs, u"null"_qs}));
    }
}

#ifdef __linux__
TEST_F(OutputFileTest, AFileHeldOpenIsWrittenAtItsEndThroughDevFd) {
    // As with "--output /dev/stdout > results.txt": the shell's file takes
    // the text after what was written there before, and stays the same file.
    const QString path = Path(QStringLiteral("held.txt"));
    // The shell's redirection in the test's place: an open descriptor with text already in it.
    const int fd = open(Local(path).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "head\n", 5), 5);
    // The inode, compared at the end.
    const ino_t inode = LinkStatus(path).st_ino;
    for (const QString& via : {u"/dev/fd/"_qs, u"/proc/self/fd/"_qs}) {
        // Both paths name the same open descriptor; each commit adds its text after what is there,
        // so two tails follow the head.
        OutputFile file = OutputFile::Open(via + QString::number(fd));
        ASSERT_TRUE(file.IsOpen()) << file.ErrorDescription().toStdString();
        ASSERT_TRUE(file.Write("tail\n") && file.Commit());
    }
    close(fd);
    EXPECT_EQ(ReadFileBytes(path), "head\ntail\ntail\n");
    EXPECT_EQ(LinkStatus(path).st_ino, inode);
    EXPECT_EQ(Entries(), QStringList{u"held.txt"_qs});
}
#endif

// Writes more than `folder` takes, in every mode, to a new file and over an
// old one: each fails with `description`, and the folder holds what it held.
void ExpectFailedWritesLeaveNothing(const QString& folder, const QString& description,
                                    const std::function<void()>& before = {},
                                    const std::function<void()>& after = {}) {
    // Made fresh by each call, this is the one file the folder must hold after every attempt.
    const QString old = folder + u"/old.txt"_qs;
    WriteFileBytes(old, "old contents");
    const struct {
        // Over an existing file, and a new file in each mode.
        const char* name;
        OutputFile::Mode mode;
    } cases[] = {
        {"old.txt", OutputFile::Mode::Replace},
        {"new.txt", OutputFile::Mode::Replace},
        {"new.txt", OutputFile::Mode::ReplaceUnsynced},
    };
    for (const auto& c : cases) {
        // The hooks wrap each attempt only; after runs before any assertion, so an early return
        // cannot leave the hook's state in place.
        if (before) before();
        OutputFile file = OutputFile::Open(folder + u'/' + QString::fromUtf8(c.name), c.mode);
        const bool opened = file.IsOpen();
        // 256 KiB, four times the 64 KiB that both callers allow.
        const bool written = WriteInPieces(file, Pattern(256 * 1024), 1000) && file.Commit();
        // Tried after the failure, before the hooks undo their limit.
        const bool writesAgain = file.Write("x");
        if (after) after();
        ASSERT_TRUE(opened) << c.name;
        EXPECT_FALSE(written) << c.name;
        EXPECT_EQ(file.ErrorDescription(), description) << c.name;
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(writesAgain) << "a failed file stays failed";
        EXPECT_EQ(ReadFileBytes(old), "old contents") << c.name;
        // Only old.txt remains, with no temporary and no new.txt left.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{u"old.txt"_qs})
            << c.name;
    }
}

class FullDisk : public OutputFileTest {
protected:
    void SetUp() override {
        if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
        // A 64 KiB tmpfs mounted over the test folder fills quickly.
        if (mount("tmpfs", Local(dir_.path()).constData(), "tmpfs", 0, "size=64k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
        mounted_ = true;
    }
    void TearDown() override {
        // MNT_DETACH unmounts even while busy; TearDown runs before dir_ is removed, so the folder
        // is empty again by then.
        if (mounted_) umount2(Local(dir_.path()).constData(), MNT_DETACH);
    }
    bool mounted_ = false;
};

TEST_F(FullDisk, AWriteThatDoesNotFitLeavesNothingBehind) {
    ExpectFailedWritesLeaveNothing(dir_.path(), u"No space left on device"_qs);
}

TEST_F(OutputFileTest, AWriteOverTheFileSizeLimitLeavesNothingBehind) {
    // The same failure as a full disk, without root: a file may not grow past
    // the limit. The limit holds only around each attempt, and the signal it
    // raises is ignored, so the test's own output is not cut.
    rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // The default action of SIGXFSZ ends the process; with the signal ignored, the write fails
    // with "File too large" instead.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    const auto limit = [&saved] {
        rlimit small = saved;
        // Only the soft limit is lowered, so restoring the saved limits needs no privilege.
        small.rlim_cur = 64 * 1024;
        setrlimit(RLIMIT_FSIZE, &small);
    };
    const auto restore = [&saved] { setrlimit(RLIMIT_FSIZE, &saved); };
    ExpectFailedWritesLeaveNothing(dir_.path(), u"File too large"_qs, limit, restore);
    // The previous handler comes back once the helper returns, whatever it found.
    std::signal(SIGXFSZ, previous);
}

}  // namespace
}  // namespace plinthor::platform
