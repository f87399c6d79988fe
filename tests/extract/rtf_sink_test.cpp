// Text in pieces: whatever the piece size, the pieces a TextSink receives
// are the whole text, in order, none longer than asked and none ending on
// the first half of a surrogate pair. Tiny pieces make the converter hand
// text over after almost every token, so every place where it edits text it
// already wrote (trailing paragraph marks, row tabs, text boxes, old-style
// numbering, endnote marks) meets a flush.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringView>

#include <stdexcept>
#include <string>
#include <vector>

#include "extract/rtf/rtf_converter.h"
#include "support/piece_collector.h"

namespace plinthor::rtf {
namespace {

using plinthor::testing::PieceCollector;

QByteArray ReadAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::string_view View(const QByteArray& b) { return {b.constData(), static_cast<std::size_t>(b.size())}; }

// Converts `bytes` whole and through sinks of several piece sizes; every
// way must give the same status, offset and text.
void ExpectPiecesMakeTheWhole(std::string_view bytes, const std::string& what) {
    static RtfConverter whole;
    const ConvertResult expected = whole.Convert(bytes);
    for (const std::size_t units : {std::size_t{2}, std::size_t{3}, kDefaultPieceUnits}) {
        RtfConverter converter(units);
        PieceCollector sink;
        const ConvertResult r = converter.Convert(bytes, sink);
        SCOPED_TRACE(what + ", pieces of " + std::to_string(units));
        EXPECT_EQ(r.status, expected.status);
        EXPECT_EQ(r.offset, expected.offset);
        EXPECT_TRUE(r.text.empty());
        ASSERT_EQ(sink.Joined(), QStringView(expected.text));
        EXPECT_EQ(sink.Fault(units), "");
    }
}

TEST(RtfSink, PiecesOfEveryGoldenDocumentMakeItsText) {
    const QDir dir(QStringLiteral(PLINTHOR_TEST_DATA "/rtf/golden"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    ASSERT_GT(files.size(), 50);
    for (const QString& name : files) ExpectPiecesMakeTheWhole(View(ReadAll(dir.filePath(name))), name.toStdString());
}

TEST(RtfSink, PiecesOfEveryPrefixOfRealDocumentsMakeItsText) {
    const QDir dir(QStringLiteral(PLINTHOR_TEST_DATA "/rtf/documents"));
    const QStringList files = dir.entryList({QStringLiteral("*.rtf")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        const QByteArray all = ReadAll(dir.filePath(name));
        for (qsizetype cut = 0; cut <= all.size(); ++cut)
            ExpectPiecesMakeTheWhole(View(all).substr(0, static_cast<std::size_t>(cut)),
                                     name.toStdString() + " cut at " + std::to_string(cut));
    }
}

TEST(RtfSink, EditsOfTextAlreadyWrittenSurviveAFlush) {
    const char* cases[] = {
        // surrogate pairs on every boundary, and one left unpaired
        "{\\rtf1 a\\u55357?\\u56842?\\u55357?\\u56842?b\\u-10179?\\u-8694?\\uc0\\u-10240 c}",
        // a row's last tab, then the document's last paragraph mark
        "{\\rtf1\\trowd\\cellx1\\intbl a\\cell\\par\\cell\\row\\par}",
        // a text box's last paragraph mark, then a row's tab
        "{\\rtf1 a{\\shp{\\*\\shpinst{\\shptxt x\\cell\\par}}}\\row b\\par}",
        // old-style numbering dropped when it closes, long or short
        "{\\rtf1{\\*\\pn\\pnlvlbody{\\pntxtb aaaaaaaaaaaaaaaaaaaa}}x\\par{\\*\\pn\\pnlvlblt{\\pntxtb *}}y}",
        // a long note mark that its note turns into an endnote's
        "{\\rtf1\\ftnstart3888\\ftnnrlc a{\\chftn}{\\footnote\\ftnalt{\\chftn} n}\\par b}",
        // list marks from the list table
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc2{\\leveltext\\'02\\'00.;}}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 a\\par b\\par\\par}",
    };
    for (const char* rtf : cases) ExpectPiecesMakeTheWhole(rtf, rtf);
}

TEST(RtfSink, ALongDocumentArrivesInBoundedPieces) {
    std::string rtf = "{\\rtf1 ";
    for (int i = 0; i < 40000; ++i) rtf += "word \\u55357?\\u56842? w\\'e9rd\\par ";
    rtf += std::string(200000, 'x') + "}";  // one text token longer than a piece
    RtfConverter converter;
    PieceCollector sink;
    ASSERT_EQ(converter.Convert(rtf, sink).status, ConvertStatus::Ok);
    EXPECT_GT(sink.pieces.size(), 10u);
    EXPECT_EQ(sink.Fault(kDefaultPieceUnits), "");
    EXPECT_EQ(sink.Joined(), QStringView(converter.Convert(rtf).text));
}

TEST(RtfSink, ASinkThatThrowsLeavesTheConverterUsable) {
    class Refusing : public TextSink {
    public:
        void Append(std::u16string_view) override { throw std::runtime_error("disk full"); }
    };
    const std::string rtf = "{\\rtf1 " + std::string(100, 'a') + "\\par " + std::string(100, 'b') + "}";
    RtfConverter converter(16);
    Refusing refusing;
    EXPECT_THROW(converter.Convert(rtf, refusing), std::runtime_error);
    PieceCollector sink;
    EXPECT_EQ(converter.Convert(rtf, sink).status, ConvertStatus::Ok);
    EXPECT_EQ(sink.Joined(), QStringView(converter.Convert(rtf).text));
    EXPECT_EQ(sink.Joined().size(), 202);
}

}  // namespace
}  // namespace plinthor::rtf
