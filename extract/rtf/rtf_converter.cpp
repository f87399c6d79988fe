#include "extract/rtf/rtf_converter.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "extract/rtf/rtf_codepages.h"
#include "extract/rtf/rtf_lists.h"
#include "extract/rtf/rtf_tokenizer.h"

namespace plinthor::rtf {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool IsBlank(char16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0xA0; }

// The growing UTF-16 text of one document. Writers reserve room first and
// then store through a raw pointer, so the hot loops pay no per-character
// capacity check. Positions count from the document's start: units handed
// to a sink (Flush) leave the buffer but stay counted.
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
    std::size_t Size() const { return flushed_ + size_; }
    std::size_t Flushed() const { return flushed_; }
    std::size_t Held() const { return size_; }
    char16_t At(std::size_t i) const { return data_[i - flushed_]; }
    // The last unit, handed over or not; 0 when there is none.
    char16_t Last() const { return size_ ? data_[size_ - 1] : lastFlushed_; }
    // Text already handed over cannot be taken back.
    void Truncate(std::size_t n) { size_ = n > flushed_ ? n - flushed_ : 0; }
    void Clear() {
        size_ = flushed_ = 0;
        lastFlushed_ = 0;
    }
    QString Copy() const { return QString(reinterpret_cast<const QChar*>(data_.get()), static_cast<qsizetype>(size_)); }
    // Hands the units before position `upTo` to `sink` in pieces of at most
    // `pieceUnits` (at least 2), never cutting a surrogate pair, and keeps
    // the rest.
    void Flush(std::size_t upTo, std::size_t pieceUnits, TextSink& sink) {
        const char16_t* p = data_.get();
        std::size_t n = upTo - flushed_;
        if (n == 0) return;
        lastFlushed_ = p[n - 1];
        while (n > 0) {
            std::size_t k = std::min(n, pieceUnits);
            if (k < n && IsHighSurrogate(p[k - 1])) --k;
            sink.Append(std::u16string_view(p, k));
            p += k;
            n -= k;
        }
        size_ -= upTo - flushed_;
        std::memmove(data_.get(), p, size_ * sizeof(char16_t));
        flushed_ = upTo;
    }
    // Gives memory back after an unusually large document.
    void Trim(std::size_t keep) {
        if (capacity_ > keep) {
            data_.reset();
            capacity_ = 0;
            Clear();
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
    std::size_t size_ = 0;      // units held
    std::size_t capacity_ = 0;
    std::size_t flushed_ = 0;   // units handed over: the position of data_[0]
    char16_t lastFlushed_ = 0;
};

enum class Dest : std::uint8_t {
    Body,            // text of the document (or of a container inside it)
    FontTable,       // font entries: numbers, charsets and names
    Footnote,        // a footnote or endnote body: not text, but \ftnalt matters
    Other,           // any other group whose text is not body text
    // The list table and the overrides; their words describe the list,
    // level or override being read.
    ListTable, List, ListLevel, LevelText, LevelNumbers, ListOverrideTable, ListOverride, OverrideLevel,
};

bool IsListDefinition(Dest d) { return d >= Dest::ListTable; }

// Character and destination state, copied at "{" and restored at "}".
struct GroupState {
    std::int32_t font = -1;  // -1: the document's default font
    std::int32_t ls = 0;     // the paragraph's list override (\ls); 0: none
    std::size_t start = 0;  // out_ size when the group began its special part
    Dest dest = Dest::Body;
    std::uint8_t uc = 1;
    std::uint8_t ilvl = 0;      // the paragraph's list level
    bool skip = false;          // the group's text is not body text
    bool hidden = false;        // \v
    bool deleted = false;       // \deleted
    bool fieldSkip = false;     // `skip` of the innermost \field group
    bool uprOuterSkip = false;  // `skip` outside the innermost \upr group
    bool inMark = false;        // inside \listtext, \pntext or \*\pn: the mark, not the paragraph
    // A text box's paragraphs are its own: the anchor paragraph's state
    // comes back when the box closes.
    bool outerParagraphOpen = false;
    bool outerListText = false;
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

// Note numbers past what any document holds are clamped, so a hostile
// \ftnstart cannot make a mark long.
std::u16string FormatNoteNumber(NumberFormat format, std::int64_t n) {
    constexpr std::int64_t kMaxNote = 99999;
    std::u16string s;
    AppendNumber(format, std::clamp<std::int64_t>(n, 1, kMaxNote), s);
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
    explicit Impl(std::size_t pieceUnits) : pieceUnits_(std::max<std::size_t>(pieceUnits, 2)) {
        stack_.reserve(kMaxGroupDepth);
    }

    // The text to `sink`, or kept whole for result.text when it is null.
    ConvertResult Convert(std::string_view bytes, TextSink* sink);

private:
    // --- document level ---
    void Reset();
    ConvertResult Finish(ConvertStatus status, std::size_t offset);
    // The conversion proper; with kPieces, text goes to sink_ as it comes.
    template <bool kPieces>
    ConvertResult Run(std::string_view bytes);
    void FlushOutput();

    // --- token handlers ---
    void OnGroupStart();
    bool OnGroupEnd();  // true when the root group closed
    bool OnWord(const Token& t, bool first);  // true when the root group closed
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
    const ByteDecoder& DecoderOfFont(int font);
    void Emit(char16_t u);
    void EmitCharacter(char16_t u);  // a named character: counts as a skipped unit
    void EmitByte(unsigned char b, const ByteDecoder& d);
    void PrepareOutput(char16_t next);
    void FlushPending();
    void FlushSurrogate();
    void EmitNoteMark();
    void ConvertMarkToEndnote();
    void CaptureFontNameByte(unsigned char b);

    // --- lists ---
    bool OnListWord(const Token& t, bool first);  // true when the root group closed
    void CaptureListByte(unsigned char b, bool literal);
    ListLevel* CurrentLevel();
    void OpenParagraph();
    void EndParagraph();
    void AppendListMark(const List& list, int level);

    // --- structure ---
    void LineEnd(bool paragraph);
    void ParagraphEnd();
    void BreakIfLineHasText();
    void CellEnd();
    void RowEnd(bool nested);
    void CloseBox(const GroupState& s);
    void CloseNumbering(const GroupState& s);

    CodePages codePages_;
    RtfTokenizer* tok_ = nullptr;
    Utf16Buffer out_;
    TextSink* sink_ = nullptr;
    const std::size_t pieceUnits_;
    std::size_t flushAt_ = 0;  // out_.Held() at which to hand text to sink_ again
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
    std::size_t prevLineStart_ = 0;  // where the line before it began
    std::size_t lastParEnd_ = ~std::size_t{0};  // out_ size right after the last paragraph end
    std::size_t lastCellTab_ = ~std::size_t{0};
    std::size_t rowStart_ = 0;
    int cellsInRow_ = 0;

    // list marks: a \listtext or \pntext in this paragraph, and what the
    // innermost \*\pn group said
    bool listMarkInParagraph_ = false;
    bool numberingIsBullet_ = false;
    // Marks made from the list table. A paragraph opens at its first body
    // output outside its mark (or at its end when it shows nothing); a list
    // paragraph is counted then, and shows the mark unless the writer gave a
    // \listtext or \pntext of its own.
    ListTable lists_;
    int curList_ = -1, curLevel_ = -1, curOverride_ = -1, curOverrideLevel_ = -1;
    bool paragraphOpen_ = false;
    bool listTextInParagraph_ = false;
    // Marks may add this many units in all: half the input's size. A
    // hostile file cannot turn every two-byte paragraph into a long number.
    std::size_t markBudget_ = 0;
    std::u16string mark_;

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
    lineStart_ = prevLineStart_ = 0;
    lastParEnd_ = lastCellTab_ = ~std::size_t{0};
    rowStart_ = 0;
    cellsInRow_ = 0;
    listMarkInParagraph_ = numberingIsBullet_ = false;
    lists_.Clear();
    curList_ = curLevel_ = curOverride_ = curOverrideLevel_ = -1;
    paragraphOpen_ = listTextInParagraph_ = false;
    markBudget_ = 0;
    footnoteFormat_ = NumberFormat::Arabic;
    endnoteFormat_ = NumberFormat::LowerRoman;
    footnoteStart_ = endnoteStart_ = 1;
    footnotes_ = endnotes_ = 0;
    markEnd_ = ~std::size_t{0};
}

ConvertResult RtfConverter::Impl::Convert(std::string_view bytes, TextSink* sink) {
    Reset();
    sink_ = sink;
    flushAt_ = pieceUnits_;
    markBudget_ = bytes.size() / 2;
    return sink ? Run<true>(bytes) : Run<false>(bytes);
}

template <bool kPieces>
ConvertResult RtfConverter::Impl::Run(std::string_view bytes) {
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
            const bool rootClosed = starred && !isDestination ? SkipDestination(true) : OnWord(t, first);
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
            if (kPieces && static_cast<std::size_t>(t.end - t.begin) > pieceUnits_) {
                // A long run (a whole document on one line) goes out in
                // slices, so the text held back stays small.
                for (const unsigned char* s = t.begin; s < t.end;) {
                    const unsigned char* e = s + std::min(static_cast<std::size_t>(t.end - s), pieceUnits_);
                    OnText(s, e);
                    s = e;
                    if (out_.Held() >= flushAt_) FlushOutput();
                }
            } else {
                OnText(t.begin, t.end);
            }
            break;
        case TokenType::Binary:
            ConsumeSkipUnit();  // the payload is data, never text
            break;
        }
        first = false;
        starred = false;
        if constexpr (kPieces) {
            if (out_.Held() >= flushAt_) FlushOutput();
        }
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
        if (sink_)
            out_.Flush(out_.Size(), pieceUnits_, *sink_);
        else
            result.text = out_.Copy();
    }
    constexpr std::size_t kKeepBuffer = std::size_t{1} << 20;
    out_.Trim(kKeepBuffer);
    return result;
}

// Hands over the text no later byte can change. What can still change: the
// text of an open \*\pn group (dropped when it closes), a note mark at the
// end (rewritten when its note says it is an endnote), and the last units
// (a row drops its last tab, a text box or the document its last paragraph
// end; one after another, such cuts take at most kTailUnits).
void RtfConverter::Impl::FlushOutput() {
    constexpr std::size_t kTailUnits = 3;
    std::size_t edit = out_.Size();
    for (const GroupState& g : stack_)
        if (g.onClose == GroupState::OnClose::Numbering) edit = std::min(edit, g.start);
    std::size_t keep = edit >= kTailUnits ? edit - kTailUnits : 0;
    if (markEnd_ != ~std::size_t{0} && markEnd_ + kTailUnits >= edit) keep = std::min(keep, markStart_);
    if (keep > out_.Flushed() && IsHighSurrogate(out_.At(keep - 1))) --keep;
    if (keep > out_.Flushed()) out_.Flush(keep, pieceUnits_, *sink_);
    // When little could go, wait for as much again before looking anew.
    flushAt_ = out_.Held() + pieceUnits_;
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
        if (!closing.skip) listTextInParagraph_ = true;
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

bool RtfConverter::Impl::OnWord(const Token& t, bool first) {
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
        } else if (st_->dest == Dest::ListLevel) {
            if (ListLevel* level = CurrentLevel()) level->font = p;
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
    case Keyword::k_pard:
        st_->ls = 0;
        st_->ilvl = 0;
        break;
    case Keyword::k_ls:
        if (IsListDefinition(st_->dest)) return OnListWord(t, first);
        st_->ls = p;
        break;
    case Keyword::k_ilvl: st_->ilvl = static_cast<std::uint8_t>(std::clamp(p, 0, kListLevels - 1)); break;
    case Keyword::k_listtable:
    case Keyword::k_listoverridetable:
    case Keyword::k_list:
    case Keyword::k_listlevel:
    case Keyword::k_leveltext:
    case Keyword::k_levelnumbers:
    case Keyword::k_listoverride:
    case Keyword::k_lfolevel:
    case Keyword::k_listid:
    case Keyword::k_levelnfc:
    case Keyword::k_levelnfcn:
    case Keyword::k_levelfollow:
    case Keyword::k_levelstartat:
    case Keyword::k_levelnorestart:
    case Keyword::k_levellegal:
    case Keyword::k_listoverridestartat:
        return OnListWord(t, first);
    case Keyword::k_line:
    case Keyword::k_lbr:
        ucSkip_ = 0;
        if (!Muted()) LineEnd(false);
        break;
    case Keyword::k_page:
    case Keyword::k_column:
        ucSkip_ = 0;
        if (!st_->skip) BreakIfLineHasText();
        break;
    case Keyword::k_sect:
        ucSkip_ = 0;
        if (!st_->skip) {
            BreakIfLineHasText();
            EndParagraph();
        }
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
        st_->inMark = true;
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
        st_->inMark = true;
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
            if (out_.Size() > lineStart_ && !IsBlank(out_.Last())) separatorPending_ = true;
            st_->outerParagraphOpen = paragraphOpen_;
            st_->outerListText = listTextInParagraph_;
            EndParagraph();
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
        else if (st_->dest == Dest::LevelText || st_->dest == Dest::LevelNumbers) CaptureListByte(b, false);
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
    } else if (st_->dest == Dest::LevelText) {
        if (ListLevel* level = CurrentLevel()) level->AddText(u, ListLevel::Unit::Utf16, false);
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
    if (!paragraphOpen_) [[unlikely]] {
        // Line ends in the file and blanks before a paragraph's first
        // character do not open it: the list mark goes before its text.
        for (; s < e && (*s == ' ' || (*s < 0x20 && *s != '\t')); ++s)
            if (*s == ' ') EmitByte(*s, d);
        if (s == e) return;
        OpenParagraph();
    }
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
    cachedDecoder_ = &DecoderOfFont(font);
    cachedFont_ = font;
    cachedGen_ = fontGen_;
    return *cachedDecoder_;
}

const ByteDecoder& RtfConverter::Impl::DecoderOfFont(int font) {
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
    return codePages_.Get(cp);
}

void RtfConverter::Impl::PrepareOutput(char16_t next) {
    FlushSurrogate();
    if (separatorPending_) {
        separatorPending_ = false;
        if (!IsBlank(next) && out_.Size() > lineStart_ && !IsBlank(out_.Last())) out_.Put(u' ');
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
    if (!paragraphOpen_ && u != u' ') OpenParagraph();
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
    if (!paragraphOpen_) OpenParagraph();
    PrepareOutput(mark.front());
    markStart_ = out_.Size();
    for (const char16_t u : mark) out_.Put(u);
    markEnd_ = out_.Size();
}

void RtfConverter::Impl::ConvertMarkToEndnote() {
    // The mark was written before its note said it is an endnote; endnotes
    // are counted and numbered on their own.
    if (markEnd_ != out_.Size() || footnotes_ == 0 || markStart_ < out_.Flushed()) return;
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

// ---------------------------------------------------------------- lists

bool RtfConverter::Impl::OnListWord(const Token& t, bool first) {
    const int p = t.hasParam ? t.param : 0;
    const bool on = !t.hasParam || p != 0;
    const Dest d = st_->dest;
    const auto enter = [this](Dest dest) {
        st_->skip = true;
        st_->dest = dest;
    };
    ListOverride* over = lists_.OverrideAt(curOverride_);
    switch (t.info->id) {
    case Keyword::k_listtable:
    case Keyword::k_listoverridetable:
        // A table inside a table is no definition a reader would use.
        if (IsListDefinition(d)) return SkipDestination(first);
        enter(t.info->id == Keyword::k_listtable ? Dest::ListTable : Dest::ListOverrideTable);
        curList_ = curLevel_ = curOverride_ = curOverrideLevel_ = -1;
        return false;
    case Keyword::k_list:
        if (d != Dest::ListTable) return SkipDestination(first);
        curList_ = lists_.AddList();
        curLevel_ = -1;
        if (curList_ < 0) return SkipDestination(first);
        enter(Dest::List);
        return false;
    case Keyword::k_listlevel: {
        List* list = d == Dest::List ? lists_.ListAt(curList_) : nullptr;
        curLevel_ = list ? ListTable::AddLevel(*list) : -1;
        if (curLevel_ < 0) return SkipDestination(first);
        enter(Dest::ListLevel);
        return false;
    }
    case Keyword::k_leveltext:
    case Keyword::k_levelnumbers: {
        ListLevel* level = d == Dest::ListLevel ? CurrentLevel() : nullptr;
        if (!level) return SkipDestination(first);
        if (t.info->id == Keyword::k_leveltext) {
            enter(Dest::LevelText);
            level->textOpen = true;
            level->textHasLength = false;
            level->textLength = 0;
        } else {
            enter(Dest::LevelNumbers);
            level->numbersOpen = true;
            level->hasNumbers = false;
            level->numberAt.reset();
        }
        return false;
    }
    case Keyword::k_listoverride:
        if (d != Dest::ListOverrideTable) return SkipDestination(first);
        curOverride_ = lists_.AddOverride();
        curOverrideLevel_ = -1;
        if (curOverride_ < 0) return SkipDestination(first);
        enter(Dest::ListOverride);
        return false;
    case Keyword::k_lfolevel:
        if (d != Dest::ListOverride || !over || over->levelCount >= kListLevels) return SkipDestination(first);
        curOverrideLevel_ = over->levelCount++;
        enter(Dest::OverrideLevel);
        return false;
    case Keyword::k_listid:
        if (d == Dest::List) {
            if (List* list = lists_.ListAt(curList_)) list->id = p;
        } else if (d == Dest::ListOverride && over) {
            over->listId = p;
        }
        lists_.Changed();
        return false;
    case Keyword::k_ls:
        if (d == Dest::ListOverride && over) {
            over->number = p;
            lists_.Changed();
        }
        return false;
    case Keyword::k_levelstartat:
        if (d == Dest::OverrideLevel && over && curOverrideLevel_ >= 0) {
            const auto i = static_cast<std::size_t>(curOverrideLevel_);
            over->startAt[i] = std::clamp(p, 0, kMaxListNumber);
            over->hasStartAt[i] = true;
            return false;
        }
        break;
    case Keyword::k_listoverridestartat:
        if (d == Dest::OverrideLevel && over && curOverrideLevel_ >= 0)
            over->startPending = static_cast<std::uint16_t>(over->startPending | (1u << curOverrideLevel_));
        return false;
    default:
        break;
    }
    // The words of one level.
    ListLevel* level = d == Dest::ListLevel ? CurrentLevel() : nullptr;
    if (!level) return false;
    switch (t.info->id) {
    case Keyword::k_levelnfc:
    case Keyword::k_levelnfcn: level->format = NumberFormatOfLevel(p); break;
    case Keyword::k_levelfollow: level->follow = static_cast<std::uint8_t>(std::clamp(p, 0, 2)); break;
    case Keyword::k_levelstartat: level->start = std::clamp(p, 0, kMaxListNumber); break;
    case Keyword::k_levelnorestart: level->noRestart = on; break;
    case Keyword::k_levellegal: level->legal = on; break;
    default: break;
    }
    return false;
}

ListLevel* RtfConverter::Impl::CurrentLevel() {
    List* list = lists_.ListAt(curList_);
    if (!list || curLevel_ < 0 || curLevel_ >= list->levelCount) return nullptr;
    return &list->levels[static_cast<std::size_t>(curLevel_)];
}

void RtfConverter::Impl::CaptureListByte(unsigned char b, bool literal) {
    ListLevel* level = CurrentLevel();
    if (!level) return;
    if (st_->dest == Dest::LevelText) level->AddText(b, ListLevel::Unit::Byte, literal);
    else level->AddNumber(b, literal);
}

void RtfConverter::Impl::OpenParagraph() {
    if (st_->inMark) return;  // the writer's own mark comes before the paragraph's text
    paragraphOpen_ = true;
    if (st_->ls == 0 || lists_.Empty()) return;
    const ListTable::Item item = lists_.Count(st_->ls, st_->ilvl);
    if (item.list && !listTextInParagraph_ && !listMarkInParagraph_) AppendListMark(*item.list, item.level);
}

void RtfConverter::Impl::EndParagraph() {
    paragraphOpen_ = false;
    listTextInParagraph_ = false;
}

void RtfConverter::Impl::AppendListMark(const List& list, int level) {
    const ListLevel& lv = list.levels[static_cast<std::size_t>(level)];
    const ByteDecoder& d = DecoderOfFont(lv.font >= 0 ? lv.font : st_->font < 0 ? deff_ : st_->font);
    const bool glyphFont = d.codePage == kCodePageSymbol || d.codePage == kCodePageDingbats;
    mark_.clear();
    bool hasPlaceholder = false;
    unsigned char bytes[kMaxLevelText];
    for (std::size_t i = 0; i < lv.textLength;) {
        if (const int k = lv.PlaceholderAt(i); k >= 0) {
            hasPlaceholder = true;
            const NumberFormat f = lv.legal ? NumberFormat::Arabic : list.levels[static_cast<std::size_t>(k)].format;
            if (f != NumberFormat::Bullet && f != NumberFormat::None) AppendNumber(f, ListTable::Shown(list, k), mark_);
            ++i;
        } else if (lv.textUnit[i] == ListLevel::Unit::Utf16) {
            const char16_t u = lv.textValue[i++];
            mark_.push_back(glyphFont && u >= 0xF020 && u <= 0xF0FF ? d.table[u - 0xF000] : u);
        } else {
            // A run of bytes decodes as one: a double-byte character may
            // span two of them.
            std::size_t n = 0;
            for (; i < lv.textLength && lv.textUnit[i] == ListLevel::Unit::Byte && lv.PlaceholderAt(i) < 0; ++i)
                bytes[n++] = static_cast<unsigned char>(lv.textValue[i]);
            if (d.multiByte)
                codePages_.DecodeRun(d, bytes, n, mark_);
            else
                for (std::size_t j = 0; j < n; ++j) mark_.push_back(d.table[bytes[j]]);
        }
    }
    // A bullet level whose text is a number (as some writers store a plain
    // disc) shows the bullet a reader draws.
    if (lv.format == NumberFormat::Bullet && hasPlaceholder) mark_.assign(1, 0x2022);

    // The text goes out as it is, so it must hold no control character and
    // no half of a surrogate pair.
    std::size_t n = 0;
    for (std::size_t i = 0; i < mark_.size(); ++i) {
        const char16_t u = mark_[i];
        if (IsHighSurrogate(u) && i + 1 < mark_.size() && IsLowSurrogate(mark_[i + 1])) {
            mark_[n++] = u;
            mark_[n++] = mark_[++i];
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            mark_[n++] = kReplacement;
        } else if (u >= 0x20 || u == u'\t') {
            mark_[n++] = u;
        }
    }
    mark_.resize(n);
    if (mark_.empty()) return;
    if (lv.follow == 0) mark_.push_back(u'\t');
    else if (lv.follow == 1) mark_.push_back(u' ');
    if (mark_.size() > markBudget_) return;
    markBudget_ -= mark_.size();
    PrepareOutput(mark_.front());
    char16_t* o = out_.Reserve(mark_.size());
    std::memcpy(o, mark_.data(), mark_.size() * sizeof(char16_t));
    out_.Commit(mark_.size());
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
    prevLineStart_ = lineStart_;
    lineStart_ = out_.Size();
    if (paragraph) {
        lastParEnd_ = lineStart_;
        listMarkInParagraph_ = false;
    }
}

void RtfConverter::Impl::ParagraphEnd() {
    // A hidden or deleted paragraph mark joins its paragraph to the next.
    if (Muted()) return;
    if (!paragraphOpen_) OpenParagraph();  // an empty list item still shows its mark
    LineEnd(true);
    EndParagraph();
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
    if (!paragraphOpen_) OpenParagraph();
    separatorPending_ = false;
    out_.Put(u'\t');
    lastCellTab_ = out_.Size();
    EndParagraph();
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
    EndParagraph();
}

void RtfConverter::Impl::CloseBox(const GroupState& box) {
    // The box's last paragraph mark ends the box, not a line of the page.
    if (lastParEnd_ == out_.Size() && out_.Size() >= box.start + 2) {
        out_.Truncate(out_.Size() - 2);
        lastParEnd_ = ~std::size_t{0};
        lineStart_ = prevLineStart_;
    }
    if (out_.Size() > box.start) separatorPending_ = true;
    paragraphOpen_ = box.outerParagraphOpen;
    listTextInParagraph_ = box.outerListText;
}

void RtfConverter::Impl::CloseNumbering(const GroupState& pn) {
    if (numberingIsBullet_ && !listMarkInParagraph_ && out_.Size() > pn.start) {
        out_.Put(u'\t');
        listMarkInParagraph_ = true;
    } else {
        out_.Truncate(std::max(pn.start, lineStart_));
    }
}

// ---------------------------------------------------------------- public

RtfConverter::RtfConverter(std::size_t pieceUnits) : impl_(std::make_unique<Impl>(pieceUnits)) {}
RtfConverter::~RtfConverter() = default;

ConvertResult RtfConverter::Convert(std::string_view bytes) { return impl_->Convert(bytes, nullptr); }
ConvertResult RtfConverter::Convert(std::string_view bytes, TextSink& sink) { return impl_->Convert(bytes, &sink); }

ConvertResult ConvertRtf(std::string_view bytes) {
    thread_local RtfConverter converter;
    return converter.Convert(bytes);
}

}  // namespace plinthor::rtf
