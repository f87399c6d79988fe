// One converter serves file after file on each thread, so nothing one
// document sets may reach the next: a code page, fonts, a \uc count or a
// \uN skip still pending, a list table and its counters, note numbering,
// bytes or half a surrogate pair waiting at the end, a hidden or skipped
// group or a text box still open when the input ends. Each case converts a
// document that leaves such state behind and then documents that would show
// it, with the same converter, whole and in tiny pieces, and expects exactly
// what a converter that never saw the first document gives.
//
// This test links only the converter, without Qt: it also shows that
// extract/rtf builds and works on its own.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "extract/rtf/rtf_converter.h"

namespace plinthor::rtf {
namespace {

class Joiner : public TextSink {
public:
    void Append(std::u16string_view piece) override { text += piece; }
    std::u16string text;
};

struct Outcome {
    ConvertStatus status;
    std::size_t offset;
    std::u16string text;
};

Outcome Whole(RtfConverter& converter, std::string_view rtf) {
    const ConvertResult r = converter.Convert(rtf);
    return {r.status, r.offset, std::u16string(r.text)};
}

Outcome InPieces(RtfConverter& converter, std::string_view rtf) {
    Joiner sink;
    const ConvertResult r = converter.Convert(rtf, sink);
    return {r.status, r.offset, sink.text};
}

void ExpectSame(const Outcome& reused, const Outcome& fresh) {
    EXPECT_EQ(static_cast<int>(reused.status), static_cast<int>(fresh.status));
    EXPECT_EQ(reused.offset, fresh.offset);
    EXPECT_EQ(reused.text, fresh.text);
}

// Documents whose text shows any state left over: text in the default code
// page and font, after \uN, in fonts 0 and 1, list paragraphs of \ls1 and
// \ls2, note marks, table cells; the last ends without its "}". Each is
// "{\rtf1 " and the body here.
const char* const kProbeBodies[] = {
    "plain \\'e9\\'e0 text\\par second line}",
    "\\u233?x \\u-10179?\\u-8694? y\\par}",
    "\\f0 a\\'82\\'a0b \\f1 c\\'61d\\par \\plain e\\'e9f}",
    "\\pard\\ls1 item\\par\\ls2\\ilvl1 sub\\par\\pard after}",
    "note{\\chftn}{\\footnote{\\chftn} body} more{\\chftn}\\par}",
    "\\trowd\\cellx1\\cellx2 a\\cell b\\cell\\row tail}",
    "truncated \\'e9 \\u233? text",
};

std::string Probe(const char* body) { return std::string("{\\rtf1 ") + body; }

struct Leftover {
    const char* what;
    const char* rtf;
};

const Leftover kLeftovers[] = {
    {"another code page", "{\\rtf1\\ansi\\ansicpg1251 \\'e9}"},
    {"a Mac code page, truncated", "{\\rtf1\\mac \\'8e"},
    {"\\uc0 at the root", "{\\rtf1\\uc0 \\u233 x}"},
    {"\\uc0 at the root, truncated", "{\\rtf1\\uc0 \\u233 x"},
    {"a \\uN skip pending at the end", "{\\rtf1\\uc5 \\u233"},
    {"a font table with a double-byte and a symbol font, and \\deff",
     "{\\rtf1{\\fonttbl{\\f0\\fcharset128 MS Mincho;}{\\f1\\fcharset2 Symbol;}{\\f2\\cpg1253 Greek;}}\\deff1 x}"},
    {"a font table open at the end", "{\\rtf1{\\fonttbl{\\f1\\fcharset128 Mincho;}{\\f0 Symbol"},
    {"a list table, counted",
     "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0\\levelstartat7{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
     "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01);}{\\levelnumbers\\'01;}}\\listid7}}"
     "{\\*\\listoverridetable{\\listoverride\\listid7\\ls1}{\\listoverride\\listid7\\ls2}}"
     "\\ls1 one\\par two\\par\\ls2\\ilvl1 three\\par}"},
    {"a list table open at the end", "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01"},
    {"a list paragraph open at the end", "{\\rtf1{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01*;}}\\listid1}}"
                                         "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 item"},
    {"a writer's list mark open at the end", "{\\rtf1\\ls1{\\listtext 1.\\tab"},
    {"old-style numbering open at the end", "{\\rtf1{\\*\\pn\\pnlvlblt{\\pntxtb o"},
    {"note numbering", "{\\rtf1\\ftnstart5\\ftnnruc\\aftnstart3\\aftnnchi a{\\chftn}{\\footnote\\ftnalt{\\chftn} e}}"},
    {"a note open at the end", "{\\rtf1 a{\\chftn}{\\footnote{\\chftn} body"},
    {"hidden text open at the end", "{\\rtf1 a{\\v hidden"},
    {"deleted text at the root", "{\\rtf1\\deleted gone"},
    {"an unknown destination open at the end", "{\\rtf1 a{\\*\\unknown{\\b x"},
    {"a field instruction open at the end", "{\\rtf1{\\field{\\*\\fldinst HYPERLINK "},
    {"\\upr open at the end", "{\\rtf1{\\upr{ascii}{\\*\\ud{uni"},
    {"a picture open at the end", "{\\rtf1 a{\\pict\\wmetafile8 0102"},
    {"a text box open at the end", "{\\rtf1 anchor{\\shp{\\*\\shpinst{\\shptxt box text\\par"},
    {"a text box closed just before the end", "{\\rtf1 anchor{\\shp{\\*\\shpinst{\\shptxt box}}}"},
    {"a table row open at the end", "{\\rtf1\\trowd\\cellx1 a\\cell b\\cell"},
    {"a double-byte character cut at the end", "{\\rtf1{\\fonttbl{\\f0\\fcharset128 M;}}\\f0 x\\'82"},
    {"UTF-8 bytes cut at the end", "{\\rtf1\\ansicpg65001 x\\'e2\\'82"},
    {"half a surrogate pair at the end", "{\\rtf1 x\\u-10179?"},
    {"groups nested past the limit", nullptr},
    {"not RTF", "plain words"},
    {"empty", ""},
};

TEST(RtfReuse, NothingOfOneDocumentReachesTheNext) {
    const std::string deep = "{\\rtf1{\\v " + std::string(20000, '{') + "x";
    RtfConverter fresh;
    RtfConverter freshPieces(3);
    for (const Leftover& leftover : kLeftovers) {
        const std::string first = leftover.rtf ? leftover.rtf : deep;
        for (const char* body : kProbeBodies) {
            const std::string probe = Probe(body);
            SCOPED_TRACE(std::string(leftover.what) + ", then " + probe);
            RtfConverter reused;
            RtfConverter reusedPieces(3);
            Whole(reused, first);
            InPieces(reusedPieces, first);
            ExpectSame(Whole(reused, probe), Whole(fresh, probe));
            ExpectSame(InPieces(reusedPieces, probe), InPieces(freshPieces, probe));
            // The other form after this one: the whole text after pieces and
            // the other way round.
            Whole(reused, first);
            ExpectSame(InPieces(reused, probe), InPieces(fresh, probe));
            InPieces(reusedPieces, first);
            ExpectSame(Whole(reusedPieces, probe), Whole(freshPieces, probe));
        }
    }
}

// The probes must show the state the leftovers set, or the test above would
// pass whatever the converter kept: with such state set at its start, each
// probe gives another text than alone.
TEST(RtfReuse, TheProbesShowWhatALeftoverWouldSet) {
    const struct {
        const char* state;  // between "{\rtf1" and the probe's body
        std::size_t probe;
    } cases[] = {
        {"\\ansi\\ansicpg1251 ", 0},
        {"{\\v ", 0},
        {"\\uc0 ", 1},
        {"{\\fonttbl{\\f0\\fcharset128 M;}{\\f1\\fcharset2 Symbol;}}", 2},
        {"{\\*\\listtable{\\list{\\listlevel{\\leveltext\\'01*;}}{\\listlevel{\\leveltext\\'01-;}}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid1\\ls2}}",
         3},
        {"\\ftnstart5\\ftnnruc ", 4},
        {"\\uc3\\u233", 5},
    };
    RtfConverter converter;
    for (const auto& c : cases) {
        const char* body = kProbeBodies[c.probe];
        SCOPED_TRACE(std::string(c.state) + body);
        const std::u16string alone(converter.Convert(Probe(body)).text);
        const std::u16string after(converter.Convert(std::string("{\\rtf1") + c.state + body).text);
        EXPECT_NE(after, alone);
    }
}

}  // namespace
}  // namespace plinthor::rtf
