// The RTF interpreter: RtfConverter::Impl and every piece of state it keeps,
// declared once for the converter's own files (nothing outside extract/rtf
// includes this header). It takes the tokens of RtfTokenizer, gives them
// their meaning and writes the text into a Utf16Buffer. Its work is split by
// concern:
//   rtf_converter.cpp   the token loop, groups, line and table structure,
//                       the result and the hand-over to a TextSink
//   rtf_words.cpp       what each control word and control symbol does
//   rtf_text.cpp        text bytes, \'hh and \uN: fonts, code pages and the
//                       characters that go out
//   rtf_list_marks.cpp  the list table's words and the marks of list
//                       paragraphs (numbering itself: rtf_lists.h)
//
// State has two lifetimes. Everything one document sets lives in Document
// and is replaced whole (doc_ = {}) before the next document, so nothing a
// file sets can reach the next file, whatever is added to it later. Beside
// it the converter keeps, for speed, buffers whose memory outlives a
// document but whose contents never do: Reset() empties the output and the
// group stack, and the scratch strings are cleared before every use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "extract/rtf/rtf_codepages.h"
#include "extract/rtf/rtf_converter.h"
#include "extract/rtf/rtf_lists.h"
#include "extract/rtf/rtf_text_buffer.h"
#include "extract/rtf/rtf_tokenizer.h"

namespace plinthor::rtf {

inline constexpr char16_t kReplacement = 0xFFFD;
// A position in the text that no text reaches.
inline constexpr std::size_t kNoPosition = ~std::size_t{0};

inline bool IsBlank(char16_t u) { return u == ' ' || u == '\t' || u == '\r' || u == '\n' || u == 0xA0; }

enum class Dest : std::uint8_t {
    Body,            // text of the document (or of a container inside it)
    FontTable,       // font entries: numbers, charsets and names
    Footnote,        // a footnote or endnote body: not text, but \ftnalt matters
    Other,           // any other group whose text is not body text
    // The list table and the overrides; their words describe the list,
    // level or override being read.
    ListTable, List, ListLevel, LevelText, LevelNumbers, ListOverrideTable, ListOverride, OverrideLevel,
};

inline bool IsListDefinition(Dest d) { return d >= Dest::ListTable; }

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

// What one document has set so far. A default-constructed Document is the
// state before a document's first byte.
struct Document {
    // --- the conversion
    RtfTokenizer* tokenizer = nullptr;
    TextSink* sink = nullptr;    // null: the text stays whole in the output buffer
    std::size_t flushAt = 0;     // output held at which to hand text to `sink` again

    // --- groups
    std::int64_t depth = 0;  // groups open, those past kMaxGroupDepth included
    int ucSkip = 0;          // fallback units after a \uN still to skip

    // --- code pages and fonts
    int codePage = kDefaultCodePage;  // the document's (\ansicpg, \mac, \pc, ...)
    int defaultFont = 0;              // \deff
    std::unordered_map<int, FontInfo> fonts;
    FontInfo* fontEntry = nullptr;  // the font table entry being read
    // Moves on whenever a font or the code page changes, so the decoder
    // cached for the current font is looked up again.
    std::uint32_t fontGeneration = 0;
    int cachedFont = -1;
    std::uint32_t cachedGeneration = ~0u;
    const ByteDecoder* cachedDecoder = nullptr;

    // --- characters on their way out
    // bytes of a multi-byte code page waiting for the rest of their character
    std::vector<unsigned char> pending;
    const ByteDecoder* pendingDecoder = nullptr;
    bool pendingNeedsTrail = false;
    char16_t highSurrogate = 0;     // waits for its low half
    bool separatorPending = false;  // a text box ended: a blank before the next text, unless one is there

    // --- lines and table rows (positions in the output)
    std::size_t lineStart = 0;      // where the current line begins
    std::size_t prevLineStart = 0;  // where the line before it began
    std::size_t lastParEnd = kNoPosition;  // right after the last paragraph end
    std::size_t lastCellTab = kNoPosition;
    std::size_t rowStart = 0;
    int cellsInRow = 0;

    // --- list marks: a \listtext or \pntext in this paragraph, and what the
    // innermost \*\pn group said
    bool listMarkInParagraph = false;
    bool numberingIsBullet = false;
    // Marks made from the list table. A paragraph opens at its first body
    // output outside its mark (or at its end when it shows nothing); a list
    // paragraph is counted then, and shows the mark unless the writer gave a
    // \listtext or \pntext of its own.
    ListTable lists;
    int curList = -1, curLevel = -1, curOverride = -1, curOverrideLevel = -1;
    bool paragraphOpen = false;
    bool listTextInParagraph = false;
    // Marks may add this many units in all: half the input's size. A
    // hostile file cannot turn every two-byte paragraph into a long number.
    std::size_t markBudget = 0;

    // --- footnote and endnote marks
    NumberFormat footnoteFormat = NumberFormat::Arabic;
    NumberFormat endnoteFormat = NumberFormat::LowerRoman;
    int footnoteStart = 1, endnoteStart = 1;
    std::int64_t footnotes = 0, endnotes = 0;
    std::size_t markStart = 0, markEnd = kNoPosition;  // the last note mark written
};

class RtfConverter::Impl {
public:
    explicit Impl(std::size_t pieceUnits);

    // The text to `sink`, or kept whole for result.text when it is null.
    ConvertResult Convert(std::string_view bytes, TextSink* sink);

private:
    // --- document level (rtf_converter.cpp)
    void Reset();
    ConvertResult Finish(ConvertStatus status, std::size_t offset);
    // The conversion proper; with kPieces, text goes to the sink as it comes.
    template <bool kPieces>
    ConvertResult Run(std::string_view bytes);
    void FlushOutput();

    // --- groups (rtf_converter.cpp)
    void OnGroupStart();
    bool OnGroupEnd();  // true when the root group closed
    // true when the skipped group was the root group
    bool SkipDestination(bool first, Dest dest = Dest::Other);

    // --- structure (rtf_converter.cpp)
    void LineEnd(bool paragraph);
    void ParagraphEnd();
    void BreakIfLineHasText();
    void CellEnd();
    void RowEnd(bool nested);
    void CloseBox(const GroupState& s);
    void CloseNumbering(const GroupState& s);

    // --- control words and symbols (rtf_words.cpp)
    bool OnWord(const Token& t, bool first);  // true when the root group closed
    void OnSymbol(unsigned char c, bool first, bool& starred);
    void SetDocumentCodePage(int codePage);
    void OnFontNumber(int font);
    void SetNoteFormat(Keyword word);
    void StartListMark();
    void StartNumbering(bool first);
    void StartTextBox();

    // --- text and its decoding (rtf_text.cpp)
    void OnText(const unsigned char* s, const unsigned char* e);
    void OnHexByte(unsigned char b);
    void OnUnicode(const Token& t);
    bool Muted() const { return st_->skip || st_->hidden || st_->deleted; }
    bool ConsumeSkipUnit() {
        if (doc_.ucSkip == 0) return false;
        --doc_.ucSkip;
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

    // --- lists (rtf_list_marks.cpp)
    bool OnListWord(const Token& t, bool first);  // true when the root group closed
    void CaptureListByte(unsigned char b, bool literal);
    ListLevel* CurrentLevel();
    void OpenParagraph();
    void EndParagraph();
    void AppendListMark(const List& list, int level);

    // Lives as long as the converter: decoders (iconv handles, tables) and
    // the longest piece a sink receives.
    CodePages codePages_;
    const std::size_t pieceUnits_;

    // The document being converted; replaced whole by Reset().
    Document doc_;

    // Kept from document to document for their memory only. Reset() empties
    // the output and the group stack (st_ is its top); the scratch strings
    // hold nothing between uses and are cleared before each.
    Utf16Buffer out_;
    std::vector<GroupState> stack_;
    GroupState* st_ = nullptr;
    std::u16string decoded_;  // scratch: a run of multi-byte text, decoded
    std::u16string mark_;     // scratch: a list mark being built
};

}  // namespace plinthor::rtf
