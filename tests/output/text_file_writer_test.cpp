// The text file writer: the exact bytes, the progress it reports, that a
// failed or stopped save leaves an earlier file as it was, and that a pipe or
// a device is written into and stays what it is.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <QStringEncoder>

#ifndef _WIN32  // pipes and devices on Windows: tests/platform/system_windows_test.cpp
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "support/pipe_reader.h"
#endif

#include "output/text_file_writer.h"
#include "support/string_table.h"
#include "support/temp_files.h"

namespace plinthor::output {
namespace {

using plinthor::testing::ReadFileBytes;
using plinthor::testing::StringTable;
using plinthor::testing::WriteFileBytes;

// Checks SaveAlignedText, which writes a table as lines padded to column width, with each cell
// followed by a tab and each line by CR LF, in the system encoding. It reports progress to a
// Display and returns a SaveOutcome with a status, the save_step it ended at, and a description. A
// Yield callback can stop a save, which must then leave any earlier file unchanged and no other
// files behind. On POSIX, a named pipe or character device at the path is written into and must
// keep its type. RowProgress is tested directly, and so is WriteAlignedText, which writes to any
// QIODevice with the widths it is given. Numbered builds one-column tables of rows "result number
// 1" upward.
StringTable Numbered(qsizetype rows, const QString& prefix = u"result number "_qs) {
    std::vector<QStringList> r;
    for (qsizetype i = 1; i <= rows; ++i) r.push_back({prefix + QString::number(i)});
    return StringTable({u"Results"_qs}, std::move(r));
}

// The bar as the window shows it: each step its position and text, and the
// bar at rest as the window's idle text at 0.
struct Recorded final : Display {
    std::vector<std::pair<int, QString>> steps;
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void SetProgress(int p, const QString& t) override { steps.emplace_back(p, t); }
    // Text-only updates are stored with position -1, so they never equal a position a test checks
    // for.
    void SetProgressText(const QString& t) override { steps.emplace_back(-1, t); }
    void SetIdle() override { steps.emplace_back(0, u"Progress Bar"_qs); }
    // True if any recorded step has exactly this position and text, wherever it came in the
    // sequence.
    bool Has(int position, const QString& text) const {
        return std::find(steps.begin(), steps.end(), std::pair{position, text}) != steps.end();
    }
};

class TextFileWriter : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }
    // Hidden is included so that a dot-named temporary file left by the writer would show up; only
    // regular files are listed.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot); }
    QTemporaryDir dir_;
};

TEST_F(TextFileWriter, WritesTheAlignedTextInTheSystemEncodingWithoutAByteOrderMark) {
    const StringTable table({u"Source Filename"_qs, u"Extraction Results"_qs},
                            {{u"C:\\a.rtf"_qs, u"Hello"_qs}, {u"/ü.rtf"_qs, u"€ 😀 中文"_qs}});
    const QString path = Path(u"results"_qs);  // no extension: used as typed
    ASSERT_TRUE(SaveAlignedText(table, path).Saved());
    // UTF-8 on Linux; on Windows the ANSI code page, with its stand-ins for
    // what it lacks. Columns are as wide in characters either way.
    QStringEncoder system(QStringConverter::System);
    // The first column is as wide as "Source Filename" (15), so "/ü.rtf" (6) gets 9 blanks. The
    // second is as wide as "Extraction Results" (18), and "€ 😀 中文" is 7 QString units because the
    // emoji is a surrogate pair, so it gets 11.
    const QByteArray row2 = system.encode(u"/ü.rtf"_qs) + QByteArray(9, ' ') + '\t' +
                            system.encode(u"€ 😀 中文"_qs) + QByteArray(11, ' ') + "\t\r\n";
    EXPECT_EQ(ReadFileBytes(path), QByteArray("Source Filename\tExtraction Results\t\r\n"
                                        "C:\\a.rtf       \tHello             \t\r\n") +
                                 row2);
    EXPECT_EQ(Entries(), QStringList{u"results"_qs});
}

TEST_F(TextFileWriter, AnEmptyListGivesTheHeaderLineOnly) {
    const QString path = Path(u"empty.txt"_qs);
    ASSERT_TRUE(SaveAlignedText(StringTable({u"Results"_qs}, {}), path).Saved());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("Results\t\r\n"));
}

TEST_F(TextFileWriter, ReplacesAnExistingFileCompletely) {
    const QString path = Path(u"r.txt"_qs);
    WriteFileBytes(path, QByteArray(5000, 'o'));
    ASSERT_TRUE(SaveAlignedText(StringTable({u"R"_qs}, {{u"x"_qs}}), path).Saved());
    EXPECT_EQ(ReadFileBytes(path), QByteArray("R\t\r\nx\t\r\n"));
}

TEST_F(TextFileWriter, LargeListsArriveWhole) {
    const QString path = Path(u"big.txt"_qs);
    ASSERT_TRUE(SaveAlignedText(Numbered(30000), path).Saved());
    const QByteArray bytes = ReadFileBytes(path);
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 30002);  // header, rows, and nothing after the last CR LF
    // "result number 30000" is the widest cell at 19 characters, so row 1 gets 4 blanks. Every
    // line, header included, is 19 + tab + CR LF = 22 bytes.
    EXPECT_EQ(lines[1], "result number 1    \t\r");
    EXPECT_EQ(lines[30000], "result number 30000\t\r");
    EXPECT_TRUE(lines[30001].isEmpty());
}

TEST_F(TextFileWriter, ReportsProgressFromStartToIdle) {
    Recorded rec;
    ASSERT_TRUE(SaveAlignedText(Numbered(2500), Path(u"results.txt"_qs), rec).Saved());
    const QString writing = u"Writing file: results.txt"_qs;
    ASSERT_GE(rec.steps.size(), 6u);
    // Before any row is written, the bar is set to 1, 10 and 20 with the file name only.
    EXPECT_EQ(rec.steps[0], std::pair(1, writing));
    EXPECT_EQ(rec.steps[1], std::pair(10, writing));
    EXPECT_EQ(rec.steps[2], std::pair(20, writing));
    // (r + N div 2000) / N x 100: rows 1000 and 2000 of 2500 with N div 2000 = 1.
    EXPECT_TRUE(rec.Has(40, u"Writing file: results.txt (1000)"_qs));
    EXPECT_TRUE(rec.Has(80, u"Writing file: results.txt (2000)"_qs));
    // Row 2500 gives (2500 + 1) / 2500 × 100 = 100.04, shown as 100, while the count in the text
    // stays at 2000.
    EXPECT_TRUE(rec.Has(100, u"Writing file: results.txt (2000)"_qs)) << "the last row's position";
    // A successful save ends with Done at 100, then the idle bar.
    EXPECT_EQ(rec.steps[rec.steps.size() - 2], std::pair(100, u"Done."_qs));
    EXPECT_EQ(rec.steps.back(), std::pair(0, u"Progress Bar"_qs));
    // The rows start the bar again from 0 and move it up to 100.
    int previous = 0;
    // Skips the three opening steps and the final idle step.
    for (std::size_t i = 3; i + 1 < rec.steps.size(); ++i) {
        EXPECT_GE(rec.steps[i].first, previous) << i;
        EXPECT_LE(rec.steps[i].first, 100) << i;
        previous = rec.steps[i].first;
    }
}

TEST(RowProgress, RunsSlightlyAheadOnLongListsAndNeverPasses100) {
    const struct {
        qsizetype row, rows;
        int position;
    } cases[] = {{1, 4, 25}, {1, 3, 33}, {2, 3, 67}, {1000, 2500, 40}, {1, 1999, 0},
                 {1999, 1999, 100}, {4000, 4000, 100}, {3990, 4000, 100}, {2000, 4000, 50}};
    // Positions are rounded to the nearest whole number: 2/3 gives 67. Below 2000 rows nothing is
    // added, so 1/1999 gives 0. At 4000 rows, 2 is added, so row 3990 gives 3992/4000 = 99.8,
    // rounded to 100, and row 4000 gives 100.05, which also rounds to 100.
    for (const auto& c : cases) EXPECT_EQ(RowProgress(c.row, c.rows), c.position) << c.row << "/" << c.rows;
}

TEST_F(TextFileWriter, AFolderThatDoesNotExistFailsAtCreationAndShowsNoDone) {
    Recorded rec;
    const QString path = Path(u"missing/sub/r.txt"_qs);
    // The missing folder makes creation fail, so the outcome names kCreate and carries a
    // description. No file is made, and the bar still returns to idle.
    const SaveOutcome outcome = SaveAlignedText(Numbered(3), path, rec);
    EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed);
    EXPECT_EQ(outcome.line, save_step::kCreate);
    EXPECT_FALSE(outcome.description.isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(rec.Has(100, u"Done."_qs));
    EXPECT_EQ(rec.steps.back(), std::pair(0, u"Progress Bar"_qs));
}

TEST_F(TextFileWriter, AStoppedSaveLeavesTheOldFileAndNoLeftovers) {
    const QString path = Path(u"r.txt"_qs);
    WriteFileBytes(path, "old contents");
    for (int allowed : {0, 5, 50, 20000}) {
        int calls = 0;
        // Yield returns true for the first `allowed` calls and false after that; with 0, the save
        // stops at its first check.
        const Yield yield = [&] { return calls++ < allowed; };
        EXPECT_EQ(SaveAlignedText(Numbered(10000), path, yield).status, SaveOutcome::Status::Stopped) << allowed;
        // After each stop the old bytes are still there and the folder holds only r.txt, so no
        // temporary file survived.
        EXPECT_EQ(ReadFileBytes(path), "old contents");
        EXPECT_EQ(Entries(), QStringList{u"r.txt"_qs});
    }
}

#ifndef _WIN32
TEST_F(TextFileWriter, ANamedPipeReceivesTheTextAndStaysAPipe) {
    const QString path = Path(u"results"_qs);
    const QByteArray local = QFile::encodeName(path);
    ASSERT_EQ(mkfifo(local.constData(), 0600), 0);
    // The reader must be open first, because opening a FIFO for writing blocks until a reader has
    // it open.
    plinthor::testing::PipeReader reader(path);
    ASSERT_TRUE(reader.IsReading());
    Recorded rec;
    const SaveOutcome outcome = SaveAlignedText(Numbered(30000), path, rec);
    const QByteArray received = reader.Finish();
    EXPECT_TRUE(outcome.Saved()) << outcome.description.toStdString();
    // 30001 lines of 22 bytes each: the header padded to 19, plus 30000 rows.
    EXPECT_EQ(received.size(), 22 * 30001);
    EXPECT_TRUE(received.endsWith("result number 30000\t\r\n"));
    EXPECT_TRUE(rec.Has(100, u"Done."_qs));
    struct stat st {};
    // lstat looks at the path itself, so a pipe replaced by a file or a link would fail here.
    ASSERT_EQ(lstat(local.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(Entries(), QStringList{});  // QDir::Files lists no pipe: nothing else was made
}

TEST_F(TextFileWriter, AFullDeviceFailsWithTheSystemsWordsAndStaysADevice) {
    // As root a full device made for the test, so a save that replaced
    // devices could not replace the system's; anyone else cannot replace it.
    QString path = u"/dev/full"_qs;
    if (geteuid() == 0) {
        // Made inside the temporary folder, so only this copy could ever be replaced.
        path = Path(u"full"_qs);
        if (mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "cannot make a device: " << std::strerror(errno);
        const int fd = open(QFile::encodeName(path).constData(), O_WRONLY);
        // Opening the device proves the folder's file system allows device files before any case
        // relies on one.
        if (fd < 0) GTEST_SKIP() << "the temporary folder does not open devices (nodev?)";
        close(fd);
    }
    const struct {
        qsizetype rows;
        int line;
    } cases[] = {{3, save_step::kClose}, {20000, save_step::kRows}};  // all buffered; more than the buffer
    for (const auto& c : cases) {
        Recorded rec;
        const SaveOutcome outcome = SaveAlignedText(Numbered(c.rows), path, rec);
        EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed) << c.rows;
        EXPECT_EQ(outcome.line, c.line) << c.rows;
        // Both cases must carry the system's message for ENOSPC, whichever step it surfaced at,
        // and the path must still be the same character device.
        EXPECT_EQ(outcome.description, u"No space left on device"_qs);
        EXPECT_FALSE(rec.Has(100, u"Done."_qs));
        struct stat st {};
        ASSERT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 7));
    }
}

#endif  // _WIN32

// A device that takes `budget` bytes and then fails like a full disk.
class FullDevice : public QIODevice {
public:
    // Opened write-only at construction, so writes are accepted at once.
    explicit FullDevice(qint64 budget) : budget_(budget) { open(QIODevice::WriteOnly); }
    QByteArray written;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // A write larger than what remains fails whole and stores nothing, so written never exceeds
    // the starting budget; smaller writes are taken in full.
    qint64 writeData(const char* data, qint64 size) override {
        if (size > budget_) {
            setErrorString(u"No space left on device"_qs);
            return -1;
        }
        budget_ -= size;
        written.append(data, size);
        return size;
    }

private:
    qint64 budget_;
};

TEST(TextWriterDevice, AWriteThatFailsMidWayIsReportedWithTheRowsStep) {
    const StringTable table = Numbered(20000);
    // The widths are passed in; 19 is the width of "result number 20000".
    const std::vector<qsizetype> widths{19};
    // Each budget is below the 22 × 20001 = 440022 bytes the table needs, so each must fail in the
    // rows step with no more bytes written than the budget allowed.
    for (qint64 budget : {qint64{0}, qint64{70000}, qint64{300000}}) {
        FullDevice device(budget);
        NoDisplay nothingShown;
        const SaveOutcome outcome = WriteAlignedText(table, widths, device, u"r.txt"_qs, nothingShown);
        EXPECT_EQ(outcome.status, SaveOutcome::Status::Failed) << budget;
        EXPECT_EQ(outcome.line, save_step::kRows) << budget;
        EXPECT_EQ(outcome.description, u"No space left on device"_qs);
        EXPECT_LE(device.written.size(), budget);
    }
    // 1 << 24 is 16777216 bytes, enough for all 440022.
    FullDevice roomy(1 << 24);
    NoDisplay nothingShown;
    EXPECT_TRUE(WriteAlignedText(table, widths, roomy, u"r.txt"_qs, nothingShown).Saved());
    EXPECT_EQ(roomy.written.size(), 22 * 20001);
}

}  // namespace
}  // namespace plinthor::output
