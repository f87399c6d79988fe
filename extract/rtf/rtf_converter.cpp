#include "extract/rtf/rtf_converter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "extract/rtf/rtf_codepages.h"
#include "extract/rtf/rtf_tokenizer.h"

namespace plinthor::rtf {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsBlank(char16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0xA0; }

// The growing UTF-16 text of one document. Writers reserve room first and
// then store through a raw pointer, so the hot loops pay no per-character
// capacity check.
class Utf16Buffer {
public:
    char16_t* Reserve(std::size_t n) {
        if (capacity_ - size_ < n) Grow(n);
        return data_.get() + size_;
    }
    void Commit(std::size_t n) { size_ += n; }
    void Put(char16_t u) {
        if (size_ == capacity_) Grow(1);
        data_[size_++] = u;
    }
    std::size_t Size() const { return size_; }
    char16_t At(std::size_t i) const { return data_[i]; }
    void Truncate(std::size_t n) { size_ = n; }
    void Clear() { size_ = 0; }
    QString Copy() const { return QString(reinterpret_cast<const QChar*>(data_.get()), static_cast<qsizetype>(size_)); }
    // Gives memory back after an unusually large document.
    void Trim(std::size_t keep) {
        if (capacity_ > keep) {
            data_.reset();
            capacity_ = size_ = 0;
        }
    }

private:
    void Grow(std::size_t n) {
        std::size_t cap = std::max<std::size_t>(capacity_ * 2, 4096);
        while (cap - size_ < n) cap *= 2;
        std::unique_ptr<char16_t[]> bigger(new char16_t[cap]);
        if (size_) std::memcpy(bigger.get(), data_.get(), size_ * sizeof(char16_t));
        data_ = std::move(bigger);
        capacity_ = cap;
    }

    std::unique_ptr<char16_t[]> data_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

enum class Dest : std::uint8_t {
    Body,            // text of the document (or of a container inside it)
    FontTable,       // font entries: numbers, charsets and names
    Footnote,        // a footnote or endnote body: not text, but \ftnalt matters
    Other,           // any other group whose text is not body text
};

// Character and destination state, copied at "{" and restored at "}".
struct GroupState {
    std::int32_t font = -1;  // -1: the document's default font
    std::size_t start = 0;  // out_ size when the group began its special part
    Dest dest = Dest::Body;
    std::uint8_t uc = 1;
    bool skip = false;          // the group's text is not body text
    bool hidden = false;        // \v
    bool deleted = false;       // \deleted
    bool fieldSkip = false;     // `skip` of the innermost \field group
    bool uprOuterSkip = false;  // `skip` outside the innermost \upr group
    // What closing this group has to do beyond restoring the state.
    enum class OnClose : std::uint8_t { Nothing, TextBox, ListMark, Numbering } onClose = OnClose::Nothing;
};

struct FontInfo {
    enum class Glyphs : std::uint8_t { Text, Symbol, Dingbats };
    int charset = -1;
    int cpg = 0;
    Glyphs glyphs = Glyphs::Text;
    bool nameDone = false;
    std::string name;
};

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

enum class NumberFormat : std::uint8_t { Arabic, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Chicago };

// Note numbers as word processors print them. Numbers past what any document
// holds fall back to digits, so a hostile \ftnstart cannot make a mark long.
std::u16string FormatNoteNumber(NumberFormat format, std::int64_t n) {
    constexpr std::int64_t kMaxNote = 99999;
    n = std::clamp<std::int64_t>(n, 1, kMaxNote);
    std::u16string s;
    const auto appendAscii = [&s](const std::string& a) {
        for (const char c : a) s.push_back(static_cast<char16_t>(c));
    };
    switch (format) {
    case NumberFormat::LowerAlpha:
    case NumberFormat::UpperAlpha:
        // a..z, then aa..zz, ...
        if (n <= 26 * 8) {
            const char16_t base = format == NumberFormat::LowerAlpha ? u'a' : u'A';
            s.assign(static_cast<std::size_t>((n - 1) / 26 + 1), static_cast<char16_t>(base + (n - 1) % 26));
            return s;
        }
        break;
    case NumberFormat::LowerRoman:
    case NumberFormat::UpperRoman:
        if (n < 4000) {
            static const struct { int value; const char* digits; } kRoman[] = {
                {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
            std::int64_t rest = n;
            for (const auto& r : kRoman)
                for (; rest >= r.value; rest -= r.value)
                    for (const char* d = r.digits; *d; ++d)
                        s.push_back(static_cast<char16_t>(format == NumberFormat::LowerRoman ? *d : *d - 32));
            return s;
        }
        break;
    case NumberFormat::Chicago:
        if (n <= 4 * 8) {
            static const char16_t kMarks[] = {u'*', 0x2020, 0x2021, 0x00A7};
            s.assign(static_cast<std::size_t>((n - 1) / 4 + 1), kMarks[(n - 1) % 4]);
            return s;
        }
        break;
    case NumberFormat::Arabic:
        break;
    }
    appendAscii(std::to_string(n));
    return s;
}

}  // namespace

QString ConvertResult::Description() const {
    switch (status) {
    case ConvertStatus::Ok:
    case ConvertStatus::Truncated:
        return {};
    case ConvertStatus::Empty:
        return QStringLiteral("The file is empty (0 bytes), so it holds no Rich Text Format document.");
    case ConvertStatus::NotRtf:
        return QStringLiteral("The file is not in Rich Text Format: it does not begin with {\\rtf.");
    }
    return {};
}

class RtfConverter::Impl {
public:
    Impl() { stack_.reserve(kMaxGroupDepth); }

    ConvertResult Convert(std::string_view bytes);

private:
    // --- document level ---
    void Reset();
    ConvertResult Finish(ConvertStatus status, std::size_t offset);

    // --- token handlers ---
    void OnGroupStart();
    bool OnGroupEnd();  // true when the root group closed
    bool OnWord(const Token& t, bool first, bool starred);  // true when the root group closed
    void OnSymbol(unsigned char c, bool first, bool& starred);
    void OnHexByte(unsigned char b);
    void OnText(const unsigned char* s, const unsigned char* e);
    void OnUnicode(const Token& t);
    // true when the skipped group was the root group
    bool SkipDestination(bool first, Dest dest = Dest::Other);

    // --- text output ---
    bool Muted() const { return st_->skip || st_->hidden || st_->deleted; }
    bool ConsumeSkipUnit() {
        if (ucSkip_ == 0) return false;
        --ucSkip_;
        return true;
    }
    const ByteDecoder& CurrentDecoder();
    void Emit(char16_t u);
    void EmitCharacter(char16_t u);  // a named character: counts as a skipped unit
    void EmitByte(unsigned char b, const ByteDecoder& d);
    void PrepareOutput(char16_t next);
    void FlushPending();
    void FlushSurrogate();
    void EmitNoteMark();
    void ConvertMarkToEndnote();
    void CaptureFontNameByte(unsigned char b);

    // --- structure ---
    void LineEnd(bool paragraph);
    void ParagraphEnd();
    void BreakIfLineHasText();
    void CellEnd();
    void RowEnd(bool nested);
    void CloseBox(const GroupState& s);
    void CloseNumbering(const GroupState& s);
    void RecomputeLineStart();

    CodePages codePages_;
    RtfTokenizer* tok_ = nullptr;
    Utf16Buffer out_;
    std::u16string scratch_;
    std::vector<GroupState> stack_;
    GroupState* st_ = nullptr;
    std::int64_t depth_ = 0;
    int ucSkip_ = 0;

    // document
    int docCp_ = kDefaultCodePage;
    int deff_ = 0;
    std::unordered_map<int, FontInfo> fonts_;
    FontInfo* fontEntry_ = nullptr;  // the font table entry being read
    std::uint32_t fontGen_ = 0;
    int cachedFont_ = -1;
    std::uint32_t cachedGen_ = ~0u;
    const ByteDecoder* cachedDecoder_ = nullptr;

    // bytes of a multi-byte code page waiting for the rest of their character
    std::vector<unsigned char> pending_;
    const ByteDecoder* pendingDecoder_ = nullptr;
    bool pendingNeedsTrail_ = false;
    char16_t highSurrogate_ = 0;
    bool separatorPending_ = false;

    // lines and table rows
    std::size_t lineStart_ = 0;     // where the current line begins in out_
    std::size_t lastParEnd_ = ~std::size_t{0};  // out_ size right after the last paragraph end
    std::size_t lastCellTab_ = ~std::size_t{0};
    std::size_t rowStart_ = 0;
    int cellsInRow_ = 0;

    // list marks: a \listtext or \pntext in this paragraph, and what the
    // innermost \*\pn group said
    bool listMarkInParagraph_ = false;
    bool numberingIsBullet_ = false;

    // footnote and endnote marks
    NumberFormat footnoteFormat_ = NumberFormat::Arabic;
    NumberFormat endnoteFormat_ = NumberFormat::LowerRoman;
    int footnoteStart_ = 1, endnoteStart_ = 1;
    std::int64_t footnotes_ = 0, endnotes_ = 0;
    std::size_t markStart_ = 0, markEnd_ = ~std::size_t{0};
};

void RtfConverter::Impl::Reset() {
    out_.Clear();
    stack_.clear();
    depth_ = 0;
    ucSkip_ = 0;
    docCp_ = kDefaultCodePage;
    deff_ = 0;
    fonts_.clear();
    fontEntry_ = nullptr;
    ++fontGen_;
    cachedDecoder_ = nullptr;
    pending_.clear();
    pendingDecoder_ = nullptr;
    pendingNeedsTrail_ = false;
    highSurrogate_ = 0;
    separatorPending_ = false;
    lineStart_ = 0;
    lastParEnd_ = lastCellTab_ = ~std::size_t{0};
    rowStart_ = 0;
    cellsInRow_ = 0;
    listMarkInParagraph_ = numberingIsBullet_ = false;
    footnoteFormat_ = NumberFormat::Arabic;
    endnoteFormat_ = NumberFormat::LowerRoman;
    footnoteStart_ = endnoteStart_ = 1;
    footnotes_ = endnotes_ = 0;
    markEnd_ = ~std::size_t{0};
}

ConvertResult RtfConverter::Impl::Convert(std::string_view bytes) {
    Reset();
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = begin + bytes.size();
    if (bytes.empty()) return Finish(ConvertStatus::Empty, 0);

    const unsigned char* p = begin;
    if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
    auto skipBlanks = [&](const unsigned char* q) {
        while (q < end && (*q == ' ' || *q == '\t' || *q == '\r' || *q == '\n')) ++q;
        return q;
    };
    p = skipBlanks(p);
    if (p == end || *p != '{') return Finish(ConvertStatus::NotRtf, static_cast<std::size_t>(p - begin));
    const unsigned char* word = skipBlanks(p + 1);
    if (end - word < 4 || std::memcmp(word, "\\rtf", 4) != 0)
        return Finish(ConvertStatus::NotRtf, static_cast<std::size_t>(p - begin));

    stack_.emplace_back();
    st_ = &stack_.back();
    depth_ = 1;

    RtfTokenizer tok(word, end);
    tok_ = &tok;
    const auto offsetOf = [&] { return static_cast<std::size_t>(word - begin) + tok.Offset(); };
    Token t;
    bool first = true;     // right after "{"
    bool starred = false;  // right after "{\*"
    while (tok.Next(t)) {
        switch (t.type) {
        case TokenType::GroupStart:
            OnGroupStart();
            first = true;
            starred = false;
            continue;
        case TokenType::GroupEnd:
            if (OnGroupEnd()) return Finish(ConvertStatus::Ok, offsetOf());
            break;
        case TokenType::ControlWord: {
            const KeywordInfo& k = *t.info;
            const bool isDestination = k.kind == KeywordKind::Skip || k.kind == KeywordKind::Destination;
            // "{\*\word" with a word we do not know as a destination: none of
            // it is text.
            const bool rootClosed = starred && !isDestination ? SkipDestination(true) : OnWord(t, first, starred);
            if (rootClosed) return Finish(ConvertStatus::Ok, offsetOf());
            break;
        }
        case TokenType::ControlSymbol:
            OnSymbol(t.symbol, first, starred);
            if (starred) continue;  // "{\*" still waits for its word
            break;
        case TokenType::HexByte:
            OnHexByte(t.symbol);
            break;
        case TokenType::Text:
            OnText(t.begin, t.end);
            break;
        case TokenType::Binary:
            ConsumeSkipUnit();  // the payload is data, never text
            break;
        }
        first = false;
        starred = false;
    }
    return Finish(ConvertStatus::Truncated, bytes.size());
}

ConvertResult RtfConverter::Impl::Finish(ConvertStatus status, std::size_t offset) {
    ConvertResult result;
    result.status = status;
    result.offset = offset;
    if (status == ConvertStatus::Ok || status == ConvertStatus::Truncated) {
        FlushPending();
        FlushSurrogate();
        // The last paragraph's mark ends the document, not a line.
        if (lastParEnd_ == out_.Size() && out_.Size() >= 2) out_.Truncate(out_.Size() - 2);
        result.text = out_.Copy();
    }
    constexpr std::size_t kKeepBuffer = std::size_t{32} << 20;
    out_.Trim(kKeepBuffer);
    if (stack_.capacity() > static_cast<std::size_t>(kMaxGroupDepth)) stack_.shrink_to_fit();
    return result;
}

// ---------------------------------------------------------------- groups

void RtfConverter::Impl::OnGroupStart() {
    FlushPending();
    ucSkip_ = 0;
    ++depth_;
    if (stack_.size() < static_cast<std::size_t>(kMaxGroupDepth)) {
        GroupState child = *st_;
        child.onClose = GroupState::OnClose::Nothing;
        stack_.push_back(child);
        st_ = &stack_.back();
    }
}

bool RtfConverter::Impl::OnGroupEnd() {
    FlushPending();
    ucSkip_ = 0;
    if (depth_ > static_cast<std::int64_t>(stack_.size())) {
        --depth_;  // a group past the depth limit: it pushed nothing
        return false;
    }
    const GroupState closing = *st_;
    if (depth_ == 1) return true;
    stack_.pop_back();
    st_ = &stack_.back();
    --depth_;
    switch (closing.onClose) {
    case GroupState::OnClose::Nothing: break;
    case GroupState::OnClose::TextBox: CloseBox(closing); break;
    case GroupState::OnClose::ListMark:
        if (out_.Size() > closing.start) listMarkInParagraph_ = true;
        break;
    case GroupState::OnClose::Numbering: CloseNumbering(closing); break;
    }
    return false;
}

bool RtfConverter::Impl::SkipDestination(bool first, Dest dest) {
    if (!first) {
        // The destination word came after other words of its group: the rest
        // of the group is not text, but it still has to be read token by token.
        st_->skip = true;
        st_->dest = dest;
        return false;
    }
    // Nothing inside is text: jump to the matching "}" without tokenizing
    // (pictures and blobs make up most bytes of many documents).
    if (!tok_->SkipGroup()) return false;  // truncated inside the group
    return OnGroupEnd();
}

// ---------------------------------------------------------------- words

bool RtfConverter::Impl::OnWord(const Token& t, bool first, bool /*starred*/) {
    const KeywordInfo& k = *t.info;
    switch (k.kind) {
    case KeywordKind::Unknown:
        return false;
    case KeywordKind::Skip:
        return SkipDestination(first);
    case KeywordKind::Char:
        EmitCharacter(k.codePoint);
        return false;
    case KeywordKind::Action:
    case KeywordKind::Destination:
        break;
    }
    const int p = t.hasParam ? t.param : 0;
    const auto setDocumentCodePage = [this](int cp) {
        FlushPending();
        docCp_ = cp;
        ++fontGen_;
    };
    switch (k.id) {
    case Keyword::k_ansi: setDocumentCodePage(1252); break;
    case Keyword::k_mac: setDocumentCodePage(10000); break;
    case Keyword::k_pc: setDocumentCodePage(437); break;
    case Keyword::k_pca: setDocumentCodePage(850); break;
    case Keyword::k_ansicpg:
        if (t.hasParam) setDocumentCodePage(NormalizeCodePage(p));
        break;
    case Keyword::k_deff:
        FlushPending();
        deff_ = p;
        ++fontGen_;
        break;
    case Keyword::k_fonttbl:
        st_->skip = true;
        st_->dest = Dest::FontTable;
        fontEntry_ = nullptr;
        break;
    case Keyword::k_f:
        if (st_->dest == Dest::FontTable) {
            fontEntry_ = &fonts_[p];
            *fontEntry_ = FontInfo{};
            ++fontGen_;
        } else {
            FlushPending();
            st_->font = p;
        }
        break;
    case Keyword::k_fcharset:
        if (st_->dest == Dest::FontTable && fontEntry_) {
            fontEntry_->charset = p;
            ++fontGen_;
        }
        break;
    case Keyword::k_cpg:
        if (st_->dest == Dest::FontTable && fontEntry_) {
            fontEntry_->cpg = p;
            ++fontGen_;
        }
        break;
    case Keyword::k_plain:
        FlushPending();
        st_->font = -1;
        st_->hidden = st_->deleted = false;
        break;
    case Keyword::k_u: OnUnicode(t); break;
    case Keyword::k_uc: st_->uc = static_cast<std::uint8_t>(std::clamp(p, 0, kMaxUnicodeSkip)); break;
    case Keyword::k_upr:
        st_->uprOuterSkip = st_->skip;
        st_->skip = true;
        break;
    case Keyword::k_ud: st_->skip = st_->uprOuterSkip; break;
    case Keyword::k_v: st_->hidden = !t.hasParam || p != 0; break;
    case Keyword::k_deleted: st_->deleted = !t.hasParam || p != 0; break;
    case Keyword::k_par:
        ucSkip_ = 0;
        ParagraphEnd();
        break;
    case Keyword::k_line:
    case Keyword::k_lbr:
        ucSkip_ = 0;
        if (!Muted()) LineEnd(false);
        break;
    case Keyword::k_page:
    case Keyword::k_sect:
    case Keyword::k_column:
        ucSkip_ = 0;
        if (!st_->skip) BreakIfLineHasText();
        break;
    case Keyword::k_cell:
    case Keyword::k_nestcell:
        ucSkip_ = 0;
        ++cellsInRow_;
        if (!st_->skip) CellEnd();
        break;
    case Keyword::k_row:
        ucSkip_ = 0;
        if (!st_->skip) RowEnd(false);
        break;
    case Keyword::k_nestrow:
        ucSkip_ = 0;
        if (!st_->skip) RowEnd(true);
        break;
    case Keyword::k_tab: EmitCharacter(u'\t'); break;
    case Keyword::k_field: st_->fieldSkip = st_->skip; break;
    case Keyword::k_fldrslt: st_->skip = st_->fieldSkip; break;
    case Keyword::k_footnote:
        st_->skip = true;
        st_->dest = Dest::Footnote;
        break;
    case Keyword::k_ftnalt:
        if (st_->dest == Dest::Footnote) ConvertMarkToEndnote();
        break;
    case Keyword::k_chftn:
        if (!ConsumeSkipUnit() && !Muted()) EmitNoteMark();
        break;
    case Keyword::k_ftnstart: footnoteStart_ = p; break;
    case Keyword::k_aftnstart: endnoteStart_ = p; break;
    case Keyword::k_ftnnar: footnoteFormat_ = NumberFormat::Arabic; break;
    case Keyword::k_ftnnalc: footnoteFormat_ = NumberFormat::LowerAlpha; break;
    case Keyword::k_ftnnauc: footnoteFormat_ = NumberFormat::UpperAlpha; break;
    case Keyword::k_ftnnrlc: footnoteFormat_ = NumberFormat::LowerRoman; break;
    case Keyword::k_ftnnruc: footnoteFormat_ = NumberFormat::UpperRoman; break;
    case Keyword::k_ftnnchi: footnoteFormat_ = NumberFormat::Chicago; break;
    case Keyword::k_aftnnar: endnoteFormat_ = NumberFormat::Arabic; break;
    case Keyword::k_aftnnalc: endnoteFormat_ = NumberFormat::LowerAlpha; break;
    case Keyword::k_aftnnauc: endnoteFormat_ = NumberFormat::UpperAlpha; break;
    case Keyword::k_aftnnrlc: endnoteFormat_ = NumberFormat::LowerRoman; break;
    case Keyword::k_aftnnruc: endnoteFormat_ = NumberFormat::UpperRoman; break;
    case Keyword::k_aftnnchi: endnoteFormat_ = NumberFormat::Chicago; break;
    case Keyword::k_listtext:
    case Keyword::k_pntext:
        FlushPending();
        st_->onClose = GroupState::OnClose::ListMark;
        st_->start = out_.Size();
        break;
    case Keyword::k_pn:
        // Old-style numbering. Word shows a bullet level's text even when
        // the writer left out the \pntext copy, so keep it for that case.
        if (!first) {
            st_->skip = true;
            break;
        }
        FlushPending();
        FlushSurrogate();
        separatorPending_ = false;
        numberingIsBullet_ = false;
        st_->onClose = GroupState::OnClose::Numbering;
        st_->start = out_.Size();
        break;
    case Keyword::k_pnlvlblt: numberingIsBullet_ = true; break;
    case Keyword::k_pnf:
        FlushPending();
        st_->font = p;
        break;
    case Keyword::k_shptxt:
    case Keyword::k_dptxbxtext:
        if (!Muted()) {
            // A text box is a frame of its own: its text must not run into
            // the words around its anchor.
            st_->onClose = GroupState::OnClose::TextBox;
            st_->start = out_.Size();
            FlushPending();
            if (out_.Size() > lineStart_ && !IsBlank(out_.At(out_.Size() - 1))) separatorPending_ = true;
        }
        break;
    default:
        break;  // containers (\shp, \object, \result, \listtext, ...): their text is text
    }
    return false;
}

void RtfConverter::Impl::OnSymbol(unsigned char c, bool first, bool& starred) {
    switch (c) {
    case '*':
        if (first) starred = true;  // "\*" only means something right after "{"
        return;
    case '~': EmitCharacter(0x00A0); return;
    case '_': EmitCharacter(0x2011); return;
    case '-': ConsumeSkipUnit(); return;  // an optional hyphen is invisible
    case '{':
    case '}':
    case '\\':
        if (ConsumeSkipUnit() || Muted()) return;
        EmitByte(c, CurrentDecoder());
        return;
    case '\n':
        ucSkip_ = 0;
        ParagraphEnd();
        return;
    default:
        return;  // \| \: and symbols nobody defined
    }
}

void RtfConverter::Impl::OnHexByte(unsigned char b) {
    if (ConsumeSkipUnit()) return;
    if (Muted()) {
        if (st_->dest == Dest::FontTable) CaptureFontNameByte(b);
        return;
    }
    EmitByte(b, CurrentDecoder());
}

void RtfConverter::Impl::OnUnicode(const Token& t) {
    ucSkip_ = 0;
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
    }
    ucSkip_ = st_->uc;
}

void RtfConverter::Impl::OnText(const unsigned char* s, const unsigned char* e) {
    if (ucSkip_) {
        for (; s < e && ucSkip_; ++s)
            if (*s != '\r' && *s != '\n') --ucSkip_;
        if (s == e) return;
    }
    if (Muted()) {
        if (st_->dest == Dest::FontTable)
            for (; s < e; ++s)
                if (*s != '\r' && *s != '\n') CaptureFontNameByte(*s);
        return;
    }
    const ByteDecoder& d = CurrentDecoder();
    if (d.multiByte || !pending_.empty() || highSurrogate_ || separatorPending_) {
        // Slow path until nothing is waiting; then the rest goes fast.
        while (s < e && (d.multiByte || !pending_.empty() || highSurrogate_ || separatorPending_)) {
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

// ---------------------------------------------------------------- output

const ByteDecoder& RtfConverter::Impl::CurrentDecoder() {
    const int font = st_->font < 0 ? deff_ : st_->font;
    if (cachedDecoder_ && font == cachedFont_ && fontGen_ == cachedGen_) return *cachedDecoder_;
    int cp = docCp_;
    const auto it = fonts_.find(font);
    if (it != fonts_.end()) {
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
    cachedDecoder_ = &codePages_.Get(cp);
    cachedFont_ = font;
    cachedGen_ = fontGen_;
    return *cachedDecoder_;
}

void RtfConverter::Impl::PrepareOutput(char16_t next) {
    FlushSurrogate();
    if (separatorPending_) {
        separatorPending_ = false;
        if (!IsBlank(next) && out_.Size() > lineStart_ && !IsBlank(out_.At(out_.Size() - 1))) out_.Put(u' ');
    }
}

void RtfConverter::Impl::Emit(char16_t u) {
    if (u == 0) return;
    if (highSurrogate_) {
        if (IsLowSurrogate(u)) {
            out_.Put(highSurrogate_);
            out_.Put(u);
            highSurrogate_ = 0;
            return;
        }
    }
    PrepareOutput(u);
    if (IsHighSurrogate(u)) {
        highSurrogate_ = u;  // waits for its low half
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
        if (!pending_.empty()) FlushPending();
        Emit(d.table[b]);
        return;
    }
    if (pendingDecoder_ != &d) {
        FlushPending();
        pendingDecoder_ = &d;
    }
    if (pendingNeedsTrail_) {
        // The trail byte of a double-byte character may be written raw
        // after an escaped lead byte.
        pending_.push_back(b);
        pendingNeedsTrail_ = false;
        return;
    }
    if (b < 0x80) {
        FlushPending();
        Emit(d.table[b]);
        return;
    }
    constexpr std::size_t kMaxPending = 4096;
    if (pending_.size() >= kMaxPending) FlushPending();
    pending_.push_back(b);
    pendingNeedsTrail_ = d.lead[b];
}

void RtfConverter::Impl::FlushPending() {
    if (pending_.empty()) return;
    scratch_.clear();
    codePages_.DecodeRun(*pendingDecoder_, pending_.data(), pending_.size(), scratch_);
    pending_.clear();
    pendingNeedsTrail_ = false;
    for (const char16_t u : scratch_) Emit(u);
}

void RtfConverter::Impl::FlushSurrogate() {
    if (!highSurrogate_) return;
    highSurrogate_ = 0;
    out_.Put(kReplacement);
}

void RtfConverter::Impl::EmitNoteMark() {
    FlushPending();
    ++footnotes_;
    const std::u16string mark = FormatNoteNumber(footnoteFormat_, std::int64_t{footnoteStart_} + footnotes_ - 1);
    PrepareOutput(mark.front());
    markStart_ = out_.Size();
    for (const char16_t u : mark) out_.Put(u);
    markEnd_ = out_.Size();
}

void RtfConverter::Impl::ConvertMarkToEndnote() {
    // The mark was written before its note said it is an endnote; endnotes
    // are counted and numbered on their own.
    if (markEnd_ != out_.Size() || footnotes_ == 0) return;
    out_.Truncate(markStart_);
    --footnotes_;
    ++endnotes_;
    for (const char16_t u : FormatNoteNumber(endnoteFormat_, std::int64_t{endnoteStart_} + endnotes_ - 1))
        out_.Put(u);
    markEnd_ = ~std::size_t{0};
}

void RtfConverter::Impl::CaptureFontNameByte(unsigned char b) {
    if (!fontEntry_ || fontEntry_->nameDone) return;
    if (b == ';') {
        fontEntry_->nameDone = true;
        fontEntry_->glyphs = GlyphsOfFontName(fontEntry_->name);
        ++fontGen_;
        return;
    }
    if (fontEntry_->name.size() < kMaxFontName) fontEntry_->name.push_back(static_cast<char>(b));
}

// ---------------------------------------------------------------- structure

void RtfConverter::Impl::LineEnd(bool paragraph) {
    FlushPending();
    FlushSurrogate();
    separatorPending_ = false;
    char16_t* o = out_.Reserve(2);
    o[0] = u'\r';
    o[1] = u'\n';
    out_.Commit(2);
    lineStart_ = out_.Size();
    if (paragraph) {
        lastParEnd_ = lineStart_;
        listMarkInParagraph_ = false;
    }
}

void RtfConverter::Impl::ParagraphEnd() {
    // A hidden or deleted paragraph mark joins its paragraph to the next.
    if (Muted()) return;
    LineEnd(true);
    if (cellsInRow_ == 0) rowStart_ = out_.Size();
}

void RtfConverter::Impl::BreakIfLineHasText() {
    FlushPending();
    FlushSurrogate();
    if (out_.Size() > lineStart_) LineEnd(true);
}

void RtfConverter::Impl::CellEnd() {
    FlushPending();
    FlushSurrogate();
    separatorPending_ = false;
    out_.Put(u'\t');
    lastCellTab_ = out_.Size();
}

void RtfConverter::Impl::RowEnd(bool nested) {
    FlushPending();
    FlushSurrogate();
    separatorPending_ = false;
    // Cells are separated, not terminated: the last cell's tab goes.
    if (out_.Size() == lastCellTab_ && out_.Size() > lineStart_) out_.Truncate(out_.Size() - 1);
    lastCellTab_ = ~std::size_t{0};
    // A row whose cells ended in a nested table or a paragraph end has already
    // ended its line; a row with nothing at all still gives its empty line.
    if (out_.Size() > lineStart_ || (!nested && out_.Size() == rowStart_)) LineEnd(true);
    if (!nested) {
        rowStart_ = out_.Size();
        cellsInRow_ = 0;
    }
}

void RtfConverter::Impl::CloseBox(const GroupState& box) {
    // The box's last paragraph mark ends the box, not a line of the page.
    if (lastParEnd_ == out_.Size() && out_.Size() >= box.start + 2) {
        out_.Truncate(out_.Size() - 2);
        lastParEnd_ = ~std::size_t{0};
        RecomputeLineStart();
    }
    if (out_.Size() > box.start) separatorPending_ = true;
}

void RtfConverter::Impl::CloseNumbering(const GroupState& pn) {
    if (numberingIsBullet_ && !listMarkInParagraph_ && out_.Size() > pn.start) {
        out_.Put(u'\t');
        listMarkInParagraph_ = true;
    } else {
        out_.Truncate(std::max(pn.start, lineStart_));
    }
}

void RtfConverter::Impl::RecomputeLineStart() {
    std::size_t i = out_.Size();
    while (i > 0 && out_.At(i - 1) != u'\n') --i;
    lineStart_ = i;
}

// ---------------------------------------------------------------- public

RtfConverter::RtfConverter() : impl_(std::make_unique<Impl>()) {}
RtfConverter::~RtfConverter() = default;

ConvertResult RtfConverter::Convert(std::string_view bytes) { return impl_->Convert(bytes); }

ConvertResult ConvertRtf(std::string_view bytes) {
    thread_local RtfConverter converter;
    return converter.Convert(bytes);
}

}  // namespace plinthor::rtf
