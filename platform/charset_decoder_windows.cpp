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

// The Windows code pages behind one of iconv's names (the names the
// converter asks for), best first: a system without the exact one may have
// one that decodes a superset of its characters the same way. None for a
// name that means nothing here.
struct CodePageChoice {
    UINT best = 0;
    UINT superset = 0;
};

CodePageChoice CodePagesOfName(std::string_view name) {
    struct Named {
        std::string_view name;
        CodePageChoice pages;
    };
    static constexpr Named kNames[] = {
        {"WINDOWS-874", {874, 0}},      {"MACINTOSH", {10000, 0}},         {"SHIFT_JIS", {932, 0}},  // see JisForm
        {"BIG5", {950, 0}},             {"MAC-CYRILLIC", {10007, 0}},      {"EUC-CN", {20936, 936}},
        {"MACUKRAINIAN", {10017, 0}},   {"MAC-CENTRALEUROPE", {10029, 0}}, {"MAC-IS", {10079, 0}},
        {"KOI8-R", {20866, 0}},         {"KOI8-U", {21866, 0}},            {"EUC-JP", {20932, 0}},
        {"EUC-KR", {51949, 949}},       {"GB18030", {kGb18030, 936}},
    };
    for (const Named& n : kNames)
        if (n.name == name) return n.pages;
    const auto number = [](std::string_view digits) -> UINT {
        if (digits.empty() || digits.size() > 5) return 0;
        UINT value = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return 0;
            value = value * 10 + static_cast<UINT>(c - '0');
        }
        return value;
    };
    if (name.starts_with("CP")) return {number(name.substr(2)), 0};
    if (name.starts_with("ISO-8859-")) {
        const UINT part = number(name.substr(9));
        return {part >= 1 && part <= 16 ? 28590 + part : 0, 0};
    }
    return {};
}

// What a code page's bytes are, learned once when the decoder opens.
struct Decoder {
    UINT codePage = 0;
    bool lead[256] = {};          // the byte starts a character of more than one byte
    bool controlsAreText = false;  // 0x80-0x9F are the C1 controls (ISO 8859)
    bool jisForms = false;         // JisForm() applies
};

// Shift_JIS as the JIS X 0208 standard reads it (and iconv with it), where
// Windows reads code page 932, its own extension of Shift_JIS: the same
// bytes, eight characters in other forms. Each form on the left comes from
// one byte sequence only (0x5C, 0x7E, 0x8160, 0x8161, 0x817C, 0x8191,
// 0x8192, 0x81CA), so the characters can be put right after decoding.
wchar_t JisForm(wchar_t unit) {
    switch (unit) {
    case 0x005C: return 0x00A5;  // YEN SIGN
    case 0x007E: return 0x203E;  // OVERLINE
    case 0xFF5E: return 0x301C;  // WAVE DASH
    case 0x2225: return 0x2016;  // DOUBLE VERTICAL LINE
    case 0xFF0D: return 0x2212;  // MINUS SIGN
    case 0xFFE0: return 0x00A2;  // CENT SIGN
    case 0xFFE1: return 0x00A3;  // POUND SIGN
    case 0xFFE2: return 0x00AC;  // NOT SIGN
    default: return unit;
    }
}

void UseJisForms(const Decoder& d, wchar_t* units, int count) {
    if (!d.jisForms) return;
    for (int i = 0; i < count; ++i) units[i] = JisForm(units[i]);
}

bool IsPrivateUse(wchar_t unit) { return unit >= 0xE000 && unit <= 0xF8FF; }

// Where Windows and iconv disagree, the text is what both agree on, so a
// document reads the same on every system:
// - a double-byte character Windows gives from the private use area (the
//   user-defined characters of the East Asian code pages, which need the
//   user's own font) has no known text; a lead byte that starts only such
//   characters is no lead byte, but one byte without a character;
// - a byte that a code page leaves undefined, which Windows passes on as
//   the C1 control of the same value (0x81 in 1252), is no character.
bool IsKnownText(const Decoder& d, std::size_t length, const wchar_t* units, int count) {
    for (int i = 0; i < count; ++i) {
        if (length > 1 && IsPrivateUse(units[i])) return false;
        if (length == 1 && units[i] >= 0x80 && units[i] <= 0x9F && !d.controlsAreText) return false;
    }
    return true;
}

// True when some character that starts with `lead` has known text.
bool StartsKnownText(const Decoder& d, int lead) {
    char pairs[2 * 256];
    for (int t = 0; t < 256; ++t) {
        pairs[2 * t] = static_cast<char>(lead);
        pairs[2 * t + 1] = static_cast<char>(t);
    }
    for (int t = 0x21; t < 256; ++t) {
        wchar_t units[2];
        const int n = MultiByteToWideChar(d.codePage, MB_ERR_INVALID_CHARS, pairs + 2 * t, 2, units, 2);
        if (n > 0 && IsKnownText(d, 2, units, n)) return true;
    }
    return false;
}

Decoder* Open(const char* name) {
    if (!name) return nullptr;
    const CodePageChoice choice = CodePagesOfName(name);
    CPINFOEXW info{};
    UINT codePage = 0;
    for (const UINT candidate : {choice.best, choice.superset}) {
        if (candidate != 0 && IsValidCodePage(candidate) && GetCPInfoExW(candidate, 0, &info)) {
            codePage = candidate;
            break;
        }
    }
    if (codePage == 0) return nullptr;
    auto* d = new Decoder;
    d->codePage = codePage;
    d->controlsAreText = codePage >= 28591 && codePage <= 28606;
    d->jisForms = std::string_view(name) == "SHIFT_JIS";
    if (codePage == kGb18030) {
        // Its lead-byte ranges are not reported; 0x81-0xFE start two- and
        // four-byte characters.
        for (int b = 0x81; b <= 0xFE; ++b) d->lead[b] = true;
    } else {
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
            for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) d->lead[b] = StartsKnownText(*d, b);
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
// written to `out` (room for 2), or 0 when it has no known text.
int DecodeOne(const Decoder& d, const char* s, std::size_t length, wchar_t* out) {
    const int n = MultiByteToWideChar(d.codePage, MB_ERR_INVALID_CHARS, s, static_cast<int>(length), out, 2);
    if (n <= 0 || !IsKnownText(d, length, out, n)) return 0;
    UseJisForms(d, out, n);
    return n;
}

// True when `count` units decoded from a run may hold a character without
// known text (IsKnownText): the run is then decoded one character at a time.
bool MayHoldUnknown(const wchar_t* units, int count) {
    for (int i = 0; i < count; ++i)
        if ((units[i] >= 0x80 && units[i] <= 0x9F) || IsPrivateUse(units[i])) return true;
    return false;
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
        if (taken == 0) return next == 0 ? Stop::Incomplete : Stop::OutputFull;
        auto* dst = reinterpret_cast<wchar_t*>(out);
        const int written = MultiByteToWideChar(d.codePage, MB_ERR_INVALID_CHARS, in, static_cast<int>(taken), dst,
                                                static_cast<int>(outLeft));
        if (written > 0 && !MayHoldUnknown(dst, written)) {
            UseJisForms(d, dst, written);
            in += taken;
            inLeft -= taken;
            out += written;
            outLeft -= static_cast<std::size_t>(written);
            continue;
        }
        // Something in the run has no known text: take the characters
        // before it one at a time and stop where it starts.
        const char* end = in + taken;
        while (in < end) {
            const std::size_t length = CharacterLength(d, reinterpret_cast<const unsigned char*>(in), inLeft);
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
    }
    return Stop::AllTaken;
}

// No code page read here carries state from one character to the next.
void CharsetDecoder::Finish(char16_t*&, std::size_t&) {}

void CharsetDecoder::Reset() {}

}  // namespace plinthor::platform
