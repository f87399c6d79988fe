// plinthor-batch against what a hostile or unlucky user hands it: outputs
// that are inputs, interruptions, closed standard streams, names no path of
// ours can hold, inputs that never end, full disks, names that would drive
// the terminal. Nothing may be lost, and nothing may be wrong.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include "support/batch_process.h"
#include "support/pipe_reader.h"

namespace plinthor::cli {
namespace {

using plinthor::testing::Outcome;
using plinthor::testing::Temporaries;

// Gives the path as the bytes the file system uses (QFile::encodeName), which is the form every
// POSIX call in these tests needs.
QByteArray Local(const QString& path) { return QFile::encodeName(path); }

// An RTF document of about `megabytes` MB: enough text that its conversion
// and writing are still going on when a test interrupts them.
QByteArray BigDocument(int megabytes) {
    // The body starts with the RTF header, and the closing brace is added only on return. The loop
    // appends whole paragraphs until the size reaches the target, so the result is slightly over
    // it: for 12 the loop stops at the first size of at least 12 << 20 = 12582912 bytes.
    QByteArray body = "{\\rtf1\\ansi ";
    const QByteArray paragraph = "A line of text that is long enough to fill a document quickly\\par ";
    while (body.size() < qsizetype{megabytes} << 20) body += paragraph;
    return body + "}";
}

// A small file system for the test's own use, for a disk that fills up.
class SmallDisk {
public:
    // The mount point is created before any check, so the folder exists even when the test skips.
    // When the process is not root, or when mount fails, the reason is kept in why_ and mounted_
    // stays false. `size` is passed unchanged as the tmpfs option string, as in "size=64k".
    SmallDisk(const QString& path, const char* size) : path_(path) {
        QDir().mkpath(path);
        if (geteuid() != 0) {
            why_ = "mounting a small file system needs root";
            return;
        }
        if (mount("tmpfs", Local(path).constData(), "tmpfs", 0, size) != 0) {
            why_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    // MNT_DETACH detaches the file system even while something still has it open. Only a
    // successful mount is undone.
    ~SmallDisk() {
        if (mounted_) umount2(Local(path_).constData(), MNT_DETACH);
    }
    // Tests call GTEST_SKIP with Why() when this is false.
    bool Mounted() const { return mounted_; }
    const std::string& Why() const { return why_; }

private:
    QString path_;
    bool mounted_ = false;
    // Empty when the mount succeeded.
    std::string why_;
};

// Path joins a relative name onto dir_, the folder of the Batch fixture, which is also where Run
// starts the program.
class BatchSafety : public plinthor::testing::Batch {
protected:
    QString Path(const QString& relative) const { return dir_.filePath(relative); }
};

// ------------------------------------------------------------ outputs that are inputs

TEST_F(BatchSafety, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsRead) {
    // Two lines, "Apple" and "pear".
    const QByteArray document = "{\\rtf1\\ansi Apple\\par pear}";
    const QString in1 = Write(u"in1.rtf"_qs, document);
    // fold/x.rtf and fold/sub/y.rtf are inputs only through the folder "fold", so these cases
    // check that a folder's files count as inputs too.
    Write(u"fold/x.rtf"_qs, document);
    Write(u"fold/sub/y.rtf"_qs, document);
    // list.txt names in1.rtf, so list.txt is itself an input when given to --files-from.
    Write(u"list.txt"_qs, in1.toUtf8() + "\n");
    Write(u"items.txt"_qs, "Apple\n");
    // The symlink target is relative, so link.txt resolves to in1.rtf in the same folder.
    ASSERT_EQ(symlink("in1.rtf", Local(Path(u"link.txt"_qs)).constData()), 0);
    // A hard link: hard.rtf and in1.rtf are one file with two names, so comparing spellings cannot
    // catch it.
    ASSERT_EQ(link(Local(in1).constData(), Local(Path(u"hard.rtf"_qs)).constData()), 0);
    // A real jsonl shard is written first, so the --merge case has a shard that is both its only
    // input and its output.
    const Outcome shard = Run({"--format", "jsonl", "-o", "shard.jsonl", "in1.rtf"});
    ASSERT_EQ(shard.status, 0) << shard.err.constData();
    // Kept so the shard can be compared again after every case has run.
    const QByteArray shardBytes = Read(Path(u"shard.jsonl"_qs));

    // Each case pairs a command line with the one file that must keep its bytes. `output` is
    // relative to the test folder.
    const struct {
        QStringList args;
        const char* output;  // the file that must stay as it was
    } cases[] = {
        {{"-o", "in1.rtf", "in1.rtf"}, "in1.rtf"},
        {{"--format", "xlsx", "-o", "in1.rtf", "in1.rtf"}, "in1.rtf"},
        {{"--format", "jsonl", "-o", "in1.rtf", "in1.rtf"}, "in1.rtf"},
        {{"-o", "./in1.rtf", "other.rtf", "in1.rtf"}, "in1.rtf"},  // spelled otherwise, not first
        {{"-o", "fold/x.rtf", "fold"}, "fold/x.rtf"},
        {{"-o", "fold/sub/y.rtf", "fold"}, "fold/sub/y.rtf"},
        {{"-o", "link.txt", "in1.rtf"}, "in1.rtf"},  // a link to an input
        {{"-o", "hard.rtf", "in1.rtf"}, "in1.rtf"},  // another name of the same file
        {{"-o", "list.txt", "--files-from", "list.txt"}, "list.txt"},
        {{"--text-set-file", "items.txt", "-o", "items.txt", "in1.rtf"}, "items.txt"},
        {{"--merge", "--format", "jsonl", "-o", "shard.jsonl", "shard.jsonl"}, "shard.jsonl"},
    };
    for (const auto& c : cases) {
        // Read before the run, so the comparison after it shows that not one byte changed.
        const QByteArray before = Read(Path(QString::fromUtf8(c.output)));
        const Outcome o = Run(c.args);
        // The joined arguments label every failure message of this case.
        const std::string what = c.args.join(u' ').toStdString();
        // 2 is the status for a refused command line, unlike 1 for a problem with one file.
        EXPECT_EQ(o.status, 2) << what << ": " << o.err.constData();
        EXPECT_TRUE(o.err.contains("output is one of the inputs")) << what << ": " << o.err.constData();
        // Refused before any file was read: the missing one is never reported.
        EXPECT_FALSE(o.err.contains("other.rtf")) << what;
        EXPECT_EQ(Read(Path(QString::fromUtf8(c.output))), before) << what;
    }
    // Checked again after all cases: the --merge case is the only one that could have rewritten
    // the shard.
    EXPECT_EQ(Read(Path(u"shard.jsonl"_qs)), shardBytes);
    // No temporary file may remain in the folder after a refused run.
    EXPECT_TRUE(Temporaries(dir_.path()).isEmpty());
    // A new output beside the inputs is no input.
    EXPECT_EQ(Run({"-o", "fresh.txt", "in1.rtf"}).status, 0);
}

// ------------------------------------------------------------ --to-text

TEST_F(BatchSafety, ToTextReplacesOnlyWholeFilesAndNeverAnInput) {
    // An RTF file named like the text file it would get.
    const QString notes = Rtf(u"docs/notes.txt"_qs, "my notes");
    // The RTF bytes, to show later that the refused input kept them.
    const QByteArray notesBytes = Read(notes);
    Rtf(u"docs/a.rtf"_qs, "text of a");
    Rtf(u"docs/b.rtf"_qs, "text of b");
    Rtf(u"docs/c.rtf"_qs, "text of c");
    // b.txt is a link: the file it points to takes the text, the link stays.
    Write(u"elsewhere/b-real.txt"_qs, "earlier b");
    // The link lives in docs/, so its relative target climbs one level to elsewhere/b-real.txt.
    ASSERT_EQ(symlink("../elsewhere/b-real.txt", Local(Path(u"docs/b.txt"_qs)).constData()), 0);
    // c.txt is a named pipe: written into, as --output writes into one.
    ASSERT_EQ(mkfifo(Local(Path(u"docs/c.txt"_qs)).constData(), 0600), 0);
    // A FIFO opened for writing blocks until a reader has it open, so the reader must be in place
    // before the run reaches c.txt.
    plinthor::testing::PipeReader pipe(Path(u"docs/c.txt"_qs));
    ASSERT_TRUE(pipe.IsReading());

    // docs/notes.txt would become docs/notes.txt, its own output, so only that file is refused. a,
    // b and c still get their texts, and the run ends with status 1 (a file's problem) rather than
    // 2.
    const Outcome o = Run({"--to-text", "docs", "docs/notes.txt", "docs/a.rtf", "docs/b.rtf", "docs/c.rtf"});
    EXPECT_EQ(o.status, 1) << o.err.constData();
    EXPECT_TRUE(o.err.contains("docs/notes.txt: output is one of the inputs: docs/notes.txt")) << o.err.constData();
    EXPECT_EQ(Read(notes), notesBytes);
    EXPECT_EQ(Read(Path(u"docs/a.txt"_qs)), "text of a");
    // The link itself is kept: the text went through it, not in place of it.
    EXPECT_TRUE(QFileInfo(Path(u"docs/b.txt"_qs)).isSymLink());
    EXPECT_EQ(Read(Path(u"elsewhere/b-real.txt"_qs)), "text of b");
    // Finish gives everything read from the pipe once the writer closed it.
    EXPECT_EQ(pipe.Finish(), "text of c");
    struct stat st {};
    // lstat, so the check sees the FIFO itself rather than anything behind it.
    ASSERT_EQ(lstat(Local(Path(u"docs/c.txt"_qs)).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // Any temporary file beside the outputs would show up here.
    EXPECT_TRUE(Temporaries(Path(u"docs"_qs)).isEmpty());
}

// The 64k tmpfs holds the earlier big.txt but not the new text, which is over 200000 characters.
TEST_F(BatchSafety, ToTextOnAFullDiskKeepsTheEarlierText) {
    const QString small = Path(u"small"_qs);
    // Kept const and alive to the end of the test, so the tmpfs is unmounted only after the last
    // check.
    const SmallDisk disk(small, "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    // The 200000-byte line alone exceeds the 64k disk, so writing big.txt must fail partway.
    const QString big = Rtf(u"big.rtf"_qs, "line\\par " + QByteArray(200000, 'a'));
    QFile precious(small + u"/big.txt"_qs);
    ASSERT_TRUE(precious.open(QIODevice::WriteOnly));
    precious.write("precious\n");
    precious.close();
    // The output folder is the tmpfs. big.txt there already exists and must survive the failed
    // replacement.
    const Outcome o = Run({"--to-text", small, big});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("No space left on device")) << o.err.constData();
    EXPECT_EQ(Read(small + u"/big.txt"_qs), "precious\n");
    // QDir::Hidden is included, so a hidden, half-written temporary would also make this list
    // longer than the one name.
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{u"big.txt"_qs});
}

// ------------------------------------------------------------ interruptions

// Starts the program with `args` in `folder`, waits until a temporary file
// of it appears in `watched`, sends `sig`, and gives how the program ended:
// the signal that ended it, 0 when it ended otherwise, -1 when no temporary
// file appeared.
int InterruptOnceWriting(const QString& folder, const QStringList& args, const QString& watched, int sig) {
    // storage owns the bytes that argv points into, so it must outlive the execv. Its first entry
    // is the program's path, as argv[0].
    std::vector<QByteArray> storage{QByteArray(PLINTHOR_BATCH)};
    for (const QString& a : args) storage.push_back(Local(a));
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    // execv needs the argument array to end with a null pointer.
    argv.push_back(nullptr);
    // Encoded before fork, so the child only has to call chdir.
    const QByteArray cwd = Local(folder);
    const pid_t pid = fork();
    if (pid == 0) {
        // As from an interactive shell: every one of these signals at its
        // default, whatever the test runner set.
        for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) signal(s, SIG_DFL);
        // An empty set: every signal unblocked, so the one sent below is delivered rather than
        // held.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // Standard streams go to /dev/null, so the child neither waits on the test's input nor
        // writes into its output.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        // Exit codes 126 and 127 mark a failed chdir or exec. Neither is a signal, so such a child
        // is reported as -1 (no temporary seen) or 0.
        if (chdir(cwd.constData()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // Polls every 500 microseconds for up to 30 seconds for a temporary in `watched`.
    QElapsedTimer waited;
    waited.start();
    bool seen = false;
    while (!seen && waited.elapsed() < 30000) {
        seen = !Temporaries(watched).isEmpty();
        if (!seen) QThread::usleep(500);
        int status = 0;
        // A child that has already ended without any temporary is reaped here and reported as -1.
        if (!seen && waitpid(pid, &status, WNOHANG) == pid) return -1;
    }
    // The signal is sent only once a temporary was seen, that is, while a file is being written.
    if (seen) kill(pid, sig);
    int status = 0;
    // Blocks until the child ends. After a timeout with no temporary seen, this waits for the run
    // to finish by itself.
    waitpid(pid, &status, 0);
    if (!seen) return -1;
    // A program that caught the signal and then exited normally gives 0 here, so only one that
    // ended by the signal gives `sig` back.
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

// Each of the 4 signals is tried against each of the 4 output kinds: 16 runs.
TEST_F(BatchSafety, AnInterruptionLeavesEveryEarlierFileAndNoTemporaryFile) {
    // 12 MB per input, so the run is still writing when the signal arrives.
    const QByteArray document = BigDocument(12);
    Write(u"in/doc1.rtf"_qs, document);
    Write(u"in/doc2.rtf"_qs, document);
    // `name` only labels failures. `earlier` is in name order, because the listing compared
    // against it is sorted by name.
    const struct {
        const char* name;
        QStringList args;
        // Relative to the output folder "out". Every file the run writes is
        // there before it, so each is written under a temporary name that the
        // test can see for the whole run (a new file has no name until whole).
        QStringList earlier;
    } outputs[] = {
        {"text", {"-o", "out/r.txt", "in/doc1.rtf", "in/doc2.rtf"}, {"r.txt"}},
        {"jsonl", {"--format", "jsonl", "-o", "out/r.jsonl", "in/doc1.rtf", "in/doc2.rtf"}, {"r.jsonl"}},
        {"xlsx", {"--format", "xlsx", "-o", "out/r.xlsx", "in/doc1.rtf", "in/doc2.rtf"}, {"r.xlsx"}},
        {"to-text", {"--to-text", "out", "in/doc1.rtf", "in/doc2.rtf"}, {"doc1.txt", "doc2.txt"}},
    };
    // The folder the signal is timed against and whose contents are checked.
    const QString out = Path(u"out"_qs);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        for (const auto& o : outputs) {
            // Each run starts from a fresh output folder, so nothing carries over from the
            // previous signal or format.
            QDir(out).removeRecursively();
            for (const QString& name : o.earlier) Write(u"out/"_qs + name, "earlier");
            const int ended = InterruptOnceWriting(dir_.path(), o.args, out, sig);
            const std::string what = std::string(strsignal(sig)) + ", " + o.name;
            // Ending by the signal itself, rather than by an exit code, is what lets a calling
            // shell see the interruption.
            EXPECT_EQ(ended, sig) << what << ": ended by the signal, so the shell sees it";
            for (const QString& name : o.earlier) EXPECT_EQ(Read(out + u'/' + name), "earlier") << what;
            EXPECT_TRUE(Temporaries(out).isEmpty()) << what << ": " << Temporaries(out).join(u' ').toStdString();
            // The exact listing, hidden names included: only the earlier files, and nothing new
            // beside them.
            EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden, QDir::Name), o.earlier) << what;
        }
    }
    // No scratch workbook is left in the temporary folder either.
    EXPECT_TRUE(QDir::temp().entryList({u"plinthor-workbook-*"_qs}, QDir::Files).isEmpty());
}

// ------------------------------------------------------------ workbooks

TEST_F(BatchSafety, AResultLongerThanAWorkbookCellIsReported) {
    // Three lines: "short", 40000 y, and 32767 z. Only the 40000-character line is over the 32767
    // limit, so exactly "1 results" is reported, and the line of exactly 32767 fits.
    const QString a = Rtf(u"a.rtf"_qs, "short\\par " + QByteArray(40000, 'y') + "\\par " + QByteArray(32767, 'z'));
    const Outcome o = Run({"--format", "xlsx", "-o", "r.xlsx", a});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains("1 results were longer than the 32767 characters a workbook cell holds"))
        << o.err.constData();
    // "PK" is the start of a zip archive, which an xlsx workbook is.
    EXPECT_TRUE(Read(Path(u"r.xlsx"_qs)).startsWith("PK")) << "the workbook is written all the same";
    const Outcome fits = Run({"--format", "xlsx", "-o", "r.xlsx", "--line-numbers", "1,3", a});
    EXPECT_EQ(fits.status, 0) << fits.err.constData();
    EXPECT_TRUE(fits.err.isEmpty());
}

TEST_F(BatchSafety, AWorkbookFailsBeforeTheRunAndNamesTheFullDisk) {
    // A named pipe among the inputs would be reported as soon as the run
    // reached it: an output refused first leaves it unmentioned.
    const QString fifo = Path(u"input.rtf"_qs);
    // input.rtf is a FIFO nobody writes to. If the run ever got to it, it would be reported, so an
    // output error without its name shows the output was refused first.
    ASSERT_EQ(mkfifo(Local(fifo).constData(), 0600), 0);
    const QString a = Rtf(u"a.rtf"_qs, "Apple");
    // 3 is the status for an output that cannot be written.
    const Outcome missing = Run({"--format", "xlsx", "-o", "no/such/folder/r.xlsx", a, fifo});
    EXPECT_EQ(missing.status, 3);
    EXPECT_TRUE(missing.err.contains("cannot write no/such/folder/r.xlsx: No such file or directory"))
        << missing.err.constData();
    EXPECT_FALSE(missing.err.contains("input.rtf")) << missing.err.constData();

    const QString small = Path(u"small"_qs);
    const SmallDisk disk(small, "size=64k");
    if (!disk.Mounted()) GTEST_SKIP() << disk.Why();
    QByteArray lines;
    // 30000 distinct lines, far more than the 64k disk takes once they are written into a
    // workbook.
    for (int i = 0; i < 30000; ++i) lines += "line " + QByteArray::number(i) + " of many different ones\\par ";
    const QString big = Rtf(u"big.rtf"_qs, lines);
    // The output's own disk full, and the temporary folder full for a
    // workbook that goes into a device.
    QFile earlier(small + u"/r.xlsx"_qs);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    const Outcome full = Run({"--format", "xlsx", "-o", small + u"/r.xlsx"_qs, big});
    EXPECT_EQ(full.status, 3);
    EXPECT_TRUE(full.err.contains("No space left on device")) << full.err.constData();
    // The message names the full disk's folder, not only the system's error text.
    EXPECT_TRUE(full.err.contains(Local(small))) << full.err.constData();
    EXPECT_FALSE(full.err.contains("[ERROR]")) << full.err.constData();
    EXPECT_EQ(Read(small + u"/r.xlsx"_qs), "earlier");
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{u"r.xlsx"_qs});

    // The earlier file is removed, so the tmpfs is empty for the second half.
    QFile::remove(small + u"/r.xlsx"_qs);
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // TMPDIR points at the small tmpfs, so the scratch workbook built for the device output runs
    // out of space there.
    env.insert(u"TMPDIR"_qs, small);
    p.setProcessEnvironment(env);
    // The output is a character device, so the workbook is assembled in the temporary folder
    // first.
    p.start(QStringLiteral(PLINTHOR_BATCH), {"--format", "xlsx", "-o", "/dev/null", big});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 3) << err.constData();
    EXPECT_TRUE(err.contains("No space left on device")) << err.constData();
    // Here the folder named is the temporary one from TMPDIR, since the output itself is a device.
    EXPECT_TRUE(err.contains(Local(small))) << "names the temporary folder: " << err.constData();
    EXPECT_FALSE(err.contains("[ERROR]")) << err.constData();
    // The scratch workbook was removed after the failure, and nothing else was left on the tmpfs.
    EXPECT_TRUE(QDir(small).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// ------------------------------------------------------------ every character

TEST_F(BatchSafety, ALeadingZeroWidthNoBreakSpaceSurvivesEveryFormatAndTheMerge) {
    Write(u"bom.rtf"_qs, "{\\rtf1\\ansi \\u-257?Apples\\par}");
    Write(u"only.rtf"_qs, "{\\rtf1\\ansi \\u-257?}");
    // Two results, each with its source, so the merge below has what it needs.
    const Outcome shard = Run({"--format", "jsonl", "--show-source", "bom.rtf", "only.rtf"});
    ASSERT_EQ(shard.status, 0);
    // (QJsonDocument would drop the character itself: the bytes tell.)
    const QList<QByteArray> lines = shard.out.split('\n');
    // Two lines plus the empty piece after the final newline.
    ASSERT_GE(lines.size(), 3);
    // EF BB BF is U+FEFF in UTF-8. It must be the first bytes of the text value, kept rather than
    // stripped.
    EXPECT_TRUE(lines[0].endsWith("\"text\":\"\xEF\xBB\xBF" "Apples\"}")) << lines[0].constData();
    EXPECT_TRUE(lines[1].endsWith("\"text\":\"\xEF\xBB\xBF\"}")) << lines[1].constData();
    // The jsonl output becomes the shard, so merging it must reproduce each direct format byte for
    // byte.
    Write(u"shard.jsonl"_qs, shard.out);
    for (const char* format : {"jsonl", "text", "clipboard"}) {
        const Outcome direct = Run({"--format", format, "--show-source", "bom.rtf", "only.rtf"});
        const Outcome merged = Run({"--merge", "--format", format, "--show-source", "shard.jsonl"});
        EXPECT_EQ(merged.status, 0) << format;
        EXPECT_EQ(merged.out, direct.out) << format;
        EXPECT_TRUE(direct.out.contains("\xEF\xBB\xBF" "Apples")) << format;
    }
    // The aligned text counts U+FEFF as the character it is.
    const Outcome text = Run({"bom.rtf"});
    // "Results" is 7 characters. U+FEFF plus "Apples" is 1 + 6 = 7, so neither row gets padding.
    // Counting U+FEFF as zero width would pad the result with one space, and counting its 3 bytes
    // would pad the header with two.
    EXPECT_EQ(text.out, QByteArray("Results\t\r\n\xEF\xBB\xBF" "Apples\t\r\n"))
        << "U+FEFF and Apples fill the 7 characters of Results";
}

// ------------------------------------------------------------ standard streams

TEST_F(BatchSafety, ClosedStandardStreamsTakeNoOutputFile) {
    const QString a = Rtf(u"a.rtf"_qs, "Apple");
    // Each spelling closes one more standard stream: standard error, then standard output too,
    // then all three.
    for (const QString& closed : {u"2>&-"_qs, u"1>&- 2>&-"_qs, u"0<&- 1>&- 2>&-"_qs}) {
        // Removed first, so each spelling's run must write the file anew.
        QFile::remove(Path(u"o3.jsonl"_qs));
        // missing.rtf forces a message onto the closed standard error. open reuses the lowest free
        // descriptor, so an output opened while 1 or 2 was closed could take that number and
        // receive messages or results meant for the stream.
        const Outcome o = RunWith(closed, {"--format", "jsonl", "-o", "o3.jsonl", "missing.rtf", a});
        EXPECT_EQ(o.status, 1) << closed.toStdString();
        // Only the one jsonl line for a.rtf, with no stray error text or other bytes in the file.
        EXPECT_EQ(Read(Path(u"o3.jsonl"_qs)), "{\"line\":1,\"text\":\"Apple\"}\n") << closed.toStdString();
    }
}

// Each of the three options reads "-" as standard input, which is closed for these runs.
TEST_F(BatchSafety, AClosedStandardInputIsAnInputProblem) {
    Rtf(u"a.rtf"_qs, "Apple");
    const struct {
        QStringList args;
    } cases[] = {
        {{"--merge", "-"}},
        {{"--files-from", "-"}},
        {{"--text-set-file", "-", "a.rtf"}},
    };
    // The same shell redirection "<&-" closes standard input in every case.
    for (const auto& c : cases) {
        const Outcome o = RunWith(u"<&-"_qs, c.args);
        EXPECT_EQ(o.status, 2) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(o.err.contains("standard input is closed")) << o.err.constData();
        // The message is in words, not a bare system errno text.
        EXPECT_FALSE(o.err.contains("Unknown error")) << o.err.constData();
    }
    // Given but empty is no problem.
    EXPECT_EQ(RunWith(u"</dev/null"_qs, {"--merge", "--format", "jsonl", "-"}).status, 0);
}

// ------------------------------------------------------------ bounded readers

TEST_F(BatchSafety, ListsAndShardsStopAtTheFirstByteThatCannotBeTheirs) {
    const QString a = Rtf(u"a.rtf"_qs, "Apple");
    // /dev/zero gives endless NUL bytes, so a merge reading it line by line would never end.
    ASSERT_EQ(symlink("/dev/zero", Local(Path(u"zero.jsonl"_qs)).constData()), 0);
    Write(u"nul.txt"_qs, QByteArrayLiteral("a.rtf\0/etc/passwd\na.rtf\n"));
    Write(u"nul-later.txt"_qs, QByteArrayLiteral("a.rtf\nb.rtf\0x\n"));
    // Ten MiB of one line with no newline at all.
    Write(u"long-line.txt"_qs, QByteArray(10 << 20, 'x'));  // one line, no end
    Write(u"long-then-good.txt"_qs, "a.rtf\n" + QByteArray(5000, 'y') + "\na.rtf\n");
    Write(u"items-nul.txt"_qs, QByteArrayLiteral("Apple\n\0\n"));
    Write(u"good.jsonl"_qs, "{\"text\":\"Apple\"}\n");
    // One good jsonl line, then 10 MiB that can never be one.
    Write(u"garbage.jsonl"_qs, "{\"text\":\"Apple\"}\nxyz" + QByteArray(10 << 20, 'z'));
    // A string that never closes, with the control byte 0x01 between two 5 MiB halves: no valid
    // jsonl line can hold it.
    Write(u"open-string.jsonl"_qs, "{\"text\":\"" + QByteArray(5 << 20, 'a') + "\x01" + QByteArray(5 << 20, 'a'));
    const struct {
        QStringList args;
        int status;
        const char* err;
        const char* out;
    } cases[] = {
        {{"--files-from", "/dev/zero", a}, 1, "/dev/zero:1: a NUL character", "Results\t\r\nApple  \t\r\n"},
        {{"--files-from", "nul.txt"}, 2, "nul.txt:1: a NUL character", ""},
        {{"--files-from", "nul-later.txt"}, 1, "nul-later.txt:2: a NUL character", "Results\t\r\nApple  \t\r\n"},
        {{"--files-from", "long-line.txt", a}, 1, "long-line.txt:1: a line longer than 4095 bytes",
         "Results\t\r\nApple  \t\r\n"},
        {{"--files-from", "long-then-good.txt"}, 1, "long-then-good.txt:2: a line longer than 4095 bytes",
         "Results\t\r\nApple  \t\r\n"},
        {{"--text-set-file", "/dev/zero", a}, 2, "/dev/zero:1: a NUL character", ""},
        {{"--text-set-file", "items-nul.txt", a}, 2, "items-nul.txt:2: a NUL character", ""},
        {{"--merge", "zero.jsonl"}, 2, "zero.jsonl:1: not a line of --format jsonl", ""},
        {{"--merge", "good.jsonl", "garbage.jsonl"}, 2, "garbage.jsonl:2: not a line of --format jsonl", ""},
        {{"--merge", "open-string.jsonl"}, 2, "open-string.jsonl:1: not a line of --format jsonl", ""},
    };
    // Every case must end with the status and message given, within 20 seconds.
    for (const auto& c : cases) {
        QElapsedTimer took;
        took.start();
        const Outcome o = Run(c.args);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(o.status, c.status) << what << ": " << o.err.constData();
        EXPECT_TRUE(o.err.contains(c.err)) << what << ": " << o.err.constData();
        // "Apple  " is padded to the 7 characters of "Results".
        EXPECT_EQ(o.out, QByteArray(c.out)) << what;
        EXPECT_FALSE(o.err.contains("passwd")) << what;
        // Generous for a slow machine; reading on would take minutes or never end.
        EXPECT_LT(took.elapsed(), 20000) << what;
    }
}

// ------------------------------------------------------------ names

TEST_F(BatchSafety, FilesNoPathOfOursCanNameAreReportedAndCounted) {
    // Only names/ok.rtf gets a name a QString can hold.
    const QByteArray document = "{\\rtf1\\ansi Apple}";
    Write(u"names/ok.rtf"_qs, document);
    const QByteArray folder = Local(Path(u"names"_qs));
    // Bytes that are not valid UTF-8: 0xff and 0xfe never occur in it, and 0xe9 starts a
    // three-byte sequence that never follows.
    for (const QByteArray& name : {QByteArray("bad\xff\xfe.rtf"), QByteArray("lat\xe9.rtf")}) {
        // open takes the raw bytes directly, since the names cannot go through a QString.
        const int fd = open((folder + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, document.constData(), static_cast<size_t>(document.size())), document.size());
        close(fd);
    }
    // A subfolder whose own name is invalid, so the scan must also report folders it cannot enter
    // by name.
    ASSERT_EQ(mkdir((folder + "/sub\xe9").constData(), 0755), 0);
    // Only ok.rtf is converted. The three names are reported, and the run gives status 1.
    const Outcome scanned = Run({"names"});
    EXPECT_EQ(scanned.status, 1) << scanned.err.constData();
    EXPECT_EQ(scanned.out, QByteArray("Results\t\r\nApple  \t\r\n"));
    // Each undecodable byte appears as a backslash and three octal digits: 0xff = \377, 0xfe =
    // \376, 0xe9 = \351. A folder is named with a trailing slash.
    for (const char* reported : {"names/bad\\377\\376.rtf: the name is not valid in the system's encoding (UTF-8)",
                                 "names/lat\\351.rtf: the name is not valid", "names/sub\\351/: the name is not valid"})
        EXPECT_TRUE(scanned.err.contains(reported)) << reported << "\n" << scanned.err.constData();

    // Given by name, such a file is said to be what it is, not missing.
    QProcess p;
    p.setWorkingDirectory(dir_.path());
    // The shell's printf makes the raw byte, which the argument list cannot carry as a QString.
    // The program path arrives as $0.
    p.start(u"/bin/sh"_qs, {u"-c"_qs, u"exec \"$0\" names/lat$(printf '\\351').rtf names/ok.rtf"_qs,
                            QStringLiteral(PLINTHOR_BATCH)});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QByteArray err = p.readAllStandardError();
    EXPECT_EQ(p.exitCode(), 1);
    EXPECT_TRUE(err.contains("names/lat\\351.rtf: the name is not valid")) << err.constData();
    // The file exists, so the report is about its name, not "File not found".
    EXPECT_FALSE(err.contains("File not found")) << err.constData();
    // QTemporaryDir cannot remove names it cannot decode.
    EXPECT_EQ(QProcess::execute(u"rm"_qs, {u"-rf"_qs, Path(u"names"_qs)}), 0);
}

// Every level is 100 bytes of 'd' plus a slash, 101 bytes in all. Levels are added until the
// folder path reaches 4600 bytes.
TEST_F(BatchSafety, PathsLongerThanTheSystemOpensAreReportedAndCounted) {
    // A tree deeper than the longest path, made relative to each folder
    // (the system opens no such path whole); every level holds a file.
    const QByteArray document = "{\\rtf1\\ansi Apple}";
    const QByteArray level(100, 'd');
    const QByteArray top = Local(Path(u"deep"_qs));
    ASSERT_EQ(mkdir(top.constData(), 0755), 0);
    // A descriptor for the current level. Everything below is opened relative to it, so no call
    // ever needs the whole long path.
    int folder = open(top.constData(), O_RDONLY | O_DIRECTORY);
    qsizetype length = top.size();
    // Counts the levels whose file path, folder plus "/f.rtf", stays below 4096 bytes. A top
    // folder under 1000 bytes gives at least 31 of them.
    int readable = 0;  // files whose paths the system opens
    while (length < 4600) {
        const int fd = openat(folder, "f.rtf", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, document.constData(), static_cast<size_t>(document.size())), document.size());
        close(fd);
        // "/f.rtf" adds 6 bytes to the folder path.
        if (length + 6 < 4096) ++readable;
        ASSERT_EQ(mkdirat(folder, level.constData(), 0755), 0);
        const int next = openat(folder, level.constData(), O_RDONLY | O_DIRECTORY);
        // The parent descriptor is closed only after the child is open, so exactly one stays open
        // at a time.
        close(folder);
        folder = next;
        length += 1 + level.size();
    }
    close(folder);
    // -q keeps standard error to the messages. Each file gives one jsonl line.
    const Outcome o = Run({"--format", "jsonl", "-q", "deep"});
    EXPECT_EQ(o.status, 1) << o.err.left(2000).constData();
    EXPECT_TRUE(o.err.contains("the path is longer than the system opens")) << o.err.left(2000).constData();
    // Exactly one jsonl line for each file the system can open, while every deeper file is
    // reported.
    EXPECT_EQ(o.out.count('\n'), readable);
    EXPECT_GE(readable, 30);
    // Removing it needs the same care.
    EXPECT_EQ(QProcess::execute(u"rm"_qs, {u"-rf"_qs, Path(u"deep"_qs)}), 0);
}

TEST_F(BatchSafety, NamesReachTheTerminalWithTheirControlCharactersEscaped) {
    // The file name holds the control characters ESC and BEL. The file exists.
    const QString title = Rtf(u"t\x1b]0;TITLE\a.rtf"_qs, "Apple");
    // This file does not exist, so its name appears in the "File not found." message.
    const QString clear = Path(u"missing\x1b[2J.rtf"_qs);
    const Outcome o = Run({"--format", "jsonl", title, clear});
    EXPECT_EQ(o.status, 1);
    EXPECT_FALSE(o.err.contains('\x1b')) << o.err.constData();
    EXPECT_FALSE(o.err.contains('\a')) << o.err.constData();
    // ESC is written as \e, the rest of the name as it is.
    EXPECT_TRUE(o.err.contains("missing\\e[2J.rtf: File not found.")) << o.err.constData();
    // The same names given through standard input to --to-text must be escaped too.
    const Outcome scanned = Run({"--to-text", "out", "--files-from", "-"}, Local(title) + "\n" + Local(clear) + "\n");
    EXPECT_FALSE(scanned.err.contains('\x1b')) << scanned.err.constData();
}

// ------------------------------------------------------------ what --help says

TEST_F(BatchSafety, HelpSaysWhatHappensToEarlierFiles) {
    const Outcome o = Run({"--help"});
    // simplified turns line breaks and runs of spaces into single spaces, so phrases wrapped in
    // the help text still match.
    const QString help = QString::fromUtf8(o.out).simplified();
    for (const char* said : {"an existing .txt is replaced only once its new text is complete, and never when it is "
                             "one of the inputs",
                             "replaced only once complete, by a new file (owner and permissions kept where allowed, "
                             "other hard links not)",
                             "an output that is one of the inputs is refused",
                             "Interrupted (SIGINT, SIGTERM, SIGHUP, SIGPIPE), it removes what is half-written, "
                             "leaves every earlier file as it was and ends by that signal"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(said))) << said;
}

}  // namespace
}  // namespace plinthor::cli
