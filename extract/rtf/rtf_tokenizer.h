// RtfTokenizer turns RTF bytes into tokens: group start and end, control
// words (looked up in the keyword table, with an optional parameter),
// control symbols, \'hh bytes, runs of text bytes and \bin payloads. It knows
// nothing of destinations, fonts or code pages; the interpreter
// (rtf_converter.cpp) gives the tokens their meaning.
//
// It never reads outside [begin, end), never allocates, and has named limits
// for hostile input: a control word of any length is one token (longer than
// kMaxKeywordLength letters it is unknown), parameters saturate to int32, and
// a \bin length is clamped to the bytes that are left.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "extract/rtf/rtf_keywords.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define PLINTHOR_RTF_SSE2 1
#endif

namespace plinthor::rtf {

enum class TokenType : std::uint8_t {
    GroupStart,
    GroupEnd,
    ControlWord,    // info, hasParam, param
    ControlSymbol,  // symbol: the character after the backslash
    HexByte,        // symbol: the byte of \'hh
    Text,           // [begin, end): bytes other than { } and backslash (CR and LF included)
    Binary,         // [begin, end): the payload of \binN
};

struct Token {
    TokenType type = TokenType::Text;
    bool hasParam = false;
    unsigned char symbol = 0;
    std::int32_t param = 0;
    const KeywordInfo* info = nullptr;
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
};

class RtfTokenizer {
public:
    RtfTokenizer(const unsigned char* begin, const unsigned char* end)
        : begin_(begin), p_(begin), end_(end) {}

    // The next token; false at the end of the input. Always inlined into the
    // interpreter's loop, which asks for every token: the compiler weighs
    // inlining against the size of the file that holds the loop, and out of
    // line every token goes through memory (15% of the converter's speed).
    [[gnu::always_inline]] bool Next(Token& t);

    // Skips the rest of the group whose "{" was the last group start read,
    // including its "}". Escaped braces and \bin payloads do not count as
    // braces. Returns false when the input ends first.
    bool SkipGroup();

    std::size_t Offset() const { return static_cast<std::size_t>(p_ - begin_); }

private:
    static bool IsLetter(unsigned char c) { return static_cast<unsigned char>((c | 0x20) - 'a') < 26; }
    static bool IsDigit(unsigned char c) { return static_cast<unsigned char>(c - '0') < 10; }
    static bool IsSpecial(unsigned char c) { return c == '{' || c == '}' || c == '\\'; }
    static int HexValue(unsigned char c) {
        if (IsDigit(c)) return c - '0';
        const unsigned char l = c | 0x20;
        if (l >= 'a' && l <= 'f') return l - 'a' + 10;
        return -1;
    }

    // First byte at or after p that is "{", "}" or a backslash; end_ if none.
    const unsigned char* FindSpecial(const unsigned char* p) const;
    bool ReadControl(Token& t);
    void ReadParam(Token& t);

    const unsigned char* begin_;
    const unsigned char* p_;
    const unsigned char* end_;
};

inline const unsigned char* RtfTokenizer::FindSpecial(const unsigned char* p) const {
#ifdef PLINTHOR_RTF_SSE2
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i slash = _mm_set1_epi8('\\');
    while (end_ - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)),
                                         _mm_cmpeq_epi8(v, slash));
        const int mask = _mm_movemask_epi8(hit);
        if (mask != 0) return p + std::countr_zero(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end_ && !IsSpecial(*p)) ++p;
    return p;
}

inline bool RtfTokenizer::Next(Token& t) {
    while (p_ < end_) {
        const unsigned char c = *p_;
        if (c == '{') {
            ++p_;
            t.type = TokenType::GroupStart;
            return true;
        }
        if (c == '}') {
            ++p_;
            t.type = TokenType::GroupEnd;
            return true;
        }
        if (c == '\\') {
            if (ReadControl(t)) return true;
            continue;  // a malformed escape was dropped
        }
        t.type = TokenType::Text;
        t.begin = p_;
        p_ = FindSpecial(p_ + 1);
        t.end = p_;
        return true;
    }
    return false;
}

inline void RtfTokenizer::ReadParam(Token& t) {
    t.hasParam = false;
    t.param = 0;
    bool negative = false;
    if (p_ < end_ && *p_ == '-' && p_ + 1 < end_ && IsDigit(p_[1])) {
        negative = true;
        ++p_;
    }
    if (p_ >= end_ || !IsDigit(*p_)) return;
    // Digits keep being consumed after the value saturates, so an absurd
    // parameter is still one token and never leaks into the text.
    std::int64_t value = 0;
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    while (p_ < end_ && IsDigit(*p_)) {
        if (value < kCap) value = value * 10 + (*p_ - '0');
        ++p_;
    }
    if (value > kCap) value = kCap;
    if (negative) value = -value;
    if (value > std::numeric_limits<std::int32_t>::max()) value = std::numeric_limits<std::int32_t>::max();
    t.hasParam = true;
    t.param = static_cast<std::int32_t>(value);
}

inline bool RtfTokenizer::ReadControl(Token& t) {
    ++p_;  // the backslash
    if (p_ >= end_) return false;
    const unsigned char c = *p_;
    if (IsLetter(c)) {
        const unsigned char* name = p_;
        std::uint32_t hash = kKeywordHashSeed;
        while (p_ < end_ && IsLetter(*p_)) {
            hash = KeywordHashStep(hash, *p_);
            ++p_;
        }
        const auto length = static_cast<std::size_t>(p_ - name);
        t.info = &LookupKeyword(reinterpret_cast<const char*>(name), length, hash);
        ReadParam(t);
        if (p_ < end_ && *p_ == ' ') ++p_;  // the delimiting space belongs to the word
        if (t.info->id == Keyword::k_bin) {
            // The payload follows the delimiter and may hold any byte, braces
            // included. Zero or negative lengths carry nothing.
            t.type = TokenType::Binary;
            t.begin = p_;
            if (t.hasParam && t.param > 0) {
                const auto left = static_cast<std::size_t>(end_ - p_);
                const auto n = static_cast<std::size_t>(t.param);
                p_ += n < left ? n : left;
            }
            t.end = p_;
            return true;
        }
        t.type = TokenType::ControlWord;
        return true;
    }
    if (c == '\'') {
        if (end_ - p_ >= 3) {
            const int hi = HexValue(p_[1]);
            const int lo = HexValue(p_[2]);
            if (hi >= 0 && lo >= 0) {
                p_ += 3;
                t.type = TokenType::HexByte;
                t.symbol = static_cast<unsigned char>(hi * 16 + lo);
                return true;
            }
        }
        // A malformed escape is dropped (with a lone hex digit that belongs
        // to it); what follows is read again as text.
        ++p_;
        if (p_ < end_ && HexValue(*p_) >= 0) ++p_;
        return false;
    }
    ++p_;
    t.type = TokenType::ControlSymbol;
    // A backslash before a line end is a paragraph mark.
    t.symbol = (c == '\r' || c == '\n') ? static_cast<unsigned char>('\n') : c;
    return true;
}

inline bool RtfTokenizer::SkipGroup() {
    int depth = 1;
    const unsigned char* p = p_;
    while (true) {
        p = FindSpecial(p);
        if (p >= end_) {
            p_ = end_;
            return false;
        }
        const unsigned char c = *p++;
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (--depth == 0) {
                p_ = p;
                return true;
            }
        } else if (p < end_) {  // backslash
            if (IsLetter(*p)) {
                const unsigned char* name = p;
                while (p < end_ && IsLetter(*p)) ++p;
                if (p - name == 3 && name[0] == 'b' && name[1] == 'i' && name[2] == 'n') {
                    p_ = p;
                    Token t;
                    ReadParam(t);
                    if (p_ < end_ && *p_ == ' ') ++p_;
                    if (t.hasParam && t.param > 0) {
                        const auto left = static_cast<std::size_t>(end_ - p_);
                        const auto n = static_cast<std::size_t>(t.param);
                        p_ += n < left ? n : left;
                    }
                    p = p_;
                }
            } else {
                ++p;  // an escaped brace or backslash is not structure
            }
        }
    }
}

}  // namespace plinthor::rtf
