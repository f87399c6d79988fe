// CharsetDecoder on Windows: MultiByteToWideChar, the system's own decoder
// of the code pages RTF files name (there is no iconv for MinGW, and Qt
// without ICU knows only UTF-8 and Latin-1).
//
// MultiByteToWideChar has no state and no notion of "the input ends inside
// a character": it would turn a lead byte at the end of a piece into a
// character of its own. So the character boundaries are found here first,
// from the code page's lead-byte ranges, and only whole characters are
// handed over; a lead byte that ends the input is left for the caller's next
// piece (Stop::Incomplete), as iconv leaves it.
#include "platform/charset_decoder.h"

#include <windows.h>

#include <cstring>
#include <string_view>

namespace plinthor::platform {
namespace {

constexpr UINT kGb18030 = 54936;

// The Windows code page behind one of iconv's names (the names the
// converter asks for); 0 for a name that means nothing here.
UINT CodePageOfName(std::string_view name) {
    struct Named {
        std::string_view name;
        UINT codePage;
    };
    static constexpr Named kNames[] = {
        {"WINDOWS-874", 874},     {"MACINTOSH", 10000},        {"SHIFT_JIS", 932},
        {"BIG5", 950},            {"MAC-CYRILLIC", 10007},     {"EUC-CN", 20936},
        {"MACUKRAINIAN", 10017},  {"MAC-CENTRALEUROPE", 10029}, {"MAC-IS", 10079},
        {"KOI8-R", 20866},        {"KOI8-U", 21866},           {"EUC-JP", 20932},
        {"EUC-KR", 51949},        {"GB18030", kGb18030},
    };
    for (const Named& n : kNames)
        if (n.name == name) return n.codePage;
    const auto number = [](std::string_view digits) -> UINT {
        if (digits.empty() || digits.size() > 5) return 0;
        UINT value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return 0;
            value = value * 10 + static_cast<UINT>(c - '0');
        }
        return value;
    };
    if (name.starts_with("CP")) return number(name.substr(2));
    if (name.starts_with("ISO-8859-")) {
        const UINT part = number(name.substr(9));
        return part >= 1 && part <= 16 ? 28590 + part : 0;
    }
    return 0;
}

// What a code page's bytes are, learned once when the decoder opens.
struct Decoder {
    UINT codePage = 0;
    bool lead[256] = {};  // the byte starts a character of more than one byte
    int maxCharSize = 1;
};

Decoder* Open(const char* name) {
    if (!name) return nullptr;
    const UINT codePage = CodePageOfName(name);
    CPINFOEXW info{};
    if (codePage == 0 || !IsValidCodePage(codePage) || !GetCPInfoExW(codePage, 0, &info)) return nullptr;
    auto* d = new Decoder;
    d->codePage = codePage;
    d->maxCharSize = static_cast<int>(info.MaxCharSize);
    if (codePage == kGb18030) {
        // Its lead-byte ranges are not reported; 0x81-0xFE start two- and
        // four-byte characters.
        for (int b = 0x81; b <= 0xFE; ++b) d->lead[b] = true;
    } else {
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
            for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) d->lead[b] = true;
    }
    return d;
}

// The length of the character that starts at `s` (at most `left` bytes are
// there); 0 when the input ends inside it.
std::size_t CharacterLength(const Decoder& d, const unsigned char* s, std::size_t left) {
    if (!d.lead[s[0]]) return 1;
    if (left < 2) return 0;
    if (d.codePage == kGb18030 && s[1] >= 0x30 && s[1] <= 0x39) return left < 4 ? 0 : 4;
    return 2;
}

// Decodes one character of `length` bytes; the number of UTF-16 units
// written to `out` (room for 2), or 0 when the code page has no character
// for the bytes.
int DecodeOne(const Decoder& d, const char* s, std::size_t length, wchar_t* out) {
    return MultiByteToWideChar(d.codePage, MB_ERR_INVALID_CHARS, s, static_cast<int>(length), out, 2);
}

}  // namespace

CharsetDecoder::CharsetDecoder(const char* name) : handle_(Open(name)) {}

CharsetDecoder::~CharsetDecoder() { delete static_cast<Decoder*>(handle_); }

bool CharsetDecoder::IsOpen() const { return handle_ != nullptr; }

CharsetDecoder::Stop CharsetDecoder::Decode(const char*& in, std::size_t& inLeft, char16_t*& out,
                                            std::size_t& outLeft) {
    const Decoder& d = *static_cast<const Decoder*>(handle_);
    static_assert(sizeof(wchar_t) == sizeof(char16_t));
    while (inLeft > 0) {
        // The longest run of whole characters that surely fits the output:
        // one unit each, two for a four-byte GB18030 character.
        const auto* s = reinterpret_cast<const unsigned char*>(in);
        std::size_t taken = 0, units = 0;
        std::size_t next = 0;  // the length of the character after the run, 0 at an incomplete end
        while (taken < inLeft) {
            next = CharacterLength(d, s + taken, inLeft - taken);
            if (next == 0) break;
            const std::size_t need = next == 4 ? 2 : 1;
            if (units + need > outLeft) break;
            taken += next;
            units += need;
        }
        if (taken > 0) {
            auto* dst = reinterpret_cast<wchar_t*>(out);
            const int written = MultiByteToWideChar(d.codePage, MB_ERR_INVALID_CHARS, in, static_cast<int>(taken),
                                                    dst, static_cast<int>(outLeft));
            if (written > 0) {
                in += taken;
                inLeft -= taken;
                out += written;
                outLeft -= static_cast<std::size_t>(written);
                continue;
            }
            // Something in the run has no character: take the characters
            // before it one at a time and stop where it starts.
            while (inLeft > 0) {
                const std::size_t length = CharacterLength(d, reinterpret_cast<const unsigned char*>(in), inLeft);
                if (length == 0) return Stop::Incomplete;
                wchar_t one[2];
                const int n = DecodeOne(d, in, length, one);
                if (n == 0) return Stop::Invalid;
                if (static_cast<std::size_t>(n) > outLeft) return Stop::OutputFull;
                std::memcpy(out, one, static_cast<std::size_t>(n) * sizeof(char16_t));
                in += length;
                inLeft -= length;
                out += n;
                outLeft -= static_cast<std::size_t>(n);
            }
            return Stop::AllTaken;
        }
        return next == 0 ? Stop::Incomplete : Stop::OutputFull;
    }
    return Stop::AllTaken;
}

// No code page read here carries state from one character to the next.
void CharsetDecoder::Finish(char16_t*&, std::size_t&) {}

void CharsetDecoder::Reset() {}

}  // namespace plinthor::platform
