/*
 * Tests the batch tool's text conversion. TextFileNameFor picks a unique .txt name for each input
 * against a shared set of used names. ConvertFilesToText writes each readable RTF file's text as
 * UTF-8 into a target folder, reports each failure through a callback and counts both outcomes.
 * The built batch program turns those outcomes into an exit status. The ToText fixture gives each
 * test fresh input and output temporary folders.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "cli/to_text.h"
#include "platform/paths.h"
#include "support/temp_files.h"

namespace plinthor::cli {
namespace {

TEST(TextFileName, StripsLastExtensionAndNumbersRepeats) {
    // The set is shared, so each name depends on those before it. letter.RTF meets letter and
    // letter-2 and becomes letter-3, and letter-2.rtf then finds letter-2 taken. Only the last
    // extension is removed, and .rtf, which has no stem, keeps it.
    QSet<QString> used;
    const struct {
        const char* input;
        const char* expected;
    } cases[] = {
        {"/a/letter.rtf", "letter.txt"},
        {"/b/letter.rtf", "letter-2.txt"},
        {"/c/letter.RTF", "letter-3.txt"},
        {"/d/letter-2.rtf", "letter-2-2.txt"},
        {"/e/report.v2.rtf", "report.v2.txt"},
        {"/f/.rtf", ".rtf.txt"},
        {"/g/noext", "noext.txt"},
        {"/h/Letter.rtf", "Letter.txt"},  // another file on a case-sensitive system
    };
    for (const auto& c : cases) {
        // Where file names ignore case, Letter would clash with letter, so that case runs only
        // where they do not.
        if (kFileNamesIgnoreCase && QString::fromUtf8(c.input) == QStringLiteral("/h/Letter.rtf")) continue;
        EXPECT_EQ(TextFileNameFor(QString::fromUtf8(c.input), used).toStdString(), c.expected) << c.input;
    }
}

class ToText : public ::testing::Test {
protected:
    void Write(const QString& relative, const QByteArray& bytes) {
        plinthor::testing::WriteFileIn(in, relative, bytes);
    }
    QByteArray Read(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    QTemporaryDir in, out;
};

TEST_F(ToText, WritesUtf8AndReportsFailuresPerFile) {
    // The paragraph mark comes out as CR LF, and the hex escape comes out as UTF-8 bytes.
    Write(QStringLiteral("x/doc.rtf"), "{\\rtf1 caf\\'e9\\par 2}");
    Write(QStringLiteral("y/doc.rtf"), "{\\rtf1 second}");
    Write(QStringLiteral("bad.rtf"), "plain text");
    QStringList errors;
    // The target folder does not exist yet; the conversion creates both levels.
    const QString target = out.filePath(QStringLiteral("new/folder"));
    // Failures do not stop the run: the second doc.rtf comes after two failed files and is still
    // numbered doc-2.
    const auto report = ConvertFilesToText(
        target,
        {in.filePath(QStringLiteral("x/doc.rtf")), in.filePath(QStringLiteral("missing.rtf")),
         in.filePath(QStringLiteral("bad.rtf")), in.filePath(QStringLiteral("y/doc.rtf"))},
        [&](const QString& line) { errors << line; });
    EXPECT_EQ(report.converted, 2);
    EXPECT_EQ(report.failed, 2);
    EXPECT_EQ(Read(target + QStringLiteral("/doc.txt")), QByteArray("caf\xc3\xa9\r\n2"));  // no byte-order mark
    EXPECT_EQ(Read(target + QStringLiteral("/doc-2.txt")), QByteArray("second"));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith(in.filePath(QStringLiteral("missing.rtf")) + QStringLiteral(": File not found")));
    EXPECT_TRUE(errors[1].startsWith(in.filePath(QStringLiteral("bad.rtf")) + QStringLiteral(": The file is not in Rich Text Format")));
    EXPECT_FALSE(QFile::exists(target + QStringLiteral("/bad.txt")));
}

// Runs the built batch program. The exit code is 0 for success, 1 when some files failed, 2 for a
// usage error or no files, and -1 when the program did not exit normally.
TEST_F(ToText, ExitStatusTellsWhatHappened) {
    Write(QStringLiteral("ok.rtf"), "{\\rtf1 fine}");
    Write(QStringLiteral("bad.rtf"), "");
    const auto run = [&](const QStringList& args, QByteArray* err = nullptr) {
        QProcess p;
        p.start(QStringLiteral(PLINTHOR_BATCH), args);
        p.waitForFinished(30000);
        if (err) *err = p.readAllStandardError();
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    const QString ok = in.filePath(QStringLiteral("ok.rtf")), bad = in.filePath(QStringLiteral("bad.rtf"));
    QByteArray err;
    EXPECT_EQ(run({QStringLiteral("--to-text"), out.path(), ok}), 0);
    EXPECT_EQ(run({QStringLiteral("--to-text"), out.path(), ok, bad}, &err), 1);
    EXPECT_TRUE(err.contains(bad.toUtf8() + ": The file is empty")) << err.constData();
    EXPECT_EQ(run({QStringLiteral("--to-text"), out.path()}, &err), 2);
    EXPECT_TRUE(err.contains("No files added.")) << err.constData();
    EXPECT_EQ(run({QStringLiteral("--to-text")}), 2);
    EXPECT_EQ(run({QStringLiteral("--bogus"), ok}), 2);
    EXPECT_EQ(run({ok}), 0);  // without a mode: every line to standard output
    EXPECT_EQ(run({QStringLiteral("--help")}), 0);
}

}  // namespace
}  // namespace plinthor::cli
