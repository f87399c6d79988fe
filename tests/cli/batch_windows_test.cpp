// plinthor-batch on Windows, as a Windows user's script runs it: paths in
// Windows form and names beyond the ANSI code page on the command line,
// folders walked by the real file attributes, standard streams that pass
// bytes unchanged, devices and pipes, a full disk. The POSIX twins of the
// special files are in batch_test.cpp.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <windows.h>

#include "support/temp_files.h"

namespace plinthor::cli {
namespace {

struct Outcome {
    int status = -1;
    QByteArray out;
    QByteArray err;
};

class BatchOnWindows : public ::testing::Test {
protected:
    QString Native(const QString& relative) const { return QDir::toNativeSeparators(dir_.filePath(relative)); }
    QString Rtf(const QString& relative, const QByteArray& body) const {
        return QDir::toNativeSeparators(
            plinthor::testing::WriteFileIn(dir_, relative, "{\\rtf1\\ansi " + body + "}"));
    }
    static void SetAttributes(const QString& path, DWORD attributes) {
        ASSERT_TRUE(SetFileAttributesW(QDir::toNativeSeparators(path).toStdWString().c_str(), attributes));
    }
    Outcome Run(const QStringList& args, const QByteArray& input = {}) const {
        QProcess p;
        p.setWorkingDirectory(dir_.path());
        p.start(QStringLiteral(PLINTHOR_BATCH), args);
        p.write(input);
        p.closeWriteChannel();
        EXPECT_TRUE(p.waitForFinished(60000));
        Outcome o;
        o.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        o.out = p.readAllStandardOutput();
        o.err = p.readAllStandardError();
        return o;
    }
    static QStringList Sources(const QByteArray& jsonLines) {
        QStringList sources;
        for (const QByteArray& line : jsonLines.split('\n'))
            if (!line.isEmpty()) sources << QJsonDocument::fromJson(line).object().value(u"source"_qs).toString();
        return sources;
    }
    QTemporaryDir dir_;
};

TEST_F(BatchOnWindows, WindowsPathsAndNamesBeyondTheAnsiCodePage) {
    // The wide command line carries every character; the source column
    // shows each path as given, a folder's files as folder\name.
    const QString letter = Rtf(u"Łódź-日本.rtf"_qs, "Apple");
    Rtf(u"Ordner Ω\\b.rtf"_qs, "Apple b");
    Rtf(u"Ordner Ω\\A.RTF"_qs, "Apple A");  // "*.rtf" whatever the letter case, in name order
    Rtf(u"Ordner Ω\\tief\\c.rtf"_qs, "Apple c");
    const Outcome o = Run({"--containing", "apple", "--show-source", "--format", "jsonl", letter,
                           u"Ordner Ω"_qs, u".\\Ordner Ω\\b.rtf"_qs});
    EXPECT_EQ(o.status, 0) << o.err.constData();
    EXPECT_EQ(Sources(o.out), (QStringList{letter, u"Ordner Ω\\A.RTF"_qs, u"Ordner Ω\\b.rtf"_qs,
                                           u"Ordner Ω\\tief\\c.rtf"_qs, u".\\Ordner Ω\\b.rtf"_qs}));

    // --to-text names its files after the inputs, in UTF-8 whatever the
    // code page.
    EXPECT_EQ(Run({"--to-text", u"Texte"_qs, letter}).status, 0);
    EXPECT_EQ(plinthor::testing::ReadFileBytes(Native(u"Texte\\Łódź-日本.txt"_qs)), "Apple");
}

TEST_F(BatchOnWindows, FoldersAreWalkedByTheirRealAttributes) {
    Rtf(u"tree\\shown.rtf"_qs, "shown");
    SetAttributes(Rtf(u"tree\\read-only.rtf"_qs, "read-only"), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE);
    // Hidden and archive, exactly: not taken.
    SetAttributes(Rtf(u"tree\\hidden.rtf"_qs, "hidden"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    // Hidden and system: taken, as only the exact pair above is left out.
    SetAttributes(Rtf(u"tree\\hidden-system.rtf"_qs, "hidden system"),
                  FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
    // A hidden system folder is neither listed nor entered; a hidden one is.
    Rtf(u"tree\\System Volume Information\\inside.rtf"_qs, "inside");
    SetAttributes(Native(u"tree\\System Volume Information"_qs), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    Rtf(u"tree\\.hidden-folder\\kept.rtf"_qs, "kept");
    SetAttributes(Native(u"tree\\.hidden-folder"_qs), FILE_ATTRIBUTE_HIDDEN);
    // A dot does not hide anything on Windows.
    Rtf(u"tree\\.dot.rtf"_qs, "dot");

    const Outcome o = Run({"--format", "clipboard", u"tree"_qs});
    EXPECT_EQ(o.status, 0) << o.err.constData();
    EXPECT_EQ(o.out, QByteArray("dot\r\nhidden system\r\nread-only\r\nshown\r\nkept\r\n"));
    SetAttributes(Native(u"tree\\read-only.rtf"_qs), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(BatchOnWindows, StandardStreamsPassEveryByteUnchanged) {
    const QString a = Rtf(u"a.rtf"_qs, "Apple\\par pear");
    const QString b = Rtf(u"b.rtf"_qs, "Banana");
    // No CR put before the LF of a line that ends in CR LF already.
    EXPECT_EQ(Run({"--format", "clipboard", "-o", "-", a}).out, QByteArray("Apple\r\npear\r\n"));
    // Ctrl+Z does not end a list read from standard input: the line is a
    // name like any other (and names no file).
    const Outcome listed = Run({"--format", "clipboard", "--files-from", "-"},
                               a.toUtf8() + "\r\n\x1a\r\n" + b.toUtf8() + "\r\n");
    EXPECT_EQ(listed.status, 1) << listed.err.constData();
    EXPECT_EQ(listed.out, QByteArray("Apple\r\npear\r\nBanana\r\n"));
    EXPECT_TRUE(listed.err.contains("\\032: File not found.")) << listed.err.constData();  // escaped for a terminal
}

TEST_F(BatchOnWindows, DevicesAndPipesAreNoInputsAndWrittenIntoAsOutputs) {
    const QString a = Rtf(u"a.rtf"_qs, "Apple");
    const QString pipe = QStringLiteral("\\\\.\\pipe\\plinthor-batch-test-%1").arg(GetCurrentProcessId());
    const HANDLE server = CreateNamedPipeW(pipe.toStdWString().c_str(), PIPE_ACCESS_INBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(server, INVALID_HANDLE_VALUE);
    for (const QString& device : {u"NUL"_qs, u"CON"_qs, pipe, Native(u"aux.rtf"_qs)}) {
        for (const QStringList& mode : {QStringList{"--all-lines"}, QStringList{"--to-text", "out"}}) {
            const Outcome o = Run(QStringList(mode) << device << a);
            EXPECT_EQ(o.status, 1) << device.toStdString();
            EXPECT_TRUE(o.err.contains(device.toUtf8() + ": The path is not a regular file.")) << o.err.constData();
        }
    }
    CloseHandle(server);
    for (const char* format : {"text", "jsonl", "xlsx"}) {
        const Outcome o = Run({"--format", format, "--output", "NUL", a});
        EXPECT_EQ(o.status, 0) << format << ": " << o.err.constData();
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              (QStringList{u"a.rtf"_qs, u"out"_qs}));
}

TEST_F(BatchOnWindows, AnOutputThatIsAnInputIsRefusedHoweverItIsSpelled) {
    const QString a = Rtf(u"Letter.rtf"_qs, "Apple");
    for (const QString& output : {u"LETTER.RTF"_qs, u".\\letter.rtf"_qs, QDir::fromNativeSeparators(a)}) {
        const Outcome o = Run({"-o", output, a});
        EXPECT_EQ(o.status, 2) << output.toStdString();
        EXPECT_TRUE(o.err.contains("output is one of the inputs")) << o.err.constData();
        EXPECT_EQ(plinthor::testing::ReadFileBytes(a), "{\\rtf1\\ansi Apple}") << output.toStdString();
    }
}

// Ctrl+C in the console the program runs in, once its output has a
// temporary file: the earlier file stays, no temporary file is left, and
// the program ends with Ctrl+C's status. The POSIX twin, with signals, is in
// batch_safety_test.cpp.
TEST_F(BatchOnWindows, CtrlCLeavesTheEarlierFileAndNoTemporaryFile) {
    QByteArray body;
    for (int i = 0; i < 200000; ++i) body += "line " + QByteArray::number(i) + "\\par ";
    const QString big = Rtf(u"big.rtf"_qs, body);
    const QString output = Native(u"out.txt"_qs);
    plinthor::testing::WriteFileBytes(output, "earlier");
    // The test's own console, which the program shares; Ctrl+C reaches
    // every process on it, so this one ignores it meanwhile.
    FreeConsole();
    ASSERT_TRUE(AllocConsole()) << GetLastError();
    std::wstring command = (u"\""_qs + QStringLiteral(PLINTHOR_BATCH) + u"\" -q --format text -o \""_qs + output +
                            u"\" \""_qs + big + u"\" \""_qs + big + u"\" \""_qs + big + u"\""_qs)
                               .toStdWString();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    const auto temporaries = [&] {
        return QDir(dir_.path()).entryList({u".plinthor-*"_qs}, QDir::Files | QDir::Hidden | QDir::System);
    };
    bool writing = false;
    for (int i = 0; i < 500 && !writing; ++i) {
        writing = !temporaries().isEmpty();
        if (!writing) Sleep(10);
    }
    SetConsoleCtrlHandler(nullptr, TRUE);
    EXPECT_TRUE(writing) << "no temporary file while the program ran";
    EXPECT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) << GetLastError();
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 60000), WAIT_OBJECT_0);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    SetConsoleCtrlHandler(nullptr, FALSE);
    FreeConsole();
    EXPECT_EQ(status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT));
    EXPECT_EQ(plinthor::testing::ReadFileBytes(output), "earlier");
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
}

// A message about a file named beyond the ANSI code page, into a pipe: the
// ANSI code page's bytes, line ends CR LF, as scripts have always read them
// (what a console shows: tests/windows/console_messages_test.sh).
TEST_F(BatchOnWindows, MessagesIntoAPipeKeepTheAnsiCodePagesBytes) {
    const QString missing = Native(u"Отчёт 報告 Café.rtf"_qs);
    const QString message = missing + u": File not found."_qs;
    const Outcome o = Run({"-q", missing});
    EXPECT_EQ(o.status, 1);
    EXPECT_TRUE(o.err.contains(message.toLocal8Bit() + "\r\n")) << o.err.constData();
    EXPECT_TRUE(o.err.contains("Caf\xe9.rtf: File not found.")) << o.err.constData();
}

// A folder on a file system too small for the texts: set by the Windows
// test run (scripts/test-windows.sh mounts one), else skipped.
TEST_F(BatchOnWindows, AFullDiskLeavesNoPartialFiles) {
    const QString small = qEnvironmentVariable("PLINTHOR_TEST_FULL_FOLDER");
    if (small.isEmpty()) GTEST_SKIP() << "PLINTHOR_TEST_FULL_FOLDER names no small file system";
    QStringList files;
    for (int i = 0; i < 6; ++i) files << Rtf(QStringLiteral("in\\doc%1.rtf").arg(i), "line\\par " + QByteArray(300000, 'a' + i));
    const Outcome toText = Run(QStringList{"--to-text", small, "-j", "2"} << files);
    EXPECT_EQ(toText.status, 1);
    EXPECT_FALSE(toText.err.contains("Error ")) << "the system's words, not a number: " << toText.err.constData();
    const QStringList written = QDir(small).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : written) {
        const QByteArray text = plinthor::testing::ReadFileBytes(small + u'\\' + name);
        EXPECT_TRUE(text.startsWith("line\r\n") && text.size() == 6 + 300000) << name.toStdString();
        QFile::remove(small + u'\\' + name);
    }
    EXPECT_LT(written.size(), 6);

    const QString earlier = small + u"\\r.txt"_qs;
    plinthor::testing::WriteFileBytes(earlier, "earlier");
    const Outcome output = Run(QStringList{"--output", earlier} << files);
    EXPECT_EQ(output.status, 3);
    EXPECT_EQ(plinthor::testing::ReadFileBytes(earlier), QByteArray("earlier"));
    EXPECT_EQ(QDir(small).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{u"r.txt"_qs});
    QFile::remove(earlier);
}

}  // namespace
}  // namespace plinthor::cli
