// Code pages of RTF documents: which code page a \ansicpg, \fcharset or \cpg
// value means, and decoders that turn a document's 8-bit text into UTF-16.
//
// Single-byte code pages become a 256-entry table built once from iconv, so
// the hot loop is one table lookup per byte. Double-byte code pages (932,
// 936, 949, 950, 1361, ...) and UTF-8 decode whole byte runs through iconv
// (our own loop for UTF-8); their lead bytes are found by asking iconv, not
// from a hand-written table. The Symbol and Wingdings fonts are not code
// pages: they get tables of their own that map glyphs to real characters.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>

namespace plinthor::rtf {

// Sentinels beside real code page numbers.
inline constexpr int kCodePageSymbol = -2;    // Symbol font glyphs
inline constexpr int kCodePageDingbats = -3;  // Wingdings and similar fonts
inline constexpr int kCodePageUtf8 = 65001;
inline constexpr int kDefaultCodePage = 1252;

// A \ansicpg or \cpg value as a code page we can decode: old writers emit
// signed 16-bit values (-535 is 65001); 0, unknown and non-byte code pages
// (UTF-16) give 1252.
int NormalizeCodePage(int value);

// The code page of a font's \fcharset; 0 when the charset says "use the
// document's code page" (1, unknown values). kCodePageSymbol for 2.
int CodePageOfCharset(int charset);

struct ByteDecoder {
    int codePage = kDefaultCodePage;
    bool multiByte = false;      // bytes are collected and decoded as a run
    bool asciiIdentity = true;   // table[b] == b for every b below 0x80
    char16_t table[256] = {};    // single-byte code pages: every byte
    bool lead[256] = {};         // multi-byte: the byte needs a trail byte
};

// Decoders for one converter; not shared between threads (iconv handles
// carry state).
class CodePages {
public:
    CodePages();
    ~CodePages();
    CodePages(const CodePages&) = delete;
    CodePages& operator=(const CodePages&) = delete;

    // The decoder of a normalized code page or one of the sentinels above;
    // a code page iconv does not know falls back to 1252.
    const ByteDecoder& Get(int codePage);

    // Decodes a run of bytes of a multi-byte decoder, appending to `out`.
    // Invalid or incomplete sequences give U+FFFD and decoding resumes at the
    // next byte, so one bad byte never takes its neighbours with it.
    void DecodeRun(const ByteDecoder& decoder, const unsigned char* bytes, std::size_t size,
                   std::u16string& out);

private:
    struct Entry;
    std::unordered_map<int, std::unique_ptr<Entry>> entries_;
};

}  // namespace plinthor::rtf
