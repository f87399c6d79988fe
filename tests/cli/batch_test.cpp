// plinthor-batch as scripts use it: the command line, the inputs, the
// formats, the exit statuses and the messages. That its results are the
// window's own is shown in tests/app/batch_matches_window_test.cpp.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#ifndef _WIN32  // the Windows twins of the special files are in batch_windows_test.cpp
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <thread>

#include "cli/batch_options.h"
#include "cli/progress.h"
#include "support/batch_process.h"
#include "support/temp_files.h"

namespace plinthor::cli {
namespace {

using plinthor::testing::Batch;
using plinthor::testing::Outcome;

// ------------------------------------------------------------ command line

TEST(BatchArguments, ReadsModesOptionsAndInputsInAnyOrder) {
    // --containing=Apple uses the = form. After "--", the arguments "--odd.rtf", "--files-from"
    // and "-" are paths, which gives four inputs.
    const BatchOptions o = ParseBatchArguments({"a.rtf", "--show-source", "--containing=Apple", "-j", "3", "--",
                                                "--odd.rtf", "--files-from", "-"});
    EXPECT_EQ(o.mode, Mode::Containing);
    EXPECT_EQ(o.text, QStringLiteral("Apple"));
    EXPECT_TRUE(o.showSource);
    EXPECT_FALSE(o.removeDuplicates);
    EXPECT_EQ(o.jobs, 3);
    ASSERT_EQ(o.inputs.size(), 4u);
    EXPECT_EQ(o.inputs[1].path, QStringLiteral("--odd.rtf"));
    EXPECT_EQ(o.inputs[3].path, QStringLiteral("-"));  // after "--" every argument is a path
    EXPECT_FALSE(o.inputs[3].fromList);

    // --text-set items keep their order, an empty one included. --files-from l.txt adds one input
    // marked fromList.
    const BatchOptions sets =
        ParseBatchArguments({"--text-set", "x", "--files-from", "l.txt", "--text-set-file", "s.txt", "--text-set", ""});
    EXPECT_EQ(sets.mode, Mode::TextSet);
    EXPECT_EQ(sets.textSetItems, (QStringList{"x", ""}));
    EXPECT_EQ(sets.textSetFiles, QStringList{"s.txt"});
    ASSERT_EQ(sets.inputs.size(), 1u);
    EXPECT_TRUE(sets.inputs[0].fromList);

    // --between takes the next two arguments as its start and end texts.
    const BatchOptions between = ParseBatchArguments({"--between", "<b>", "</b>", "--format", "jsonl"});
    EXPECT_EQ(between.x, QStringLiteral("<b>"));
    EXPECT_EQ(between.y, QStringLiteral("</b>"));
    EXPECT_EQ(between.format, Format::Jsonl);
}

TEST(BatchArguments, MatchOptionsLineNumbersAndContext) {
    const BatchOptions none = ParseBatchArguments({"--containing", "x"});
    // No match option given leaves MatchOptions at its defaults, with line numbers and context
    // off.
    EXPECT_EQ(none.match, MatchOptions{});
    EXPECT_FALSE(none.lineNumber);
    EXPECT_FALSE(none.context.on);

    // The equals form (--after=5) and the separate form (--context 2) are both read.
    const BatchOptions o = ParseBatchArguments({"--regex", "--case-sensitive", "-n", "--containing", "x", "--context", "2",
                                                "--after=5"});
    EXPECT_EQ(o.match.kind, MatchKind::Regex);
    EXPECT_TRUE(o.match.matchCase);
    EXPECT_TRUE(o.lineNumber);
    EXPECT_TRUE(o.context.on);
    EXPECT_EQ(o.context.before, 2);
    EXPECT_EQ(o.context.after, 5);  // --after says more than --context, in any order

    // --word given twice is accepted. --after alone turns context on and leaves before at 0.
    const BatchOptions words = ParseBatchArguments({"--after", "1", "--word", "--word", "--text-set", "x"});
    EXPECT_EQ(words.match.kind, MatchKind::WholeWords);
    EXPECT_EQ(words.context.before, 0);
    EXPECT_EQ(words.context.after, 1);
    // --context 0 still turns context on: lines are shown with no neighbours.
    EXPECT_TRUE(ParseBatchArguments({"--context", "0", "--all-lines"}).context.on);
}

TEST(BatchArguments, RefusesWhatCannotRun) {
    const struct {
        QStringList args;
        const char* message;
    } cases[] = {
        {{"--containing", "a", "--between", "x", "y"}, "cannot be used together"},
        {{"--all-lines", "--to-text", "d"}, "cannot be used together"},
        {{"--containing"}, "--containing needs a text"},
        {{"--between", "x"}, "--between needs two texts"},
        {{"--format", "csv"}, "unknown format 'csv'"},
        {{"--format", "xlsx", "a.rtf"}, "needs --output"},
        {{"--to-text", "d", "--format", "jsonl"}, "do not apply"},
        {{"--jobs", "0"}, "--jobs needs a number"},
        {{"--jobs", "many"}, "--jobs needs a number"},
        {{"--quiet=yes"}, "--quiet takes no value"},
        {{"--files-from", "-", "--text-set-file", "-"}, "read only once"},
        {{"--nonsense"}, "unknown option --nonsense"},
        {{"--word", "--regex"}, "choose one way to match"},
        {{"--between", "x", "y", "--context", "1"}, "for the line modes, not --between"},
        {{"--to-text", "d", "--before", "1"}, "for the line modes, not --to-text"},
        {{"--context", "-1"}, "--context needs a number of lines from 0 to 10000"},
        {{"--after", "10001"}, "--after needs a number of lines from 0 to 10000"},
        {{"--before"}, "--before needs a number of lines"},
    };
    // ParseBatchArguments throws UsageError for each case. Returning normally is itself the
    // failure.
    for (const auto& c : cases) {
        try {
            ParseBatchArguments(c.args);
            ADD_FAILURE() << "accepted: " << c.args.join(u' ').toStdString();
        } catch (const UsageError& e) {
            EXPECT_TRUE(e.Description().contains(QString::fromUtf8(c.message)))
                << c.args.join(u' ').toStdString() << " -> " << e.Description().toStdString();
        }
    }
}

TEST(BatchProgress, LineFitsTheTerminal) {
    // Arguments: done, total, MB/s, name and terminal width. 12.345 is shown with one decimal,
    // 12.3.
    EXPECT_EQ(ProgressLine::Text(3, 10, 12.345, QStringLiteral("letter.rtf"), 80),
              QStringLiteral("[3/10] 12.3 MB/s letter.rtf"));
    // "[3/10] 1.0 MB/s " takes 16 characters, so the name is cut from the front to
    // "...e-name.rtf", 13 characters. That makes 29, one under the width of 30.
    const QString cut = ProgressLine::Text(3, 10, 1, QStringLiteral("a-very-long-file-name.rtf"), 30);
    EXPECT_EQ(cut, QStringLiteral("[3/10] 1.0 MB/s ...e-name.rtf"));
    EXPECT_EQ(cut.size(), 29);
    // The counter alone is 15 characters, yet the line is cut to 9 to fit a width of 10.
    EXPECT_EQ(ProgressLine::Text(123456, 123456, 1, QStringLiteral("x.rtf"), 10).size(), 9);
}

// ------------------------------------------------------------ the executable

TEST_F(Batch, MessagesAndExitStatuses) {
    const QString a = Rtf(QStringLiteral("a.rtf"), "Apple\\par pear");
    // Only blank lines, so the set is empty once they are skipped.
    Write(QStringLiteral("empty-set.txt"), "\r\n  \r\n");
    const struct {
        QStringList args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{a}, 0, "Results\t\r\nApple  \t\r\npear   \t\r\n", ""},
        {{"--not-containing", "APP", a, "missing.rtf"}, 1, "Results\t\r\npear   \t\r\n", "missing.rtf: File not found."},
        {{"--containing", "", a}, 2, "", "Fill out text to use to extract lines.\n"},
        {{"--line-numbers", "", a}, 2, "", "Fill out text to use to extract lines.\n"},
        {{"--between", "a", "", a}, 2, "",
         "Fill out starting text (or character) and fill out ending text (or character).\n"},
        {{"--text-set-file", "empty-set.txt", a}, 2, "", "Fill out combobox text to use to extract lines.\n"},
        {{"--text-set-file", "none.txt", a}, 2, "", "none.txt: File not found"},
        {{"--containing", "x"}, 2, "", "No files added.\n"},
        {{"--to-text", "out"}, 2, "", "No files added.\n"},
        {{"--files-from", "none.txt", a}, 1, "Results\t\r\nApple  \t\r\npear   \t\r\n", "none.txt: File not found"},
        // Reported problems that are no file's: the results stay the window's, the status says so.
        {{"--line-numbers", "2,70000", a}, 1, "Results\t\r\npear   \t\r\n", "'70000': Overflow"},
        {{"--line-numbers", "1,,x,99999", a}, 1, "Results\t\r\nApple  \t\r\n", "'x'"},
        {{"--output", "no/such/folder/r.txt", a}, 3, "", "cannot write no/such/folder/r.txt"},
    };
    // Every case checks the status, the exact standard output, and that standard error contains
    // the expected text.
    for (const auto& c : cases) {
        const Outcome o = Run(c.args);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(o.status, c.status) << what << "\n" << o.err.constData();
        EXPECT_EQ(o.out, QByteArray(c.out)) << what;
        EXPECT_TRUE(o.err.contains(c.err)) << what << ": " << o.err.constData();
        // contains("") is always true, so a case that expects no message needs this separate check
        // that standard error is empty.
        if (!*c.err) {
            EXPECT_TRUE(o.err.isEmpty()) << what << ": " << o.err.constData();
        }
    }
}

TEST_F(Batch, FoldersListFilesAndStandardInputKeepTheGivenOrder) {
    // The scan is expected to give A.RTF, b.rtf and then sub/c.rtf, to skip ~lock.rtf, and to
    // leave notes.txt out for its extension.
    Rtf(QStringLiteral("tree/b.rtf"), "tree b");
    Rtf(QStringLiteral("tree/A.RTF"), "tree A");
    Rtf(QStringLiteral("tree/sub/c.rtf"), "tree sub c");
    Rtf(QStringLiteral("tree/~lock.rtf"), "skipped");
    Write(QStringLiteral("tree/notes.txt"), "{\\rtf1 not taken by extension}");
    const QString single = Rtf(QStringLiteral("single.rtf"), "single");
    // CRLF line ends, a blank line and a final lone CR: the list still yields the path twice.
    Write(QStringLiteral("list.txt"), single.toUtf8() + "\r\n\r\n" + single.toUtf8() + "\r");

    // single is given positionally, twice through the list and once through standard input: four
    // times, each in its place in the order given.
    const Outcome o = Run({"--format", "clipboard", "-j", "2", single, "tree", "--files-from", "list.txt",
                           "--files-from", "-"},
                          single.toUtf8() + "\n");
    EXPECT_EQ(o.status, 0) << o.err.constData();
    EXPECT_EQ(o.out, QByteArray("single\r\ntree A\r\ntree b\r\ntree sub c\r\nsingle\r\nsingle\r\nsingle\r\n"));
}

TEST_F(Batch, ParallelConversionKeepsInputOrder) {
    // Sizes vary so that later files finish before earlier ones.
    QStringList files;
    // The filler is (60 - i) % 7 * 20000 bytes. For example, file 0 gets 4 * 20000 = 80000 bytes
    // and file 4 gets 0, so neighbouring files differ greatly in size.
    for (int i = 0; i < 60; ++i) {
        QByteArray body = "file " + QByteArray::number(i) + "\\par ";
        body += QByteArray((60 - i) % 7 * 20000, 'x');
        files << Rtf(QStringLiteral("f%1.rtf").arg(i), body + "\\par Apple " + QByteArray::number(i));
    }
    // A missing file at position 30 gives status 1, and its message must come at the same place
    // with 1 job and with 4.
    files.insert(30, dir_.filePath(QStringLiteral("missing.rtf")));
    QStringList args{"--containing", "apple", "--show-source", "--format", "jsonl"};
    const Outcome one = Run(QStringList(args) << "--jobs" << "1" << files);
    const Outcome four = Run(QStringList(args) << "--jobs" << "4" << files);
    EXPECT_EQ(one.status, 1);
    EXPECT_EQ(four.status, 1);
    EXPECT_EQ(one.out, four.out);
    EXPECT_EQ(one.err, four.err);
    const QList<QByteArray> lines = four.out.split('\n');
    // 60 rows, since the missing file gives none, plus the empty piece after the final newline.
    ASSERT_EQ(lines.size(), 61);  // 60 rows and the end after the last
    for (int i = 0; i < 60; ++i) {
        const QJsonObject row = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(row.value(QStringLiteral("text")).toString(), QStringLiteral("Apple %1").arg(i));
        // The source is the path exactly as it was given on the command line.
        EXPECT_EQ(row.value(QStringLiteral("source")).toString(), dir_.filePath(QStringLiteral("f%1.rtf").arg(i)));
    }

    const QString folder = dir_.filePath(QStringLiteral("texts"));
    EXPECT_EQ(Run(QStringList{"--to-text", folder, "-j", "4"} << files).status, 1);
    // For f59 the filler is (60 - 59) % 7 * 20000 = 20000 bytes. Lines are joined by CRLF, with
    // none after "Apple 59".
    EXPECT_EQ(Read(folder + QStringLiteral("/f59.txt")), "file 59\r\n" + QByteArray(20000, 'x') + "\r\nApple 59");
}

TEST_F(Batch, JsonLinesAndWorkbook) {
    const QString a = Rtf(QStringLiteral("a.rtf"), "Say \"hi\"\\tab \\u945?\\u-10179?\\u-8704?\\par =SUM(A1)");
    const Outcome plain = Run({"--format", "jsonl", a});
    EXPECT_EQ(plain.status, 0);
    // JSON escapes the quote and the tab. The surrogate pair becomes one four-byte UTF-8
    // character, and the formula stays plain text.
    EXPECT_EQ(plain.out, QByteArray("{\"line\":1,\"text\":\"Say \\\"hi\\\"\\t\xce\xb1\xf0\x9f\x98\x80\"}\n"
                                    "{\"line\":2,\"text\":\"=SUM(A1)\"}\n"));

    // A workbook replaces its file only once complete: a failed export
    // leaves the earlier file as it was.
    const QString book = Write(QStringLiteral("r.xlsx"), "earlier");
    EXPECT_EQ(Run({"--format", "xlsx", "--output", book, a}).status, 0);
    EXPECT_TRUE(Read(book).startsWith("PK"));
#ifndef _WIN32
    // As any new file: not the private mode of a temporary one.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(book).constData(), &st), 0);
    // For example, a mask of 022 gives 0644.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
#endif
    Write(QStringLiteral("r.txt"), "earlier");
    // An unreadable list leaves no input, so the run gives status 2 before the output is touched.
    EXPECT_EQ(Run({"--output", "r.txt", "--files-from", "none.txt"}).status, 2);
    EXPECT_EQ(Read(dir_.filePath(QStringLiteral("r.txt"))), QByteArray("earlier"));
    // No leftover name containing ".r." remains in the folder, hidden ones included.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".r.")).size(), 0);
}

#ifndef _WIN32
// Outputs that are not regular files are written into and stay what they
// are; "-o -" is standard output.
TEST_F(Batch, OutputIntoAPipeADeviceOrStandardOutput) {
    const QString a = Rtf(QStringLiteral("a.rtf"), "Apple\\par pear");
    const QByteArray expected = "Apple\r\npear\r\n";

    // "-o -" sends the results to standard output.
    EXPECT_EQ(Run({"--format", "clipboard", "-o", "-", a}).out, expected);

    const QString fifo = dir_.filePath(QStringLiteral("results.fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QByteArray fromPipe;
    // The reader's open blocks until the program opens the FIFO for writing, and the program's
    // open blocks until then too. So the reader runs on its own thread.
    std::thread reader([&] {
        QFile f(fifo);
        if (f.open(QIODevice::ReadOnly)) fromPipe = f.readAll();
    });
    const Outcome piped = Run({"--format", "clipboard", "--output", fifo, a});
    // Joined only after the run, once the writer has closed and the reader has seen the end.
    reader.join();
    EXPECT_EQ(piped.status, 0) << piped.err.constData();
    EXPECT_EQ(fromPipe, expected);
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    if (geteuid() != 0) GTEST_SKIP() << "making a character device needs root";
    const QString null = dir_.filePath(QStringLiteral("null"));
    // A character device node in the test folder, which root alone can make.
    ASSERT_EQ(mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, makedev(1, 3)), 0);
    // Each format must write into the device and leave it a character device, not a regular file
    // put in its place.
    for (const char* format : {"text", "jsonl", "xlsx"}) {
        const Outcome o = Run({"--format", format, "--output", null, a});
        EXPECT_EQ(o.status, 0) << format << ": " << o.err.constData();
        ASSERT_EQ(stat(QFile::encodeName(null).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << format;
    }
}

TEST_F(Batch, ANamedPipeInTheInputListIsRefusedAtOnce) {
    const QString fifo = dir_.filePath(QStringLiteral("input.rtf"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString a = Rtf(QStringLiteral("a.rtf"), "Apple");
    for (const QStringList& mode : {QStringList{"--all-lines"}, QStringList{"--to-text", "out"}}) {
        // Reading a FIFO nobody writes to would block for ever, so only a refusal by file type
        // lets the run end. a.rtf still runs, and the status is 1.
        const Outcome o = Run(QStringList(mode) << fifo << a);  // nobody ever writes to the pipe
        EXPECT_EQ(o.status, 1) << mode.join(u' ').toStdString();
        EXPECT_TRUE(o.err.contains(fifo.toUtf8() + ": The path is not a regular file.")) << o.err.constData();
    }
}

// On a full disk nothing is left half-written, and the cause is in words.
TEST_F(Batch, AFullDiskLeavesNoPartialFiles) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    const QString small = dir_.filePath(QStringLiteral("small"));
    QDir().mkpath(small);
    if (mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    // The destructor unmounts on every way out of the test after the mount, failed assertions
    // included.
    struct Unmount {
        QString path;
        ~Unmount() { umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{small};
    QStringList files;
    for (int i = 0; i < 6; ++i)
        files << Rtf(QStringLiteral("in/doc%1.rtf").arg(i), "line\\par " + QByteArray(30000, 'a' + i));
    // Two jobs write at once, so more than one write may meet the full disk.
    const Outcome toText = Run(QStringList{"--to-text", small, "-j", "2"} << files);
    EXPECT_EQ(toText.status, 1);
    EXPECT_TRUE(toText.err.contains("No space left on device")) << toText.err.constData();
    EXPECT_FALSE(toText.err.contains("Unknown error")) << toText.err.constData();
    // Every text there is whole; the ones that did not fit are not there.
    const QStringList written = QDir(small).entryList(QDir::Files | QDir::Hidden);
    EXPECT_FALSE(written.isEmpty());
    for (const QString& name : written) {
        const QByteArray text = Read(small + u'/' + name);
        // Every text present is whole: exactly 6 + 30000 bytes.
        EXPECT_TRUE(text.startsWith("line\r\n") && text.size() == 6 + 30000) << name.toStdString();
    }
    EXPECT_LT(written.size(), 6);

    // --output: an earlier file stays as it was.
    QFile earlier(small + QStringLiteral("/r.txt"));
    // The texts are cleared so the earlier file has room.
    for (const QString& name : written) QFile::remove(small + u'/' + name);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();
    // All six texts go into one output, about 180000 bytes, which cannot fit. The status is 3, and
    // the earlier file stays.
    const Outcome output = Run(QStringList{"--output", earlier.fileName()} << files);
    EXPECT_EQ(output.status, 3);
    EXPECT_TRUE(output.err.contains("No space left on device")) << output.err.constData();
    EXPECT_EQ(Read(earlier.fileName()), QByteArray("earlier"));
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("r.txt")});
}
#endif  // _WIN32

}  // namespace
}  // namespace plinthor::cli

namespace plinthor::cli {
namespace {

// The lines of ten and of two, around "x".
class BatchContext : public Batch {
protected:
    BatchContext() {
        a_ = Rtf(QStringLiteral("a.rtf"), "1 x\\par 2\\par 3\\par 4 x\\par 5\\par 6\\par 7\\par 8\\par 9 x\\par 10");
        b_ = Rtf(QStringLiteral("b.rtf"), "1\\par 2 x");
    }
    QString a_, b_;
};

TEST_F(BatchContext, TextAndClipboardMarkResultsAndSeparateGroupsAsGrep) {
    const struct {
        QStringList args;
        const char* out;
    } cases[] = {
        {{"--containing", "x", "-n"},
         "Line\tResults\t\r\n1   \t1 x    \t\r\n4   \t4 x    \t\r\n9   \t9 x    \t\r\n2   \t2 x    \t\r\n"},
        {{"--containing", "x", "--format", "clipboard", "--before", "1", "--after", "2"},
         ":\t1 x\r\n-\t2\r\n-\t3\r\n:\t4 x\r\n-\t5\r\n-\t6\r\n--\r\n-\t8\r\n:\t9 x\r\n-\t10\r\n--\r\n"
         "-\t1\r\n:\t2 x\r\n"},
        {{"--containing", "x", "-n", "--context", "0", "--format", "clipboard"},
         "1\t:\t1 x\r\n--\r\n4\t:\t4 x\r\n--\r\n9\t:\t9 x\r\n--\r\n2\t:\t2 x\r\n"},
        // The header line of the text file, and the source first.
        {{"--containing", "9", "--context", "1", "--show-source", "-n"}, nullptr},
    };
    for (const auto& c : cases) {
        const Outcome o = Run(QStringList(c.args) << a_ << b_);
        EXPECT_EQ(o.status, 0) << o.err.constData();
        if (c.out) {
            EXPECT_EQ(o.out.toStdString(), c.out) << c.args.join(u' ').toStdString();
            continue;
        }
        const QByteArray source = a_.toUtf8();
        // 15 is the length of "Source Filename". The header is padded to the path's width, so the
        // column lines up with the path.
        const QByteArray pad(source.size() - 15, ' ');
        EXPECT_EQ(o.out.toStdString(),
                  ("Source Filename" + pad + "\tLine\t \tExtraction Results\t\r\n" + source + "\t8   \t-\t8                 \t\r\n" +
                   source + "\t9   \t:\t9 x               \t\r\n" + source + "\t10  \t-\t10                \t\r\n")
                      .toStdString());
    }
}

TEST_F(BatchContext, JsonLinesCarryLinesContextAndGroups) {
    const Outcome o = Run({"--containing", "x", "--context", "1", "--format", "jsonl", a_, b_});
    EXPECT_EQ(o.status, 0) << o.err.constData();
    const std::string a = a_.toStdString(), b = b_.toStdString();
    EXPECT_EQ(o.out.toStdString(),
              "{\"after\":[\"2\"],\"before\":[],\"group\":1,\"line\":1,\"source\":\"" + a + "\",\"text\":\"1 x\"}\n"
              "{\"after\":[\"5\"],\"before\":[\"3\"],\"group\":1,\"line\":4,\"source\":\"" + a + "\",\"text\":\"4 x\"}\n"
              "{\"after\":[\"10\"],\"before\":[\"8\"],\"group\":2,\"line\":9,\"source\":\"" + a + "\",\"text\":\"9 x\"}\n"
              "{\"after\":[],\"before\":[\"1\"],\"group\":3,\"line\":2,\"source\":\"" + b + "\",\"text\":\"2 x\"}\n");
    // Merged, they give the text one run gives; a shard without the sources
    // cannot be merged with context lines.
    Write(QStringLiteral("shard.jsonl"), o.out);
    const Outcome text = Run({"--containing", "x", "--context", "1", "-n", a_, b_});
    // The shard carries its sources and context, so a merge reproduces the aligned text of a
    // direct run.
    const Outcome merged = Run({"--merge", "--containing", "x", "--context", "1", "-n", "shard.jsonl"});
    EXPECT_EQ(merged.status, 0) << merged.err.constData();
    EXPECT_EQ(merged.out, text.out);
    Write(QStringLiteral("plain.jsonl"), "{\"line\":1,\"text\":\"x\"}\n");
    // A shard line without "source" cannot place context lines, so the merge is refused with
    // status 2.
    const Outcome refused = Run({"--merge", "--context", "1", "plain.jsonl"});
    EXPECT_EQ(refused.status, 2);
    EXPECT_TRUE(refused.err.contains("plain.jsonl:1: a result without its source")) << refused.err.constData();
}

TEST_F(BatchContext, WorkbookGetsLineAndContextColumns) {
    const QString book = dir_.filePath(QStringLiteral("r.xlsx"));
    const Outcome o = Run({"--containing", "4", "--context", "2", "-n", "--show-source", "--format", "xlsx", "-o", book, a_});
    ASSERT_EQ(o.status, 0) << o.err.constData();
    QProcess unzip;
    // Prints every <t> text of the first worksheet, joined by '|'.
    unzip.start(QStringLiteral("python3"), {QStringLiteral("-c"), QStringLiteral(
        "import re,sys,zipfile\n"
        "x=zipfile.ZipFile(sys.argv[1]).read('xl/worksheets/sheet1.xml').decode()\n"
        "print('|'.join(re.findall(r'<t[^>]*>(.*?)</t>',x,re.S)))\n"), book});
    // Under Wine the comparison with the Linux build's workbooks stands for it
    // (tests/windows/same_results_test.sh).
    if (!unzip.waitForStarted(10000)) GTEST_SKIP() << "no python3 here to read the workbook with (Windows)";
    // Each context cell holds its lines joined by a newline, as in "2\n3".
    ASSERT_TRUE(unzip.waitForFinished(30000));
    EXPECT_EQ(unzip.readAllStandardOutput().trimmed().toStdString(),
              ("Source Filename|Line|Extraction Results|Lines Before|Lines After|" + a_ + "|4|4 x|2\n3|5\n6").toStdString());
}

TEST_F(Batch, MatchOptionsAndRefusedPatterns) {
    // Four lines: "Invoice 2024-03", "pineapple", "an Apple" and "apple_pie".
    const QString a = Rtf(QStringLiteral("a.rtf"), "Invoice 2024-03\\par pineapple\\par an Apple\\par apple_pie");
    const struct {
        QStringList args;
        int status;
        const char* out;
        const char* err;
    } cases[] = {
        {{"--containing", "apple"}, 0, "Results  \t\r\npineapple\t\r\nan Apple \t\r\napple_pie\t\r\n", ""},
        {{"--containing", "apple", "--word"}, 0, "Results \t\r\nan Apple\t\r\n", ""},
        {{"--containing", "apple", "--case-sensitive"}, 0, "Results  \t\r\npineapple\t\r\napple_pie\t\r\n", ""},
        {{"--regex", "--containing", "\\d{4}-\\d\\d", "--format", "clipboard"}, 0, "Invoice 2024-03\r\n", ""},
        {{"--regex", "--not-containing", "e$", "-n", "--format", "clipboard"}, 0, "1\tInvoice 2024-03\r\n", ""},
        {{"--regex", "--containing", "a{2,1}"}, 2, "",
         "The regular expression \"a{2,1}\" cannot be used: invalid repetition size: {2,1} (at character 2).\n"},
        {{"--regex", "--text-set", "ok", "--text-set", "(x"}, 2, "", "cannot be used: missing ): (x (at the end)"},
    };
    // Each pattern is run on a.rtf. A pattern that cannot compile gives status 2 with the regex
    // error in words.
    for (const auto& c : cases) {
        const Outcome o = Run(QStringList(c.args) << a);
        const std::string what = c.args.join(u' ').toStdString();
        EXPECT_EQ(o.status, c.status) << what << "\n" << o.err.constData();
        EXPECT_EQ(o.out.toStdString(), c.out) << what;
        EXPECT_TRUE(o.err.contains(c.err)) << what << ": " << o.err.constData();
    }
    // A refused pattern leaves an earlier output as it was.
    const QString earlier = Write(QStringLiteral("r.txt"), "earlier");
    // The refused pattern is found before anything is written, so the earlier r.txt keeps its
    // bytes.
    EXPECT_EQ(Run({"--regex", "--containing", "(", "-o", earlier, a}).status, 2);
    EXPECT_EQ(Read(earlier), QByteArray("earlier"));
}

}  // namespace
}  // namespace plinthor::cli
