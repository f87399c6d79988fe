// The control words the converter acts on, each tagged with what it does to
// the text. Every word not listed here is formatting the converter ignores
// (or, right after "{\*", an unknown destination whose group is skipped).
//
// The tokenizer looks words up while it scans their letters (LookupKeyword),
// so the interpreter switches on a small enum instead of comparing strings.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace plinthor::rtf {

// What a control word means for the text.
enum class KeywordKind : std::uint8_t {
    Unknown,   // not in the table: formatting or a destination we do not know
    Skip,      // destination that never holds body text: its group is skipped
    Char,      // emits one character (the keyword's code point)
    Action,       // handled by the interpreter's switch on the keyword's id
    Destination,  // starts a destination the interpreter knows (text, fonts, fields, ...)
};

// X(name, kind, code point). The enumerator is k_<name>, so words that are
// C++ keywords ("do") stay usable.
#define PLINTHOR_RTF_KEYWORDS(X)                                               \
    /* document and code pages */                                              \
    X(rtf, Action, 0) X(ansi, Action, 0) X(mac, Action, 0) X(pc, Action, 0)    \
    X(pca, Action, 0) X(ansicpg, Action, 0) X(deff, Action, 0)                 \
    X(fonttbl, Destination, 0) X(f, Action, 0) X(fcharset, Action, 0)               \
    X(cpg, Action, 0) X(plain, Action, 0) X(u, Action, 0) X(uc, Action, 0)     \
    X(upr, Destination, 0) X(ud, Destination, 0) X(bin, Action, 0)                       \
    /* character properties that hide text */                                 \
    X(v, Action, 0) X(deleted, Action, 0)                                      \
    /* structure */                                                            \
    X(par, Action, 0) X(line, Action, 0) X(lbr, Action, 0) X(page, Action, 0)  \
    X(sect, Action, 0) X(column, Action, 0) X(cell, Action, 0)                 \
    X(row, Action, 0) X(nestcell, Action, 0) X(nestrow, Action, 0)             \
    X(nesttableprops, Destination, 0) X(tab, Action, 0)                             \
    /* fields, footnotes, lists, shapes, objects */                            \
    X(field, Destination, 0) X(fldrslt, Destination, 0) X(footnote, Destination, 0)           \
    X(ftnalt, Action, 0) X(chftn, Action, 0) X(ftnstart, Action, 0)            \
    X(aftnstart, Action, 0) X(ftnnar, Action, 0) X(ftnnalc, Action, 0)        \
    X(ftnnauc, Action, 0) X(ftnnrlc, Action, 0) X(ftnnruc, Action, 0)          \
    X(ftnnchi, Action, 0) X(aftnnar, Action, 0) X(aftnnalc, Action, 0)        \
    X(aftnnauc, Action, 0) X(aftnnrlc, Action, 0) X(aftnnruc, Action, 0)       \
    X(aftnnchi, Action, 0) X(listtext, Destination, 0) X(pntext, Destination, 0)\
    X(pn, Destination, 0) X(pntxta, Destination, 0) X(pntxtb, Destination, 0)        \
    X(pnlvlblt, Action, 0) X(pnf, Action, 0)         \
    /* list definitions and the paragraphs that use them */                    \
    X(listtable, Destination, 0) X(list, Destination, 0)                       \
    X(listlevel, Destination, 0) X(leveltext, Destination, 0)                  \
    X(levelnumbers, Destination, 0) X(listoverridetable, Destination, 0)       \
    X(listoverride, Destination, 0) X(lfolevel, Destination, 0)                \
    X(listid, Action, 0) X(levelnfc, Action, 0) X(levelnfcn, Action, 0)        \
    X(levelfollow, Action, 0) X(levelstartat, Action, 0)                      \
    X(levelnorestart, Action, 0) X(levellegal, Action, 0)                      \
    X(listoverridestartat, Action, 0) X(pard, Action, 0) X(ls, Action, 0)      \
    X(ilvl, Action, 0)                                                         \
    X(shp, Destination, 0) X(shpinst, Destination, 0) X(shptxt, Destination, 0)               \
    X(shpgrp, Destination, 0) X(object, Destination, 0) X(result, Destination, 0)             \
    X(do, Destination, 0) X(dptxbxtext, Destination, 0)                                \
    /* named characters */                                                     \
    X(emdash, Char, 0x2014) X(endash, Char, 0x2013) X(emspace, Char, 0x2003)   \
    X(enspace, Char, 0x2002) X(qmspace, Char, 0x2005)                          \
    X(bullet, Char, 0x2022) X(lquote, Char, 0x2018) X(rquote, Char, 0x2019)    \
    X(ldblquote, Char, 0x201C) X(rdblquote, Char, 0x201D)                      \
    X(zwj, Char, 0x200D) X(zwnj, Char, 0x200C) X(ltrmark, Char, 0x200E)        \
    X(rtlmark, Char, 0x200F) X(zwbo, Char, 0x200B) X(zwnbo, Char, 0x2060)      \
    /* destinations that never hold body text */                               \
    X(colortbl, Skip, 0) X(stylesheet, Skip, 0) X(info, Skip, 0)               \
    X(pict, Skip, 0) X(shppict, Skip, 0) X(nonshppict, Skip, 0)                \
    X(shprslt, Skip, 0) X(sp, Skip, 0) X(sn, Skip, 0) X(sv, Skip, 0)           \
    X(svb, Skip, 0) X(header, Skip, 0) X(headerl, Skip, 0)                     \
    X(headerr, Skip, 0) X(headerf, Skip, 0) X(footer, Skip, 0)                 \
    X(footerl, Skip, 0) X(footerr, Skip, 0) X(footerf, Skip, 0)                \
    X(ftnsep, Skip, 0) X(ftnsepc, Skip, 0) X(ftncn, Skip, 0)                   \
    X(aftnsep, Skip, 0) X(aftnsepc, Skip, 0) X(aftncn, Skip, 0)                \
    X(annotation, Skip, 0) X(atnid, Skip, 0) X(atnauthor, Skip, 0)             \
    X(atndate, Skip, 0) X(atnref, Skip, 0) X(atnparent, Skip, 0)               \
    X(atntime, Skip, 0) X(atrfstart, Skip, 0) X(atrfend, Skip, 0)              \
    X(atnicn, Skip, 0) X(fldinst, Skip, 0) X(datafield, Skip, 0)               \
    X(formfield, Skip, 0) X(ffname, Skip, 0) X(ffdeftext, Skip, 0)             \
    X(ffformat, Skip, 0) X(ffhelptext, Skip, 0) X(ffstattext, Skip, 0)         \
    X(ffentrymcr, Skip, 0) X(ffexitmcr, Skip, 0) X(ffl, Skip, 0)               \
    X(xe, Skip, 0) X(tc, Skip, 0) X(tcn, Skip, 0) X(rxe, Skip, 0)              \
    X(txe, Skip, 0) X(bkmkstart, Skip, 0) X(bkmkend, Skip, 0)                  \
    X(nonesttables, Skip, 0) X(objdata, Skip, 0) X(objclass, Skip, 0)          \
    X(objname, Skip, 0) X(objalias, Skip, 0) X(objsect, Skip, 0)               \
    X(objtime, Skip, 0) X(listpicture, Skip, 0) X(listname, Skip, 0)          \
    X(pnseclvl, Skip, 0)                                                       \
    X(revtbl, Skip, 0)                   \
    X(rsidtbl, Skip, 0) X(generator, Skip, 0) X(themedata, Skip, 0)            \
    X(colorschememapping, Skip, 0) X(datastore, Skip, 0)                       \
    X(latentstyles, Skip, 0) X(mmathPr, Skip, 0) X(mmathPict, Skip, 0)        \
    X(pgdsctbl, Skip, 0) X(xmlnstbl, Skip, 0) X(xmlopen, Skip, 0)              \
    X(xmlclose, Skip, 0) X(xmlattrname, Skip, 0) X(xmlattrvalue, Skip, 0)      \
    X(filetbl, Skip, 0) X(userprops, Skip, 0) X(docvar, Skip, 0)               \
    X(template, Skip, 0) X(password, Skip, 0) X(passwordhash, Skip, 0)       \
    X(protusertbl, Skip, 0) X(fchars, Skip, 0) X(lchars, Skip, 0)              \
    X(wgrffmtfilter, Skip, 0) X(defchp, Skip, 0) X(defpap, Skip, 0)            \
    X(pgptbl, Skip, 0) X(blipuid, Skip, 0) X(picprop, Skip, 0)                 \
    X(htmltag, Skip, 0) X(mhtmltag, Skip, 0) X(falt, Skip, 0)                  \
    X(panose, Skip, 0) X(fontemb, Skip, 0) X(fontfile, Skip, 0)                \
    X(keywords, Skip, 0) X(comment, Skip, 0) X(doccomm, Skip, 0)               \
    X(title, Skip, 0) X(subject, Skip, 0) X(author, Skip, 0)                   \
    X(operator, Skip, 0) X(company, Skip, 0) X(category, Skip, 0)              \
    X(manager, Skip, 0) X(hlinkbase, Skip, 0) X(nextfile, Skip, 0)             \
    X(background, Skip, 0) X(oldcprops, Skip, 0) X(oldpprops, Skip, 0)         \
    X(oldsprops, Skip, 0) X(oldtprops, Skip, 0) X(factoidname, Skip, 0)        \
    X(gridtbl, Skip, 0) X(bookmarks, Skip, 0) X(pxe, Skip, 0)                  \
    X(ebcstart, Skip, 0) X(ebcend, Skip, 0) X(docvars, Skip, 0)

enum class Keyword : std::uint16_t {
    None,
#define PLINTHOR_RTF_ENUM(name, kind, cp) k_##name,
    PLINTHOR_RTF_KEYWORDS(PLINTHOR_RTF_ENUM)
#undef PLINTHOR_RTF_ENUM
    Count
};

struct KeywordInfo {
    Keyword id = Keyword::None;
    KeywordKind kind = KeywordKind::Unknown;
    char16_t codePoint = 0;
};

// Control words longer than this are never in the table; the tokenizer still
// consumes all their letters, so a long word is one unknown word, not text.
inline constexpr std::size_t kMaxKeywordLength = 32;

// Hash the tokenizer computes while it reads a word's letters.
constexpr std::uint32_t KeywordHashStep(std::uint32_t h, unsigned char c) {
    return (h ^ c) * 16777619u;
}
inline constexpr std::uint32_t kKeywordHashSeed = 2166136261u;

// The table LookupKeyword reads, built at compile time: open addressing at a
// load below 1/4 keeps almost every lookup to one probe.
namespace keyword_table {

struct Entry {
    const char* name;
    KeywordInfo info;
};

inline constexpr Entry kEntries[] = {
#define PLINTHOR_RTF_ENTRY(name, kind, cp) \
    {#name, {Keyword::k_##name, KeywordKind::kind, static_cast<char16_t>(cp)}},
    PLINTHOR_RTF_KEYWORDS(PLINTHOR_RTF_ENTRY)
#undef PLINTHOR_RTF_ENTRY
};

inline constexpr std::size_t kCount = sizeof(kEntries) / sizeof(kEntries[0]);
inline constexpr std::size_t kSlots = 1024;
static_assert(kCount * 4 < kSlots);

constexpr std::uint32_t HashOf(const char* s) {
    std::uint32_t h = kKeywordHashSeed;
    for (; *s; ++s) h = KeywordHashStep(h, static_cast<unsigned char>(*s));
    return h;
}

struct Table {
    std::array<std::int16_t, kSlots> slot{};  // index into kEntries, -1 = empty
    std::array<std::uint8_t, kCount> length{};

    constexpr Table() {
        for (auto& s : slot) s = -1;
        for (std::size_t i = 0; i < kCount; ++i) {
            std::size_t n = 0;
            while (kEntries[i].name[n]) ++n;
            length[i] = static_cast<std::uint8_t>(n);
            std::size_t at = HashOf(kEntries[i].name) & (kSlots - 1);
            while (slot[at] >= 0) at = (at + 1) & (kSlots - 1);
            slot[at] = static_cast<std::int16_t>(i);
        }
    }
};

inline constexpr Table kTable{};
inline constexpr KeywordInfo kUnknown{};

}  // namespace keyword_table

// The entry for a word of `length` letters whose hash is `hash`; an Unknown
// entry when the word is not in the table. Inline: the tokenizer asks for
// every control word, and a call costs as much as the lookup.
inline const KeywordInfo& LookupKeyword(const char* name, std::size_t length, std::uint32_t hash) {
    using namespace keyword_table;
    if (length > kMaxKeywordLength) return kUnknown;
    for (std::size_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
        const int i = kTable.slot[at];
        if (i < 0) return kUnknown;
        if (kTable.length[static_cast<std::size_t>(i)] == length &&
            std::memcmp(kEntries[i].name, name, length) == 0)
            return kEntries[i].info;
    }
}

}  // namespace plinthor::rtf
