// What each control word and control symbol does: the interpreter's
// dispatch on the keyword table's ids (rtf_keywords.h). Words that read the
// list table go on to rtf_list_marks.cpp; text goes out through rtf_text.cpp.
#include <algorithm>

#include "extract/rtf/rtf_interpreter.h"

namespace plinthor::rtf {
namespace {

// The words that set how footnotes or endnotes are numbered.
struct NoteFormatWord {
    Keyword word;
    bool endnote;
    NumberFormat format;
};
constexpr NoteFormatWord kNoteFormatWords[] = {
    {Keyword::k_ftnnar, false, NumberFormat::Arabic},       {Keyword::k_ftnnalc, false, NumberFormat::LowerAlpha},
    {Keyword::k_ftnnauc, false, NumberFormat::UpperAlpha},  {Keyword::k_ftnnrlc, false, NumberFormat::LowerRoman},
    {Keyword::k_ftnnruc, false, NumberFormat::UpperRoman},  {Keyword::k_ftnnchi, false, NumberFormat::Chicago},
    {Keyword::k_aftnnar, true, NumberFormat::Arabic},       {Keyword::k_aftnnalc, true, NumberFormat::LowerAlpha},
    {Keyword::k_aftnnauc, true, NumberFormat::UpperAlpha},  {Keyword::k_aftnnrlc, true, NumberFormat::LowerRoman},
    {Keyword::k_aftnnruc, true, NumberFormat::UpperRoman},  {Keyword::k_aftnnchi, true, NumberFormat::Chicago},
};

}  // namespace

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
    switch (k.id) {
    // --- code pages and fonts
    case Keyword::k_ansi: SetDocumentCodePage(1252); break;
    case Keyword::k_mac: SetDocumentCodePage(10000); break;
    case Keyword::k_pc: SetDocumentCodePage(437); break;
    case Keyword::k_pca: SetDocumentCodePage(850); break;
    case Keyword::k_ansicpg:
        if (t.hasParam) SetDocumentCodePage(NormalizeCodePage(p));
        break;
    case Keyword::k_deff:
        FlushPending();
        doc_.defaultFont = p;
        ++doc_.fontGeneration;
        break;
    case Keyword::k_fonttbl:
        st_->skip = true;
        st_->dest = Dest::FontTable;
        doc_.fontEntry = nullptr;
        break;
    case Keyword::k_f: OnFontNumber(p); break;
    case Keyword::k_fcharset:
        if (st_->dest == Dest::FontTable && doc_.fontEntry) {
            doc_.fontEntry->charset = p;
            ++doc_.fontGeneration;
        }
        break;
    case Keyword::k_cpg:
        if (st_->dest == Dest::FontTable && doc_.fontEntry) {
            doc_.fontEntry->cpg = p;
            ++doc_.fontGeneration;
        }
        break;
    case Keyword::k_plain:
        FlushPending();
        st_->font = -1;
        st_->hidden = st_->deleted = false;
        break;

    // --- Unicode and hidden text
    case Keyword::k_u: OnUnicode(t); break;
    case Keyword::k_uc: st_->uc = static_cast<std::uint8_t>(std::clamp(p, 0, kMaxUnicodeSkip)); break;
    case Keyword::k_upr:
        st_->uprOuterSkip = st_->skip;
        st_->skip = true;
        break;
    case Keyword::k_ud: st_->skip = st_->uprOuterSkip; break;
    case Keyword::k_v: st_->hidden = !t.hasParam || p != 0; break;
    case Keyword::k_deleted: st_->deleted = !t.hasParam || p != 0; break;

    // --- paragraphs, lines, tables
    case Keyword::k_par:
        doc_.ucSkip = 0;
        ParagraphEnd();
        break;
    case Keyword::k_pard:
        st_->ls = 0;
        st_->ilvl = 0;
        break;
    case Keyword::k_line:
    case Keyword::k_lbr:
        doc_.ucSkip = 0;
        if (!Muted()) LineEnd(false);
        break;
    case Keyword::k_page:
    case Keyword::k_column:
        doc_.ucSkip = 0;
        if (!st_->skip) BreakIfLineHasText();
        break;
    case Keyword::k_sect:
        doc_.ucSkip = 0;
        if (!st_->skip) {
            BreakIfLineHasText();
            EndParagraph();
        }
        break;
    case Keyword::k_cell:
    case Keyword::k_nestcell:
        doc_.ucSkip = 0;
        ++doc_.cellsInRow;
        if (!st_->skip) CellEnd();
        break;
    case Keyword::k_row:
    case Keyword::k_nestrow:
        doc_.ucSkip = 0;
        if (!st_->skip) RowEnd(k.id == Keyword::k_nestrow);
        break;
    case Keyword::k_tab: EmitCharacter(u'\t'); break;

    // --- lists: the definitions, and the paragraphs that use them
    case Keyword::k_ls:
        if (IsListDefinition(st_->dest)) return OnListWord(t, first);
        st_->ls = p;
        break;
    case Keyword::k_ilvl: st_->ilvl = static_cast<std::uint8_t>(std::clamp(p, 0, kListLevels - 1)); break;
    case Keyword::k_listtable: case Keyword::k_listoverridetable: case Keyword::k_list:
    case Keyword::k_listlevel: case Keyword::k_leveltext: case Keyword::k_levelnumbers:
    case Keyword::k_listoverride: case Keyword::k_lfolevel: case Keyword::k_listid:
    case Keyword::k_levelnfc: case Keyword::k_levelnfcn: case Keyword::k_levelfollow:
    case Keyword::k_levelstartat: case Keyword::k_levelnorestart: case Keyword::k_levellegal:
    case Keyword::k_listoverridestartat:
        return OnListWord(t, first);
    case Keyword::k_listtext:
    case Keyword::k_pntext: StartListMark(); break;
    case Keyword::k_pn: StartNumbering(first); break;
    case Keyword::k_pnlvlblt: doc_.numberingIsBullet = true; break;
    case Keyword::k_pnf:
        FlushPending();
        st_->font = p;
        break;

    // --- fields, notes, text boxes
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
    case Keyword::k_ftnstart: doc_.footnoteStart = p; break;
    case Keyword::k_aftnstart: doc_.endnoteStart = p; break;
    case Keyword::k_ftnnar: case Keyword::k_ftnnalc: case Keyword::k_ftnnauc: case Keyword::k_ftnnrlc:
    case Keyword::k_ftnnruc: case Keyword::k_ftnnchi: case Keyword::k_aftnnar: case Keyword::k_aftnnalc:
    case Keyword::k_aftnnauc: case Keyword::k_aftnnrlc: case Keyword::k_aftnnruc: case Keyword::k_aftnnchi:
        SetNoteFormat(k.id);
        break;
    case Keyword::k_shptxt:
    case Keyword::k_dptxbxtext:
        if (!Muted()) StartTextBox();
        break;
    default:
        break;  // containers (\shp, \object, \result, ...): their text is text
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
        doc_.ucSkip = 0;
        ParagraphEnd();
        return;
    default:
        return;  // \| \: and symbols nobody defined
    }
}

void RtfConverter::Impl::SetDocumentCodePage(int codePage) {
    FlushPending();
    doc_.codePage = codePage;
    ++doc_.fontGeneration;
}

// \fN names a font table entry inside the font table, a list level's font
// inside a level, and the font of the text everywhere else.
void RtfConverter::Impl::OnFontNumber(int font) {
    if (st_->dest == Dest::FontTable) {
        doc_.fontEntry = &doc_.fonts[font];
        *doc_.fontEntry = FontInfo{};
        ++doc_.fontGeneration;
    } else if (st_->dest == Dest::ListLevel) {
        if (ListLevel* level = CurrentLevel()) level->font = font;
    } else {
        FlushPending();
        st_->font = font;
    }
}

void RtfConverter::Impl::SetNoteFormat(Keyword word) {
    for (const NoteFormatWord& n : kNoteFormatWords)
        if (n.word == word) (n.endnote ? doc_.endnoteFormat : doc_.footnoteFormat) = n.format;
}

// \listtext or \pntext: the writer's own copy of a list paragraph's mark.
void RtfConverter::Impl::StartListMark() {
    FlushPending();
    st_->onClose = GroupState::OnClose::ListMark;
    st_->start = out_.Size();
    st_->inMark = true;
}

// Old-style numbering (\*\pn). Word shows a bullet level's text even when
// the writer left out the \pntext copy, so keep it for that case.
void RtfConverter::Impl::StartNumbering(bool first) {
    if (!first) {
        st_->skip = true;
        return;
    }
    FlushPending();
    FlushSurrogate();
    doc_.separatorPending = false;
    doc_.numberingIsBullet = false;
    st_->onClose = GroupState::OnClose::Numbering;
    st_->start = out_.Size();
    st_->inMark = true;
}

// A text box is a frame of its own: its text must not run into the words
// around its anchor.
void RtfConverter::Impl::StartTextBox() {
    st_->onClose = GroupState::OnClose::TextBox;
    st_->start = out_.Size();
    FlushPending();
    if (out_.Size() > doc_.lineStart && !IsBlank(out_.Last())) doc_.separatorPending = true;
    st_->outerParagraphOpen = doc_.paragraphOpen;
    st_->outerListText = doc_.listTextInParagraph;
    EndParagraph();
}

}  // namespace plinthor::rtf
