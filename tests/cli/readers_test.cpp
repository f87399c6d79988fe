// The bounded line reader behind --files-from and --text-set-file, and the
// escapes of what goes to the terminal.
#include <gtest/gtest.h>

#include <QBuffer>

#include "cli/line_reader.h"
#include "cli/terminal_text.h"

namespace plinthor::cli {
namespace {

using Status = LineReader::Status;

// Records what one ReadAll run saw: the lines returned before the first status other than Line,
// that status, and the reader's line number when it stopped.
struct Read {
    QList<QByteArray> lines;
    Status stop = Status::End;
    qint64 stopLine = 0;
};

// The bytes sit in a read-only QBuffer, so LineReader pulls them through a real QIODevice. Next is
// called until it returns anything but Line.
Read ReadAll(const QByteArray& bytes, qsizetype maxLine) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    LineReader reader(buffer, maxLine);
    Read out;
    QByteArray line;
    for (;;) {
        out.stop = reader.Next(line);
        if (out.stop != Status::Line) break;
        out.lines << line;
    }
    // At End this is the count of lines read, so a final line end opens no extra line (a followed
    // by CR LF gives 1). At TooLong or HasNul it is the number of the refused line.
    out.stopLine = reader.LineNumber();
    return out;
}

// CR LF, a lone CR and a lone LF each end one line, so a CR followed by CR LF gives two empty
// lines. A maxLine of 10 lets ten bytes through and refuses eleven, and nothing after a refused
// line is returned. Three leading bytes on a stream's first line are dropped, while the same bytes
// opening a later line are kept.
TEST(LineReader, LinesEndAsTheWindowsListsEndAndStopAtWhatNoTextHolds) {
    const QByteArray longLine(200000, 'x');  // past any one read of the device
    const struct {
        QByteArray bytes;
        qsizetype maxLine;
        QList<QByteArray> lines;
        Status stop;
        qint64 stopLine;
    } cases[] = {
        {"", 10, {}, Status::End, 0},
        {"a\r\nb\rc\nd", 10, {"a", "b", "c", "d"}, Status::End, 4},
        {"a\r\n", 10, {"a"}, Status::End, 1},
        {"a\n\n", 10, {"a", ""}, Status::End, 2},
        {"\r\r\n", 10, {"", ""}, Status::End, 2},
        {"\xEF\xBB\xBFlist\n", 10, {"list"}, Status::End, 1},
        {"a\n\xEF\xBB\xBF" "b", 10, {"a", "\xEF\xBB\xBF" "b"}, Status::End, 2},
        {"0123456789\n", 10, {"0123456789"}, Status::End, 1},
        {"ok\n01234567890\nnever", 10, {"ok"}, Status::TooLong, 2},
        {"ok\n" + longLine, 1000, {"ok"}, Status::TooLong, 2},
        {"ok\n" + longLine + "\n", 300000, {"ok", longLine}, Status::End, 2},
        {QByteArrayLiteral("a\nb\0c\nd\n"), 10, {"a"}, Status::HasNul, 2},
        {QByteArrayLiteral("\0"), 10, {}, Status::HasNul, 1},
    };
    for (const auto& c : cases) {
        const Read r = ReadAll(c.bytes, c.maxLine);
        EXPECT_EQ(r.lines, c.lines) << c.bytes.left(40).toStdString();
        EXPECT_EQ(r.stop, c.stop) << c.bytes.left(40).toStdString();
        EXPECT_EQ(r.stopLine, c.stopLine) << c.bytes.left(40).toStdString();
    }
    // A CR LF cut by the end of one read of the device is one line end.
    QByteArray split(64 * 1024 - 1, 'y');
    // The filler puts the CR last in the first 64 KiB. Getting two lines, not three, shows the LF
    // was not read as an empty line of its own.
    split += "\r\nnext";
    const Read r = ReadAll(split, 100000);
    EXPECT_EQ(r.lines.size(), 2);
    EXPECT_EQ(r.lines.value(1), "next");
}

// EscapedName works on raw bytes and EscapedForTerminal on decoded text. Both show ESC as
// backslash e and use the usual C escapes. Other control characters, DEL, C1 controls and every
// byte that is not valid UTF-8 become three-digit octal (0x7f gives 177). Valid multibyte
// characters are kept.
TEST(TerminalText, ControlCharactersAndBytesThatAreNotUtf8AreEscaped) {
    const struct {
        QByteArray name;
        const char* shown;
    } cases[] = {
        {"plain.rtf", "plain.rtf"},
        {"t\x1b]0;TITLE\a.rtf", "t\\e]0;TITLE\\a.rtf"},
        {"\x1b[2J", "\\e[2J"},
        {"tab\tnew\nline\rcr\b\f\v", "tab\\tnew\\nline\\rcr\\b\\f\\v"},
        {"\x01\x7f", "\\001\\177"},
        {"\xc2\x9b" "c1", "\\302\\233c1"},  // U+009B, the one-character escape
        {"bad\xff\xfe.rtf", "bad\\377\\376.rtf"},
        {"lat\xe9.rtf", "lat\\351.rtf"},
        {"\xe2\x82", "\\342\\202"},  // cut short
        {"\xed\xa0\x80", "\\355\\240\\200"},  // a surrogate's bytes
        {"caf\xc3\xa9 \xe5\xa0\xb1 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xe5\xa0\xb1 \xf0\x9f\x98\x80"},
        {"\xef\xbb\xbf" "a", "\xef\xbb\xbf" "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapedName(c.name).toUtf8(), QByteArray(c.shown)) << c.name.toStdString();
        const QString decoded = QString::fromUtf8(c.name);
        // EscapedForTerminal is checked only for names that come back unchanged from UTF-8
        // decoding and do not start with the last case's three bytes.
        if (decoded.toUtf8() == c.name && !c.name.startsWith("\xef\xbb\xbf")) {
            EXPECT_EQ(EscapedForTerminal(decoded).toUtf8(), QByteArray(c.shown)) << c.name.toStdString();
        }
    }
}

}  // namespace
}  // namespace plinthor::cli
