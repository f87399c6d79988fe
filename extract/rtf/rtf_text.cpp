// Text and its decoding: runs of text bytes, \'hh bytes and \uN characters,
// the decoder of the current font's code page, and every character's way
// into the output (surrogate pairs kept whole, multi-byte code pages decoded
// a run at a time, a blank after a text box). Note marks and font names,
// which are text the interpreter reads or writes itself, are here too.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "extract/rtf/rtf_interpreter.h"

namespace plinthor::rtf {
namespace {

constexpr std::size_t kMaxFontName = 64;

FontInfo::Glyphs GlyphsOfFontName(std::string name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    std::size_t start = name.find_first_not_of(" \t");
    if (start == std::string::npos) return FontInfo::Glyphs::Text;
    name.erase(0, start);
    for (char& c : name) c = static_cast<char>((c >= 'A' && c <= 'Z') ? c + 32 : c);
    if (name == "symbol") return FontInfo::Glyphs::Symbol;
    for (const char* prefix : {"wingdings", "webdings", "zapf dingbats", "zapfdingbats", "monotype sorts"})
        if (name.rfind(prefix, 0) == 0) return FontInfo::Glyphs::Dingbats;
    return FontInfo::Glyphs::Text;
}

// Note numbers past what any document holds are clamped, so a hostile
// \ftnstart cannot make a mark long.
std::u16string FormatNoteNumber(NumberFormat format, std::int64_t n) {
    constexpr std::int64_t kMaxNote = 99999;
    std::u16string s;
    AppendNumber(format, std::clamp<std::int64_t>(n, 1, kMaxNote), s);
    return s;
}

}  // namespace

void RtfConverter::Impl::OnText(const unsigned char* s, const unsigned char* e) {
    if (doc_.ucSkip) {
        for (; s < e && doc_.ucSkip; ++s)
            if (*s != '\r' && *s != '\n') --doc_.ucSkip;
        if (s == e) return;
    }
    if (Muted()) {
        if (st_->dest == Dest::FontTable) {
            for (; s < e; ++s)
                if (*s != '\r' && *s != '\n') CaptureFontNameByte(*s);
        } else if (st_->dest == Dest::LevelText || st_->dest == Dest::LevelNumbers) {
            for (; s < e; ++s)
                if (*s != '\r' && *s != '\n') CaptureListByte(*s, true);
        }
        return;
    }
    const ByteDecoder& d = CurrentDecoder();
    if (!doc_.paragraphOpen) [[unlikely]] {
        // Line ends in the file and blanks before a paragraph's first
        // character do not open it: the list mark goes before its text.
        for (; s < e && (*s == ' ' || (*s < 0x20 && *s != '\t')); ++s)
            if (*s == ' ') EmitByte(*s, d);
        if (s == e) return;
        OpenParagraph();
    }
    if (d.multiByte || !doc_.pending.empty() || doc_.highSurrogate || doc_.separatorPending) {
        // Slow path until nothing is waiting; then the rest goes fast.
        while (s < e && (d.multiByte || !doc_.pending.empty() || doc_.highSurrogate || doc_.separatorPending)) {
            const unsigned char c = *s++;
            if (c >= 0x20 || c == '\t') EmitByte(c, d);
        }
        if (s == e) return;
    }
    char16_t* o = out_.Reserve(static_cast<std::size_t>(e - s) + 16);
    std::size_t n = 0;
    const char16_t* table = d.table;
    if (d.asciiIdentity) {
        while (s < e) {
#ifdef PLINTHOR_RTF_SSE2
            const __m128i space = _mm_set1_epi8(0x20);
            const __m128i zero = _mm_setzero_si128();
            while (e - s >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                // Signed compare: bytes from 0x80 up are negative, so one test
                // finds both control characters and 8-bit bytes.
                const int mask = _mm_movemask_epi8(_mm_cmplt_epi8(v, space));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + n), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + n + 8), _mm_unpackhi_epi8(v, zero));
                if (mask != 0) {
                    const int plain = std::countr_zero(static_cast<unsigned>(mask));
                    n += static_cast<std::size_t>(plain);
                    s += plain;
                    break;
                }
                n += 16;
                s += 16;
            }
            if (s == e) break;
#endif
            const unsigned char c = *s++;
            if (c >= 0x20) o[n++] = c < 0x80 ? c : table[c];
            else if (c == '\t') o[n++] = u'\t';
        }
    } else {
        for (; s < e; ++s) {
            const unsigned char c = *s;
            if (c >= 0x20 || c == '\t') o[n++] = table[c];
        }
    }
    out_.Commit(n);
}

void RtfConverter::Impl::OnHexByte(unsigned char b) {
    if (ConsumeSkipUnit()) return;
    if (Muted()) {
        if (st_->dest == Dest::FontTable) CaptureFontNameByte(b);
        else if (st_->dest == Dest::LevelText || st_->dest == Dest::LevelNumbers) CaptureListByte(b, false);
        return;
    }
    EmitByte(b, CurrentDecoder());
}

void RtfConverter::Impl::OnUnicode(const Token& t) {
    doc_.ucSkip = 0;
    if (!t.hasParam) return;
    FlushPending();
    int v = t.param;
    if (v < 0) v += 65536;
    char16_t u = (v < 0 || v > 0xFFFF) ? kReplacement : static_cast<char16_t>(v);
    if (!Muted()) {
        // Symbol and Wingdings glyphs written as private-use characters.
        if (u >= 0xF020 && u <= 0xF0FF) {
            const ByteDecoder& d = CurrentDecoder();
            if (d.codePage == kCodePageSymbol || d.codePage == kCodePageDingbats) u = d.table[u - 0xF000];
        }
        Emit(u);
    } else if (st_->dest == Dest::LevelText) {
        if (ListLevel* level = CurrentLevel()) level->AddText(u, ListLevel::Unit::Utf16, false);
    }
    doc_.ucSkip = st_->uc;
}

// ---------------------------------------------------------------- output

const ByteDecoder& RtfConverter::Impl::CurrentDecoder() {
    const int font = st_->font < 0 ? doc_.defaultFont : st_->font;
    if (doc_.cachedDecoder && font == doc_.cachedFont && doc_.fontGeneration == doc_.cachedGeneration) return *doc_.cachedDecoder;
    doc_.cachedDecoder = &DecoderOfFont(font);
    doc_.cachedFont = font;
    doc_.cachedGeneration = doc_.fontGeneration;
    return *doc_.cachedDecoder;
}

const ByteDecoder& RtfConverter::Impl::DecoderOfFont(int font) {
    int cp = doc_.codePage;
    const auto it = doc_.fonts.find(font);
    if (it != doc_.fonts.end()) {
        const FontInfo& f = it->second;
        if (f.glyphs == FontInfo::Glyphs::Symbol) {
            cp = kCodePageSymbol;
        } else if (f.glyphs == FontInfo::Glyphs::Dingbats) {
            cp = kCodePageDingbats;
        } else if (f.cpg != 0) {
            cp = NormalizeCodePage(f.cpg);
        } else if (f.charset >= 0) {
            const int fromCharset = CodePageOfCharset(f.charset);
            if (fromCharset != 0) cp = fromCharset;
        }
    }
    return codePages_.Get(cp);
}

void RtfConverter::Impl::PrepareOutput(char16_t next) {
    FlushSurrogate();
    if (doc_.separatorPending) {
        doc_.separatorPending = false;
        if (!IsBlank(next) && out_.Size() > doc_.lineStart && !IsBlank(out_.Last())) out_.Put(u' ');
    }
}

void RtfConverter::Impl::Emit(char16_t u) {
    if (u == 0) return;
    if (doc_.highSurrogate) {
        if (IsLowSurrogate(u)) {
            out_.Put(doc_.highSurrogate);
            out_.Put(u);
            doc_.highSurrogate = 0;
            return;
        }
    }
    if (!doc_.paragraphOpen && u != u' ') OpenParagraph();
    PrepareOutput(u);
    if (IsHighSurrogate(u)) {
        doc_.highSurrogate = u;  // waits for its low half
        return;
    }
    out_.Put(IsLowSurrogate(u) ? kReplacement : u);
}

void RtfConverter::Impl::EmitCharacter(char16_t u) {
    if (ConsumeSkipUnit() || Muted()) return;
    FlushPending();
    Emit(u);
}

void RtfConverter::Impl::EmitByte(unsigned char b, const ByteDecoder& d) {
    if (!d.multiByte) {
        if (!doc_.pending.empty()) FlushPending();
        Emit(d.table[b]);
        return;
    }
    if (doc_.pendingDecoder != &d) {
        FlushPending();
        doc_.pendingDecoder = &d;
    }
    if (doc_.pendingNeedsTrail) {
        // The trail byte of a double-byte character may be written raw
        // after an escaped lead byte.
        doc_.pending.push_back(b);
        doc_.pendingNeedsTrail = false;
        return;
    }
    if (b < 0x80) {
        FlushPending();
        Emit(d.table[b]);
        return;
    }
    constexpr std::size_t kMaxPending = 4096;
    if (doc_.pending.size() >= kMaxPending) FlushPending();
    doc_.pending.push_back(b);
    doc_.pendingNeedsTrail = d.lead[b];
}

void RtfConverter::Impl::FlushPending() {
    if (doc_.pending.empty()) return;
    decoded_.clear();
    codePages_.DecodeRun(*doc_.pendingDecoder, doc_.pending.data(), doc_.pending.size(), decoded_);
    doc_.pending.clear();
    doc_.pendingNeedsTrail = false;
    for (const char16_t u : decoded_) Emit(u);
}

void RtfConverter::Impl::FlushSurrogate() {
    if (!doc_.highSurrogate) return;
    doc_.highSurrogate = 0;
    out_.Put(kReplacement);
}

// ---------------------------------------------------------------- notes and font names

void RtfConverter::Impl::EmitNoteMark() {
    FlushPending();
    ++doc_.footnotes;
    const std::u16string mark = FormatNoteNumber(doc_.footnoteFormat, std::int64_t{doc_.footnoteStart} + doc_.footnotes - 1);
    if (!doc_.paragraphOpen) OpenParagraph();
    PrepareOutput(mark.front());
    doc_.markStart = out_.Size();
    for (const char16_t u : mark) out_.Put(u);
    doc_.markEnd = out_.Size();
}

void RtfConverter::Impl::ConvertMarkToEndnote() {
    // The mark was written before its note said it is an endnote; endnotes
    // are counted and numbered on their own.
    if (doc_.markEnd != out_.Size() || doc_.footnotes == 0 || doc_.markStart < out_.Flushed()) return;
    out_.Truncate(doc_.markStart);
    --doc_.footnotes;
    ++doc_.endnotes;
    for (const char16_t u : FormatNoteNumber(doc_.endnoteFormat, std::int64_t{doc_.endnoteStart} + doc_.endnotes - 1))
        out_.Put(u);
    doc_.markEnd = kNoPosition;
}

void RtfConverter::Impl::CaptureFontNameByte(unsigned char b) {
    if (!doc_.fontEntry || doc_.fontEntry->nameDone) return;
    if (b == ';') {
        doc_.fontEntry->nameDone = true;
        doc_.fontEntry->glyphs = GlyphsOfFontName(doc_.fontEntry->name);
        ++doc_.fontGeneration;
        return;
    }
    if (doc_.fontEntry->name.size() < kMaxFontName) doc_.fontEntry->name.push_back(static_cast<char>(b));
}

}  // namespace plinthor::rtf
