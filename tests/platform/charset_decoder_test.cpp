// CharsetDecoder, the system's converter behind the RTF code pages (iconv on
// Linux, MultiByteToWideChar on Windows): the same answers on both, as the
// converter relies on them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/charset_decoder.h"

namespace plinthor::platform {
namespace {

using Stop = CharsetDecoder::Stop;

struct Decoded {
    std::u16string text;
    Stop stop = Stop::AllTaken;
    std::size_t left = 0;  // input bytes not taken
};

Decoded Decode(CharsetDecoder& decoder, std::string_view bytes, std::size_t room = 64) {
    std::u16string out(room, u'\0');
    const char* in = bytes.data();
    std::size_t inLeft = bytes.size();
    char16_t* dst = out.data();
    std::size_t outLeft = room;
    Decoded d;
    d.stop = decoder.Decode(in, inLeft, dst, outLeft);
    d.left = inLeft;
    out.resize(room - outLeft);
    d.text = out;
    EXPECT_EQ(in, bytes.data() + (bytes.size() - inLeft)) << "the input moves on by what was taken";
    EXPECT_EQ(dst, out.data() + out.size()) << "the output moves on by what was written";
    return d;
}

TEST(CharsetDecoder, DecodesWholeCharactersAndSaysWhyItStopped) {
    const struct {
        const char* encoding;
        std::string_view bytes;
        std::size_t room;
        std::u16string text;
        Stop stop;
        std::size_t left;
    } cases[] = {
        {"CP1252", "caf\xe9 \x80", 64, u"café €", Stop::AllTaken, 0},
        {"CP1251", "\xcf\xf0\xe8", 64, u"При", Stop::AllTaken, 0},
        {"CP932", "\x82\xa0\x82\xa2", 64, u"あい", Stop::AllTaken, 0},
        {"CP936", "\xd6\xd0\xce\xc4", 64, u"中文", Stop::AllTaken, 0},
        {"CP950", "\xa4\xa4", 64, u"中", Stop::AllTaken, 0},
        // A lead byte that ends the input is left for the next piece.
        {"CP932", "a\x82\xa0\x82", 64, u"aあ", Stop::Incomplete, 1},
        {"CP936", "\xd6", 64, u"", Stop::Incomplete, 1},
        // A byte the code page leaves undefined, a lead byte with a byte
        // that cannot follow it: decoding stops where they start.
        {"CP1252", "ab\x81z", 64, u"ab", Stop::Invalid, 2},
        {"CP932", "a\x82\x0a", 64, u"a", Stop::Invalid, 2},
        // glibc's CP949 once stepped over an unmapped pair before saying so.
        {"CP949", "\xb0\xa1\xa2\xe8\xb0\xa1", 64, u"가", Stop::Invalid, 4},
        // No more room: what fits is written, the rest waits.
        {"CP1252", "abcdef", 4, u"abcd", Stop::OutputFull, 2},
        {"CP932", "\x82\xa0\x82\xa2\x82\xa4", 2, u"あい", Stop::OutputFull, 2},
    };
    for (const auto& c : cases) {
        CharsetDecoder decoder(c.encoding);
        ASSERT_TRUE(decoder.IsOpen()) << c.encoding;
        const Decoded d = Decode(decoder, c.bytes, c.room);
        EXPECT_EQ(d.text, c.text) << c.encoding << " " << c.bytes;
        EXPECT_EQ(d.stop, c.stop) << c.encoding << " " << c.bytes;
        EXPECT_EQ(d.left, c.left) << c.encoding << " " << c.bytes;
    }
}

TEST(CharsetDecoder, ADoubleByteCharacterSplitBetweenPiecesDecodesWhole) {
    // "日本語のテキスト" in code page 932, cut after every byte in turn: the
    // lead byte that ends one piece goes in front of the next, and the text
    // comes out whole whatever the cut.
    const std::string bytes = "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x65\x83\x4c\x83\x58\x83\x67";
    CharsetDecoder decoder("CP932");
    ASSERT_TRUE(decoder.IsOpen());
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
        decoder.Reset();
        const Decoded first = Decode(decoder, std::string_view(bytes).substr(0, cut));
        const std::string rest = bytes.substr(cut - first.left);
        const Decoded second = Decode(decoder, rest);
        EXPECT_EQ(first.stop, first.left ? Stop::Incomplete : Stop::AllTaken) << cut;
        EXPECT_EQ(second.stop, Stop::AllTaken) << cut;
        EXPECT_EQ(first.text + second.text, u"日本語のテキスト") << cut;
    }
}

TEST(CharsetDecoder, AnEncodingTheSystemDoesNotKnowIsNotOpen) {
    for (const char* name : {"NO-SUCH-ENCODING", "CP99999"}) EXPECT_FALSE(CharsetDecoder(name).IsOpen()) << name;
    EXPECT_FALSE(CharsetDecoder(nullptr).IsOpen());
}

}  // namespace
}  // namespace plinthor::platform
