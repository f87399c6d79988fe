// Hostile and damaged input: every named limit, and a sweep that cuts real
// documents at every length. Each input sits in a buffer of exactly its size,
// so the sanitizer build catches any read past its end.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <memory>
#include <string>

#include "extract/rtf/rtf_converter.h"

namespace plinthor::rtf {
namespace {

ConvertResult ConvertExact(const std::string& bytes) {
    std::unique_ptr<char[]> exact(new char[bytes.size() ? bytes.size() : 1]);
    if (!bytes.empty()) std::memcpy(exact.get(), bytes.data(), bytes.size());
    thread_local RtfConverter converter;
    return converter.Convert(std::string_view(exact.get(), bytes.size()));
}

std::string Repeat(const std::string& s, std::size_t n) {
    std::string r;
    r.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) r += s;
    return r;
}

struct LimitCase {
    const char* name;
    std::string rtf;
    ConvertStatus status;
    QString text;
};

TEST(RtfLimits, HostileInputStaysBounded) {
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
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ConvertResult r = ConvertExact(c.rtf);
        EXPECT_EQ(static_cast<int>(r.status), static_cast<int>(c.status));
        EXPECT_EQ(r.text, c.text);
    }
}

TEST(RtfLimits, ZeroBytesAreRefusedWithADescription) {
    const ConvertResult r = ConvertExact("");
    EXPECT_EQ(static_cast<int>(r.status), static_cast<int>(ConvertStatus::Empty));
    EXPECT_FALSE(r.Description().isEmpty());
}

TEST(RtfLimits, OffsetTellsWhereReadingStopped) {
    const std::string doc = "{\\rtf1 a}trailing";
    EXPECT_EQ(ConvertExact(doc).offset, doc.find('}') + 1);
    const std::string notRtf = "  \r\nplain";
    const ConvertResult r = ConvertExact(notRtf);
    EXPECT_EQ(r.status, ConvertStatus::NotRtf);
    EXPECT_EQ(r.offset, 4u);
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
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            const ConvertResult r = ConvertExact(bytes.substr(0, cut));
            if (cut == 0) {
                EXPECT_EQ(r.status, ConvertStatus::Empty);
            } else if (cut < 5) {
                EXPECT_EQ(r.status, ConvertStatus::NotRtf) << cut;
            } else if (cut < bytes.size() - 1) {
                EXPECT_EQ(r.status, ConvertStatus::Truncated) << cut;
            }
            if (r.HasText()) {
                EXPECT_LE(r.text.size(), static_cast<qsizetype>(4 * cut + 16));
            }
            previous = r.text;
        }
        EXPECT_EQ(ConvertExact(bytes).status, ConvertStatus::Ok);
        EXPECT_FALSE(previous.isEmpty());
    }
}

}  // namespace
}  // namespace plinthor::rtf
