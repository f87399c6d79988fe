/*
 * Maps RTF code page and charset numbers to decoders and turns a document's 8-bit text into
 * UTF-16. Get builds one ByteDecoder per code page on first use and caches it in entries_. Symbol
 * and Wingdings get fixed tables. UTF-8 marks every byte from 0x80 up as a lead byte. Any other
 * page opens a system CharsetDecoder and feeds it each byte alone to fill the table and the lead
 * flags. DecodeRun finds that system decoder again through the decoder's codePage in entries_, so
 * the page must already have gone through Get.
 */
#include "extract/rtf/rtf_codepages.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string_view>

#include "platform/charset_decoder.h"

namespace plinthor::rtf {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

// iconv's name for a code page; nullptr when the number means nothing to us.
const char* IconvName(int cp) {
    switch (cp) {
    case 437: case 737: case 775: case 850: case 852: case 855: case 857: case 860:
    case 861: case 862: case 863: case 864: case 865: case 866: case 869: case 1125: {
        // The name is formatted into a per-thread buffer, e.g. 866 gives "CP866"; the pointer
        // holds only until this thread formats the next name here.
        static thread_local char name[16];
        std::snprintf(name, sizeof name, "CP%d", cp);
        return name;
    }
    case 874: return "WINDOWS-874";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    case 1361: return "CP1361";
    case 10000: return "MACINTOSH";
    case 10001: return "SHIFT_JIS";
    case 10002: return "BIG5";
    case 10003: return "CP949";
    case 10007: return "MAC-CYRILLIC";
    case 10008: return "EUC-CN";
    case 10017: return "MACUKRAINIAN";
    case 10029: return "MAC-CENTRALEUROPE";
    case 10079: return "MAC-IS";
    case 20866: return "KOI8-R";
    case 21866: return "KOI8-U";
    case 20932: case 51932: return "EUC-JP";
    case 51936: return "EUC-CN";
    case 51949: return "EUC-KR";
    case 54936: return "GB18030";
    default: break;
    }
    // The offset gives the ISO part, e.g. 28592 gives ISO-8859-2 and 28605 gives ISO-8859-15;
    // 28600, 28601 and 28602 give nullptr.
    if (cp >= 28591 && cp <= 28606 && cp != 28600 && cp != 28601 && cp != 28602) {
        static thread_local char name[16];
        std::snprintf(name, sizeof name, "ISO-8859-%d", cp - 28590);
        return name;
    }
    return nullptr;
}

// Adobe Symbol encoding, 0x20..0xFE; 0 marks a byte the font leaves empty.
constexpr char16_t kSymbol[0xFF - 0x20] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B,  // 20
    0x0028, 0x0029, 0x2217, 0x002B, 0x002C, 0x2212, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393,  // 40
    0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9,  // 50
    0x039E, 0x03A8, 0x0396, 0x005B, 0x2234, 0x005D, 0x22A5, 0x005F,
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,  // 60
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF,
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9,  // 70
    0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                  // 80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                  // 90
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663,  // A0
    0x2666, 0x2665, 0x2660, 0x2194, 0x2190, 0x2191, 0x2192, 0x2193,
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,  // B0
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5,
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229,  // C0
    0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5,  // D0
    0x00AC, 0x2227, 0x2228, 0x21D4, 0x21D0, 0x21D1, 0x21D2, 0x21D3,
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,  // E0
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA,
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F,       // F0
    0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD,
};

// The Wingdings glyphs that Word offers as list bullets and check boxes. The
// rest of the font has no agreed Unicode form and keeps its private-use code
// (U+F000 + byte), as Word itself hands it out.
struct Glyph {
    // The Wingdings byte that Word stores for the glyph.
    unsigned char byte;
    char16_t unicode;
};
constexpr Glyph kDingbats[] = {
    {0x4A, 0x263A}, {0x6C, 0x25CF}, {0x6E, 0x25A0}, {0x6F, 0x25A1}, {0x71, 0x2751},
    {0x75, 0x25C6}, {0x76, 0x2756}, {0x77, 0x2B25}, {0xA7, 0x25AA}, {0xA8, 0x25FB},
    {0xD8, 0x27A2}, {0xE8, 0x2794}, {0xFB, 0x2717}, {0xFC, 0x2714}, {0xFD, 0x2612},
    {0xFE, 0x2611},
};

// Bytes 0x01..0x1F keep their value, and 0x20..0xFE come from kSymbol. A zero result (an empty
// slot, or 0xFF, which lies past the table) becomes U+F000 + byte, e.g. 0x80 gives U+F080.
void FillSymbol(ByteDecoder& d) {
    for (int b = 0; b < 256; ++b) {
        char16_t u = 0;
        if (b < 0x20) u = static_cast<char16_t>(b);
        else if (b < 0xFF) u = kSymbol[b - 0x20];
        d.table[b] = u ? u : static_cast<char16_t>(0xF000 + b);
    }
    d.asciiIdentity = false;
}

// Bytes up to 0x20 keep their value and all others start as U+F000 + byte; kDingbats then
// overrides its sixteen bytes, e.g. 0xFC gives U+2714.
void FillDingbats(ByteDecoder& d) {
    for (int b = 0; b < 256; ++b)
        d.table[b] = static_cast<char16_t>(b <= 0x20 ? b : 0xF000 + b);
    for (const Glyph& g : kDingbats) d.table[g.byte] = g.unicode;
    d.asciiIdentity = false;
}

// Only the lower half is set; entries from 0x80 up stay zero, and asciiIdentity keeps its default
// of true.
void FillAsciiIdentity(ByteDecoder& d) {
    for (int b = 0; b < 0x80; ++b) d.table[b] = static_cast<char16_t>(b);
}

// Decodes `in` whole and finishes; false on any error.
bool ConvertOnce(platform::CharsetDecoder& decoder, const char* in, std::size_t inSize, char16_t* out,
                 std::size_t& outUnits) {
    // Reset first, so state from an earlier call cannot shift this result.
    decoder.Reset();
    char16_t* dst = out;
    // outUnits is the room of `out` on entry and the units written on return.
    std::size_t dstLeft = outUnits;
    // Input left unconsumed (an incomplete or invalid sequence) counts as failure.
    if (decoder.Decode(in, inSize, dst, dstLeft) != platform::CharsetDecoder::Stop::AllTaken) return false;
    decoder.Finish(dst, dstLeft);
    outUnits = static_cast<std::size_t>(dst - out);
    return true;
}

}  // namespace

int NormalizeCodePage(int value) {
    // Signed 16-bit values wrap back, e.g. -535 + 65536 = 65001.
    if (value < 0 && value >= -32768) value += 65536;
    if (value == kCodePageUtf8) return value;
    if (value == 20127 || value == 28591) return 1252;  // ASCII and Latin-1: 1252 is a superset
    // Zero and any number IconvName does not know, e.g. 1200, give 1252.
    return IconvName(value) ? value : kDefaultCodePage;
}

int CodePageOfCharset(int charset) {
    switch (charset) {
    case 0: return 1252;
    case 2: return kCodePageSymbol;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 89: return 10007;
    case 88: return 10029;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: break;
    }
    // Some writers put a code page number where the charset belongs.
    if (charset > 255 && (IconvName(charset) || charset == kCodePageUtf8)) return NormalizeCodePage(charset);
    // Zero tells the caller to use the document's code page; charset 1 and unknown values land
    // here.
    return 0;
}

struct CodePages::Entry {
    ByteDecoder decoder;
    // Null for Symbol, Dingbats, UTF-8 and the Latin-1 fallback, so DecodeRun uses the table for
    // those.
    std::unique_ptr<platform::CharsetDecoder> system;  // the system's decoder of a code page it knows
};

CodePages::CodePages() = default;
CodePages::~CodePages() = default;

const ByteDecoder& CodePages::Get(int codePage) {
    auto it = entries_.find(codePage);
    // Later calls return the cached decoder, so each page is built and probed once per CodePages.
    if (it != entries_.end()) return it->second->decoder;

    auto entry = std::make_unique<Entry>();
    ByteDecoder& d = entry->decoder;
    d.codePage = codePage;
    if (codePage == kCodePageSymbol) {
        FillSymbol(d);
    } else if (codePage == kCodePageDingbats) {
        FillDingbats(d);
    } else if (codePage == kCodePageUtf8) {
        d.multiByte = true;
        FillAsciiIdentity(d);
        for (int b = 0x80; b < 0x100; ++b) d.lead[b] = true;
    } else {
        auto system = std::make_unique<platform::CharsetDecoder>(IconvName(codePage));
        if (!system->IsOpen()) {
            // The 1252 decoder is returned, but nothing is stored under codePage, so a later Get
            // of the same page tries to open it again.
            if (codePage != kDefaultCodePage) return Get(kDefaultCodePage);
            // Without iconv's 1252 the bytes still come out as Latin-1.
            for (int b = 0; b < 256; ++b) d.table[b] = static_cast<char16_t>(b);
        } else {
            platform::CharsetDecoder& decoder = *system;
            // The decoder object lives on the heap, so the reference stays valid after ownership
            // moves into the entry.
            entry->system = std::move(system);
            // Ask the system what each byte is on its own: a character, the
            // start of a longer sequence, or nothing.
            for (int b = 0; b < 256; ++b) {
                const char byte = static_cast<char>(b);
                char16_t units[4];
                std::size_t n = 4;
                decoder.Reset();
                const char* src = &byte;
                std::size_t srcLeft = 1;
                char16_t* dst = units;
                std::size_t dstLeft = 4;
                // A high byte the system reports as incomplete on its own starts a longer
                // sequence. Its table slot holds U+FFFD, since the real character needs the trail
                // byte that DecodeRun supplies.
                if (decoder.Decode(src, srcLeft, dst, dstLeft) == platform::CharsetDecoder::Stop::Incomplete &&
                    b >= 0x80) {
                    d.lead[b] = true;
                    d.multiByte = true;
                    d.table[b] = kReplacement;
                    continue;
                }
                // A byte counts only when it decodes to exactly one UTF-16 unit; anything else
                // gives U+FFFD, except byte 0, which stays 0.
                if (ConvertOnce(decoder, &byte, 1, units, n) && n == 1) d.table[b] = units[0];
                else d.table[b] = b == 0 ? 0 : kReplacement;
            }
            // A single byte below 0x80 that maps elsewhere clears asciiIdentity.
            for (int b = 0; b < 0x80; ++b)
                if (d.table[b] != b) d.asciiIdentity = false;
        }
    }
    // The reference is taken before the move; the map owns the Entry through a unique_ptr, so the
    // reference survives rehashing.
    const ByteDecoder& result = entry->decoder;
    entries_.emplace(codePage, std::move(entry));
    return result;
}

namespace {

// UTF-8 with every invalid or incomplete sequence replaced by one U+FFFD.
void DecodeUtf8(const unsigned char* s, std::size_t n, std::u16string& out) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0, min = 0;
        // The lead ranges reject C0, C1 and F5..FF. `min` catches overlong forms, e.g. E0 80 80
        // builds 0, which is below 0x800 and so gives U+FFFD.
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; min = 0x80; }
        else if (c >= 0xE0 && c <= 0xEF) { extra = 2; cp = c & 0x0F; min = 0x800; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; min = 0x10000; }
        else { out.push_back(kReplacement); ++i; continue; }
        std::size_t j = i + 1;
        // All trail bytes must lie inside the input; a sequence cut off at the end fails here.
        bool ok = i + extra < n;
        for (int k = 0; ok && k < extra; ++k, ++j) {
            if ((s[j] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (s[j] & 0x3F);
        }
        // A failure advances one byte only, so a valid sequence that begins inside the bad one is
        // still read.
        if (!ok || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Code points above the BMP become a surrogate pair, e.g. U+1F600: 0xF600 >> 10 = 0x3D
        // gives D83D, and 0xF600 & 0x3FF = 0x200 gives DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
}

}  // namespace

void CodePages::DecodeRun(const ByteDecoder& decoder, const unsigned char* bytes, std::size_t size,
                          std::u16string& out) {
    if (size == 0) return;
    if (decoder.codePage == kCodePageUtf8) {
        DecodeUtf8(bytes, size, out);
        return;
    }
    auto it = entries_.find(decoder.codePage);
    // Pages without a system decoder map byte by byte through the table.
    if (it == entries_.end() || !it->second->system) {
        for (std::size_t i = 0; i < size; ++i) out.push_back(decoder.table[bytes[i]]);
        return;
    }
    platform::CharsetDecoder& system = *it->second->system;
    system.Reset();
    const char* src = reinterpret_cast<const char*>(bytes);
    std::size_t srcLeft = size;
    // Output goes through a fixed 256-unit buffer; OutputFull loops back with src and srcLeft
    // already advanced.
    char16_t chunk[256];
    while (true) {
        char16_t* dst = chunk;
        std::size_t dstLeft = std::size(chunk);
        const platform::CharsetDecoder::Stop stop = system.Decode(src, srcLeft, dst, dstLeft);
        out.append(chunk, static_cast<std::size_t>(dst - chunk));
        if (stop == platform::CharsetDecoder::Stop::AllTaken) {
            // All input taken; write what a stateful encoding still holds.
            dst = chunk;
            dstLeft = std::size(chunk);
            system.Finish(dst, dstLeft);
            out.append(chunk, static_cast<std::size_t>(dst - chunk));
            return;
        }
        // Any other stop means the bytes at src start no character.
        if (stop == platform::CharsetDecoder::Stop::OutputFull) continue;
        // No character starts here. A lead byte with a plausible trail byte
        // is one unmapped character; anything else is one bad byte, and
        // decoding resumes right after it.
        const auto lead = static_cast<unsigned char>(src[0]);
        // A lead byte followed by a byte from 0x40 up is skipped as one unmapped character, e.g.
        // 81 40 gives one U+FFFD. A lead byte followed by 81 20 gives U+FFFD, then the 20 is
        // decoded.
        const std::size_t bad =
            (decoder.lead[lead] && srcLeft >= 2 && static_cast<unsigned char>(src[1]) >= 0x40) ? 2 : 1;
        out.push_back(kReplacement);
        src += bad;
        srcLeft -= bad;
        // The reset drops whatever partial state the failed sequence left, before decoding
        // resumes.
        system.Reset();
        if (srcLeft == 0) return;
    }
}

}  // namespace plinthor::rtf
