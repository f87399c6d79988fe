// Hostile and damaged input: every named limit, and a sweep that cuts real
// documents at every length. Each input sits in a buffer of exactly its size,
// so the sanitizer build catches any read past its end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringView>

#include <memory>
#include <string>

#include "extract/rtf/rtf_converter.h"
#include "extract/rtf/rtf_lists.h"

namespace plinthor::rtf {
namespace {

// Copies the input into a heap buffer of exactly its length, with no terminating NUL or spare
// capacity, so a sanitizer build flags any read even one byte past the end. An empty input still
// gets a one-byte allocation, but the view handed over has length zero.
ConvertResult ConvertExact(const std::string& bytes) {
    std::unique_ptr<char[]> exact(new char[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    // One converter is reused for every call on the thread, so each case also checks that a
    // conversion starts fresh after whatever the previous input left behind.
    thread_local RtfConverter converter;
    return converter.Convert(std::string_view(exact.get(), bytes.size()));
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string r;
    // Reserving the full size up front means a million repetitions build without repeated
    // regrowth; n of zero gives an empty string.
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

// A document with one list of the given levels (\listlevel groups), used
// by \ls1 in `body`.
std::string ListDocument(const std::string& levels, const std::string& body) {
    // The list is declared with \listid1 and the override table maps that id to \ls1, which is the
    // only name `body` can use to reach it.
    return "{\\rtf1{\\*\\listtable{\\list" + levels + "\\listid1}}" +
           "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}" + body + "}";
}

std::string ListLevelGroup(const std::string& text, const std::string& words = "\\levelnfc23") {
    return "{\\listlevel" + words + "{\\leveltext" + text + ";}}";
}

// `count` lists with ids 1..count, each with a bullet "x"; \ls1 names list
// `first`, \ls2 list `second`.
std::string ManyListsDocument(int count, int first, int second) {
    // Each list has one level whose text is the single character x, so a paragraph that finds its
    // list shows "x" and a tab before its text.
    std::string rtf = "{\\rtf1{\\*\\listtable";
    for (int id = 1; id <= count; ++id)
        rtf += "{\\list" + ListLevelGroup("\\'01x") + "\\listid" + std::to_string(id) + "}";
    rtf += "}{\\*\\listoverridetable{\\listoverride\\listid" + std::to_string(first) +
           "\\ls1}{\\listoverride\\listid" + std::to_string(second) + "\\ls2}}";
    // In the "more lists than are kept" case, \ls1 points at id kMaxLists + 1, which lies beyond
    // the lists kept, so "a" gets no mark. \ls2 points at id 7, so "b" gets "x\t", giving
    // "a\r\nx\tb".
    return rtf + "\\ls1 a\\par\\ls2 b}";
}

struct LimitCase {
    const char* name;
    std::string rtf;
    ConvertStatus status;
    QString text;
};

TEST(RtfLimits, HostileInputStaysBounded) {
    // Far deeper than kMaxGroupDepth. Text in groups past the cap is still expected to appear
    // ("xy"), and the nesting must not use a stack frame per brace.
    const std::size_t deep = 100000;
    const std::size_t pastCap = static_cast<std::size_t>(kMaxGroupDepth) + 5;
    const LimitCase cases[] = {
        {"deep nesting", "{\\rtf1 " + Repeat("{", deep) + "x" + Repeat("}", deep) + "y}", ConvertStatus::Ok,
         QStringLiteral("xy")},
        {"braces past the cap still match", "{\\rtf1 a" + Repeat("{", pastCap) + Repeat("}", pastCap) + "b}c",
         ConvertStatus::Ok, QStringLiteral("ab")},
        {"skipped group past the cap", "{\\rtf1 a" + Repeat("{", pastCap) + "{\\pict 00}" + Repeat("}", pastCap) + "b}",
         ConvertStatus::Ok, QStringLiteral("ab")},
        {"unclosed deep nesting", "{\\rtf1 " + Repeat("{", deep) + "x", ConvertStatus::Truncated, QStringLiteral("x")},
        {"megabyte control word", "{\\rtf1 a\\" + std::string(1 << 20, 'x') + " b}", ConvertStatus::Ok,
         QStringLiteral("ab")},
        {"megabyte parameter", "{\\rtf1 a\\fs" + std::string(1 << 20, '9') + " b}", ConvertStatus::Ok,
         QStringLiteral("ab")},
        {"negative saturated parameter", "{\\rtf1 \\u-" + std::string(40, '9') + " ?x}", ConvertStatus::Ok,
         QStringLiteral(u"\uFFFDx")},
        {"huge uc", "{\\rtf1\\uc2147483647 \\u65 " + std::string(100, 'z') + "}", ConvertStatus::Ok,
         QString(QStringLiteral("A") + QString(100 - kMaxUnicodeSkip, u'z'))},
        {"bin longer than the input", "{\\rtf1 a\\bin2147483647 }}}", ConvertStatus::Truncated, QStringLiteral("a")},
        {"bin of huge parameter in a skipped group", "{\\rtf1 a{\\*\\x\\bin99999999999999 }}b}",
         ConvertStatus::Truncated, QStringLiteral("a")},
        {"footnote numbers past any document", "{\\rtf1\\ftnstart2147483647\\ftnnrlc {\\chftn}{\\chftn}}",
         ConvertStatus::Ok, QStringLiteral("9999999999")},
        {"million empty groups", "{\\rtf1 a" + Repeat("{}", 1000000) + "b}", ConvertStatus::Ok, QStringLiteral("ab")},
        {"list levels past the ninth",
         ListDocument([] {
             std::string levels;
             // Ten levels, A through J. \ilvl99 in the body is expected to fall back to the ninth
             // level, whose text is "I".
             for (char c = 'A'; c <= 'J'; ++c) levels += ListLevelGroup(std::string("\\'01") + c);
             return levels;
         }(), "\\ls1\\ilvl99 x"),
         ConvertStatus::Ok, QStringLiteral("I\tx")},
        {"level text past its limit", ListDocument(ListLevelGroup("\\'ff" + std::string(300, 'x')), "\\ls1 y"),
         ConvertStatus::Ok, QString(static_cast<qsizetype>(kMaxLevelText), u'x') + QStringLiteral("\ty")},
        {"list number past its limit",
         ListDocument(ListLevelGroup("\\'02\\'00.", "\\levelnfc0\\levelstartat2147483647"), "\\ls1 a\\par b"),
         ConvertStatus::Ok, QStringLiteral("%1.\ta\r\n%1.\tb").arg(kMaxListNumber)},
        {"more lists than are kept", ManyListsDocument(static_cast<int>(kMaxLists) + 50, static_cast<int>(kMaxLists) + 1, 7),
         ConvertStatus::Ok, QStringLiteral("a\r\nx\tb")},
    };
    // Statuses are compared as ints, so a failure prints the two numbers, and SCOPED_TRACE names
    // the failing case.
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertResult r = ConvertExact(c.rtf);
        EXPECT_EQ(static_cast<int>(r.status), static_cast<int>(c.status));
        EXPECT_EQ(QStringView(r.text), c.text);
    }
}

// Every paragraph of a list shows its mark, but a file of nothing but
// paragraph marks must not turn a few bytes each into long numbers.
TEST(RtfLimits, ListMarksStayProportionalToTheInput) {
    // Four placeholders, each filled with the level number in lower-case Roman. Starting at 3888,
    // a single mark is "mmmdccclxxxviii." four times over, 64 characters before its tab.
    const std::string level = ListLevelGroup("\\'08\\'00.\\'00.\\'00.\\'00.", "\\levelnfc2\\levelstartat3888");
    constexpr qsizetype kParagraphs = 5000;  // a backslash and a line end each
    // Each "\\\n" is two bytes of input and one paragraph mark, so 5000 paragraphs cost only about
    // 10000 bytes.
    const std::string rtf = ListDocument(level, "\\ls1 " + Repeat("\\\n", kParagraphs));
    const ConvertResult r = ConvertExact(rtf);
    ASSERT_EQ(r.status, ConvertStatus::Ok);
    EXPECT_TRUE(QStringView(r.text).startsWith(QStringLiteral("mmmdccclxxxviii.mmmdccclxxxviii.mmmdccclxxxviii.mmmdccclxxxviii.\t\r\n")));
    // If every one of the 5000 paragraphs repeated the 65-character mark and its line end, the
    // output would be about 335000 characters. The bound allows about 2 per paragraph plus half
    // the input, so later marks must come out much shorter or not at all.
    EXPECT_LE(QStringView(r.text).size(), 2 * kParagraphs + static_cast<qsizetype>(rtf.size() / 2));
}

TEST(RtfLimits, ZeroBytesAreRefusedWithADescription) {
    const ConvertResult r = ConvertExact("");
    EXPECT_EQ(static_cast<int>(r.status), static_cast<int>(ConvertStatus::Empty));
    EXPECT_FALSE(r.Description().empty());
}

TEST(RtfLimits, OffsetTellsWhereReadingStopped) {
    const std::string doc = "{\\rtf1 a}trailing";
    // "{\\rtf1 a}" is 9 bytes, so the offset is 9: reading stops just past the closing brace, and
    // "trailing" is never read.
    EXPECT_EQ(ConvertExact(doc).offset, doc.find('}') + 1);
    const std::string notRtf = "  \r\nplain";
    const ConvertResult r = ConvertExact(notRtf);
    EXPECT_EQ(r.status, ConvertStatus::NotRtf);
    // The leading "  \r\n" is passed over before the header check fails, so the offset points at
    // the "p".
    EXPECT_EQ(r.offset, 4u);
    // A truncated document reports an offset equal to its whole length, here 10 bytes.
    EXPECT_EQ(ConvertExact("{\\rtf1 abc").offset, 10u);
}

// Cutting a document anywhere must give a clean answer: never a crash, a
// hang or a read past the end; and the full document converts completely.
TEST(RtfTruncation, EveryPrefixOfRealDocumentsConverts) {
    const QDir dir(QStringLiteral(PLINTHOR_TEST_DATA "/rtf/documents"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray all = f.readAll();
        const std::string bytes(all.constData(), static_cast<std::size_t>(all.size()));
        SCOPED_TRACE(name.toStdString());
        QString previous;
        // Converts every prefix, from zero bytes up to and including the whole file, which costs
        // time quadratic in the file's size.
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            const ConvertResult r = ConvertExact(bytes.substr(0, cut));
            if (cut == 0) {
                EXPECT_EQ(r.status, ConvertStatus::Empty);
            } else if (cut < 5) {
                // "{\rtf" is five bytes, so no shorter prefix can hold the header.
                EXPECT_EQ(r.status, ConvertStatus::NotRtf) << cut;
            } else if (cut < bytes.size() - 1) {
                EXPECT_EQ(r.status, ConvertStatus::Truncated) << cut;
            }
            if (r.HasText()) {
                // Output is held proportional to the input read: at most 4 characters per byte,
                // plus 16.
                EXPECT_LE(QStringView(r.text).size(), static_cast<qsizetype>(4 * cut + 16));
            }
            // After the last pass this holds the text of the full document, which must not be
            // empty.
            previous = QStringView(r.text).toString();
        }
        EXPECT_EQ(ConvertExact(bytes).status, ConvertStatus::Ok);
        EXPECT_FALSE(previous.isEmpty());
    }
}

}  // namespace
}  // namespace plinthor::rtf
