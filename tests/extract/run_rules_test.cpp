// The rules under every run, without a window.
#include <gtest/gtest.h>

#include "extract/distinct_texts.h"
#include "extract/run.h"
#include "extract/text_pieces.h"
#include "platform/paths.h"

namespace plinthor {
namespace {

// A text handed over in the given pieces.
class PiecesOf final : public TextPieces {
public:
    explicit PiecesOf(QStringList pieces) : pieces_(std::move(pieces)) {}
    bool Next(QStringView& piece) override {
        if (next_ >= pieces_.size()) return false;
        piece = pieces_[next_++];
        return true;
    }

private:
    QStringList pieces_;
    qsizetype next_ = 0;
};

QStringList LinesOf(TextPieces&& pieces) {
    QStringList lines;
    ForEachLine(pieces, [&lines](QStringView line) {
        lines << line.toString();
        return true;
    });
    return lines;
}

QStringList SplitLines(const QString& text) { return LinesOf(WholeText(text)); }

TEST(Lines, CutAtCrLfOnly) {
    const struct {
        QString text;
        QStringList lines;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("one"), {"one"}},
        {QStringLiteral("A\r\n\r\nB"), {"A", "", "B"}},
        {QStringLiteral("end\r\n"), {"end", ""}},
        {QStringLiteral("\r\n"), {"", ""}},
        {QStringLiteral("lone\rCR\nLF\n\r"), {"lone\rCR\nLF\n\r"}},
        {QStringLiteral("a\r\r\nb"), {"a\r", "b"}},
        {QStringLiteral(" pad \r\n\tx"), {" pad ", "\tx"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.text), c.lines) << c.text.toStdString();
        // The same text in pieces cut anywhere, a CR LF split between two
        // pieces and empty pieces among them, gives the same lines.
        for (qsizetype cut = 0; cut <= c.text.size(); ++cut)
            EXPECT_EQ(LinesOf(PiecesOf({c.text.left(cut), QString(), c.text.mid(cut)})), c.lines)
                << c.text.toStdString() << " cut at " << cut;
        QStringList single;
        for (const QChar ch : c.text) single << QString(ch);
        EXPECT_EQ(LinesOf(PiecesOf(single)), c.lines) << c.text.toStdString() << " one character a piece";
    }
}

TEST(Paths, NormalizePathAndFileName) {
    // Both systems' rules, on every system.
    const struct {
        const PathStyle& style;
        const char* in;
        const char* normalized;
    } cases[] = {
        {kPosixPaths, "/docs//a.rtf", "/docs/a.rtf"},
        {kPosixPaths, "//a.rtf", "/a.rtf"},  // root folder joined with a name
        {kPosixPaths, "/docs///a.rtf", "/docs//a.rtf"},  // one pass: three become two
        {kPosixPaths, "////server//x.rtf", "/server/x.rtf"},
        {kPosixPaths, "///", "/"},
        {kPosixPaths, "rel//x.rtf", "rel/x.rtf"},
        {kPosixPaths, "", ""},
        {kPosixPaths, "C:\\a\\\\b.rtf", "C:\\a\\\\b.rtf"},  // not its separator
        {kWindowsPaths, "C:\\docs\\\\a.rtf", "C:\\docs\\a.rtf"},
        {kWindowsPaths, "C:\\docs\\\\\\a.rtf", "C:\\docs\\\\a.rtf"},  // one pass: three become two
        {kWindowsPaths, "\\\\server\\share\\\\x.rtf", "\\\\server\\share\\x.rtf"},  // a network path keeps its two
        {kWindowsPaths, "\\a.rtf", "\\\\a.rtf"},  // a leading run is a network path's root
        {kWindowsPaths, "\\\\\\\\server\\x.rtf", "\\\\server\\x.rtf"},
        {kWindowsPaths, "\\\\server\\share\\x.rtf", "\\\\server\\share\\x.rtf"},
        {kWindowsPaths, "rel\\\\x.rtf", "rel\\x.rtf"},
        {kWindowsPaths, "C:/docs//a.rtf", "C:/docs//a.rtf"},  // slashes are left as they are
        {kWindowsPaths, "/docs//a.rtf", "/docs//a.rtf"},
        {kWindowsPaths, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(QString::fromUtf8(c.in), c.style).toStdString(), c.normalized) << c.in;

    const struct {
        const PathStyle& style;
        const char* path;
        const char* name;
    } names[] = {
        {kPosixPaths, "/docs/a.rtf", "a.rtf"},
        {kPosixPaths, "a.rtf", "a.rtf"},
        {kPosixPaths, "/docs/", ""},
        {kPosixPaths, "C:\\docs\\a.rtf", "C:\\docs\\a.rtf"},
        {kWindowsPaths, "C:\\docs\\a.rtf", "a.rtf"},
        {kWindowsPaths, "C:/docs/a.rtf", "a.rtf"},  // Qt hands paths out with slashes
        {kWindowsPaths, "C:\\docs/sub\\a.rtf", "a.rtf"},
        {kWindowsPaths, "\\\\server\\share\\", ""},
        {kWindowsPaths, "a.rtf", "a.rtf"},
    };
    for (const auto& c : names)
        EXPECT_EQ(FileNameOfPath(QString::fromUtf8(c.path), c.style).toStdString(), c.name) << c.path;

    // A file in the folder a style's examples show is found by its name.
    for (const PathStyle* style : {&kPosixPaths, &kWindowsPaths}) {
        const QString folder = QString::fromUtf16(style->exampleFolder);
        EXPECT_EQ(FileNameOfPath(folder + u"a.rtf"_qs, *style), u"a.rtf"_qs) << folder.toStdString();
        EXPECT_EQ(FileNameOfPath(folder, *style), QString()) << folder.toStdString();
    }

    // This system's rules are one of the two.
    EXPECT_TRUE(kSystemPaths.separator == kWindowsPaths.separator || kSystemPaths.separator == kPosixPaths.separator);
    EXPECT_EQ(NormalizePath(u"a"_qs + QChar(kPathSeparator) + QChar(kPathSeparator) + u"b"_qs),
              u"a"_qs + QChar(kPathSeparator) + u"b"_qs);
}

TEST(DistinctTexts, AnEmptyTextIsATextLikeAnyOther) {
    for (const bool emptyFirst : {true, false}) {
        DistinctTexts seen;
        if (!emptyFirst) {
            EXPECT_TRUE(seen.Insert(u"x"));
        }
        EXPECT_FALSE(seen.Contains(QStringView()));
        EXPECT_TRUE(seen.Insert(QStringView()));
        EXPECT_TRUE(seen.Contains(QStringView()));
        EXPECT_TRUE(seen.Contains(QString(u""_qs)));
        EXPECT_FALSE(seen.Insert(QStringLiteral("x").left(0)));
        EXPECT_TRUE(seen.Insert(u"y"));
        EXPECT_EQ(seen.Contains(u"x"), !emptyFirst);
    }
}

TEST(Run, ProgressPositionRoundsHalfToEven) {
    EXPECT_EQ(ProgressPosition(1, 4), 25);
    EXPECT_EQ(ProgressPosition(4, 4), 100);
    EXPECT_EQ(ProgressPosition(1, 3), 33);
    EXPECT_EQ(ProgressPosition(2, 3), 67);
    EXPECT_EQ(ProgressPosition(1, 8), 12);   // 12.5
    EXPECT_EQ(ProgressPosition(3, 8), 38);   // 37.5
    EXPECT_EQ(ProgressPosition(1, 200), 0);  // 0.5
}

TEST(Run, CheckValuesBecomeOptions) {
    // A greyed box (2) counts for "Remove duplicate results" but not for
    // "Show source filename next to extracted text".
    EXPECT_TRUE(OptionsFromCheckValues(2, 2).removeDuplicates);
    EXPECT_FALSE(OptionsFromCheckValues(2, 2).showSource);
    EXPECT_TRUE(OptionsFromCheckValues(1, 1).showSource);
    EXPECT_FALSE(OptionsFromCheckValues(0, 0).removeDuplicates);
    const struct {
        const char* stored;
        int value;
        const char* error;
    } cases[] = {{"0", 0, nullptr},   {"1", 1, nullptr},      {" 2 ", 2, nullptr},        {"0.5", 0, nullptr},
                 {"abc", 0, "Type mismatch"}, {"", 0, "Type mismatch"}, {"99999", 0, "Overflow"},
                 {"3", 0, "Invalid property value"}, {"-1", 0, "Invalid property value"}};
    for (const auto& c : cases) {
        const CheckValue v = ParseStoredCheckValue(QString::fromLatin1(c.stored));
        if (c.error) EXPECT_EQ(v.error.toStdString(), c.error) << c.stored;
        else EXPECT_EQ(v.value, c.value) << c.stored;
    }
}

}  // namespace
}  // namespace plinthor
