// The interpreter's frame (rtf_interpreter.h): a document's start and end,
// the token loop, groups, the structure of lines, paragraphs and table rows,
// and the result, whole or handed to a TextSink as it is produced.
#include "extract/rtf/rtf_converter.h"

#include <algorithm>
#include <cstring>

#include "extract/rtf/rtf_interpreter.h"

namespace plinthor::rtf {

std::string_view ConvertResult::Description() const {
    switch (status) {
    case ConvertStatus::Ok:
    case ConvertStatus::Truncated:
        return {};
    case ConvertStatus::Empty:
        return "The file is empty (0 bytes), so it holds no Rich Text Format document.";
    case ConvertStatus::NotRtf:
        return "The file is not in Rich Text Format: it does not begin with {\\rtf.";
    }
    return {};
}

RtfConverter::Impl::Impl(std::size_t pieceUnits) : pieceUnits_(std::max<std::size_t>(pieceUnits, 2)) {
    stack_.reserve(kMaxGroupDepth);
}

void RtfConverter::Impl::Reset() {
    doc_ = {};
    // The text of the last document is given up now: an unusually long
    // one's room goes back, the rest is kept for the next.
    constexpr std::size_t kKeepUnits = std::size_t{1} << 20;
    out_.Trim(kKeepUnits);
    stack_.clear();
    st_ = nullptr;
}

ConvertResult RtfConverter::Impl::Convert(std::string_view bytes, TextSink* sink) {
    Reset();
    doc_.sink = sink;
    doc_.flushAt = pieceUnits_;
    doc_.markBudget = bytes.size() / 2;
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
    doc_.depth = 1;

    RtfTokenizer tok(word, end);
    doc_.tokenizer = &tok;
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
                    if (out_.Held() >= doc_.flushAt) FlushOutput();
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
            if (out_.Held() >= doc_.flushAt) FlushOutput();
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
        if (doc_.lastParEnd == out_.Size() && out_.Size() >= 2) out_.Truncate(out_.Size() - 2);
        if (doc_.sink)
            out_.Flush(out_.Size(), pieceUnits_, *doc_.sink);
        else
            result.text = out_.View();
    }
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
    if (doc_.markEnd != kNoPosition && doc_.markEnd + kTailUnits >= edit) keep = std::min(keep, doc_.markStart);
    if (keep > out_.Flushed() && IsHighSurrogate(out_.At(keep - 1))) --keep;
    if (keep > out_.Flushed()) out_.Flush(keep, pieceUnits_, *doc_.sink);
    // When little could go, wait for as much again before looking anew.
    doc_.flushAt = out_.Held() + pieceUnits_;
}

// ---------------------------------------------------------------- groups

void RtfConverter::Impl::OnGroupStart() {
    FlushPending();
    doc_.ucSkip = 0;
    ++doc_.depth;
    if (stack_.size() < static_cast<std::size_t>(kMaxGroupDepth)) {
        GroupState child = *st_;
        child.onClose = GroupState::OnClose::Nothing;
        stack_.push_back(child);
        st_ = &stack_.back();
    }
}

bool RtfConverter::Impl::OnGroupEnd() {
    FlushPending();
    doc_.ucSkip = 0;
    if (doc_.depth > static_cast<std::int64_t>(stack_.size())) {
        --doc_.depth;  // a group past the depth limit: it pushed nothing
        return false;
    }
    const GroupState closing = *st_;
    if (doc_.depth == 1) return true;
    stack_.pop_back();
    st_ = &stack_.back();
    --doc_.depth;
    switch (closing.onClose) {
    case GroupState::OnClose::Nothing: break;
    case GroupState::OnClose::TextBox: CloseBox(closing); break;
    case GroupState::OnClose::ListMark:
        if (out_.Size() > closing.start) doc_.listMarkInParagraph = true;
        if (!closing.skip) doc_.listTextInParagraph = true;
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
    if (!doc_.tokenizer->SkipGroup()) return false;  // truncated inside the group
    return OnGroupEnd();
}

// ---------------------------------------------------------------- structure

void RtfConverter::Impl::LineEnd(bool paragraph) {
    FlushPending();
    FlushSurrogate();
    doc_.separatorPending = false;
    char16_t* o = out_.Reserve(2);
    o[0] = u'\r';
    o[1] = u'\n';
    out_.Commit(2);
    doc_.prevLineStart = doc_.lineStart;
    doc_.lineStart = out_.Size();
    if (paragraph) {
        doc_.lastParEnd = doc_.lineStart;
        doc_.listMarkInParagraph = false;
    }
}

void RtfConverter::Impl::ParagraphEnd() {
    // A hidden or deleted paragraph mark joins its paragraph to the next.
    if (Muted()) return;
    if (!doc_.paragraphOpen) OpenParagraph();  // an empty list item still shows its mark
    LineEnd(true);
    EndParagraph();
    if (doc_.cellsInRow == 0) doc_.rowStart = out_.Size();
}

void RtfConverter::Impl::BreakIfLineHasText() {
    FlushPending();
    FlushSurrogate();
    if (out_.Size() > doc_.lineStart) LineEnd(true);
}

void RtfConverter::Impl::CellEnd() {
    FlushPending();
    FlushSurrogate();
    if (!doc_.paragraphOpen) OpenParagraph();
    doc_.separatorPending = false;
    out_.Put(u'\t');
    doc_.lastCellTab = out_.Size();
    EndParagraph();
}

void RtfConverter::Impl::RowEnd(bool nested) {
    FlushPending();
    FlushSurrogate();
    doc_.separatorPending = false;
    // Cells are separated, not terminated: the last cell's tab goes.
    if (out_.Size() == doc_.lastCellTab && out_.Size() > doc_.lineStart) out_.Truncate(out_.Size() - 1);
    doc_.lastCellTab = kNoPosition;
    // A row whose cells ended in a nested table or a paragraph end has already
    // ended its line; a row with nothing at all still gives its empty line.
    if (out_.Size() > doc_.lineStart || (!nested && out_.Size() == doc_.rowStart)) LineEnd(true);
    if (!nested) {
        doc_.rowStart = out_.Size();
        doc_.cellsInRow = 0;
    }
    EndParagraph();
}

void RtfConverter::Impl::CloseBox(const GroupState& box) {
    // The box's last paragraph mark ends the box, not a line of the page.
    if (doc_.lastParEnd == out_.Size() && out_.Size() >= box.start + 2) {
        out_.Truncate(out_.Size() - 2);
        doc_.lastParEnd = kNoPosition;
        doc_.lineStart = doc_.prevLineStart;
    }
    if (out_.Size() > box.start) doc_.separatorPending = true;
    doc_.paragraphOpen = box.outerParagraphOpen;
    doc_.listTextInParagraph = box.outerListText;
}

void RtfConverter::Impl::CloseNumbering(const GroupState& pn) {
    if (doc_.numberingIsBullet && !doc_.listMarkInParagraph && out_.Size() > pn.start) {
        out_.Put(u'\t');
        doc_.listMarkInParagraph = true;
    } else {
        out_.Truncate(std::max(pn.start, doc_.lineStart));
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
