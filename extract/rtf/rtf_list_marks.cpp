// Lists: the words of \listtable and \listoverridetable, read into the
// document's ListTable (rtf_lists.h), and the paragraphs that use them: a
// paragraph is counted when it opens and shows the mark its level makes,
// unless its writer stored a mark of its own.
#include <algorithm>
#include <cstring>

#include "extract/rtf/rtf_interpreter.h"

namespace plinthor::rtf {

// Structural words (the two tables, \list, \listlevel, \leveltext, \levelnumbers, \listoverride,
// \lfolevel) mark their group as skipped, set its destination and record in doc_ which list, level
// or override is being read. The words that follow are applied against those indices. A structural
// word in the wrong destination, or past a cap, skips its whole group instead. Only then can the
// result be true: SkipDestination reports that the root group closed.
bool RtfConverter::Impl::OnListWord(const Token& t, bool first) {
    // A missing parameter counts as 0 for values but as on for flags: \levellegal is on,
    // \levellegal0 is off.
    const int p = t.hasParam ? t.param : 0;
    const bool on = !t.hasParam || p != 0;
    const Dest d = st_->dest;
    const auto enter = [this](Dest dest) {
        st_->skip = true;
        st_->dest = dest;
    };
    // Looked up once for every case below; null while no override is being read (curOverride -1)
    // or when the index is out of range.
    ListOverride* over = doc_.lists.OverrideAt(doc_.curOverride);
    switch (t.info->id) {
    case Keyword::k_listtable:
    case Keyword::k_listoverridetable:
        // A table inside a table is no definition a reader would use.
        if (IsListDefinition(d)) return SkipDestination(first);
        enter(t.info->id == Keyword::k_listtable ? Dest::ListTable : Dest::ListOverrideTable);
        // A new table forgets the previous table's indices, so its words cannot reach into an
        // older list or override.
        doc_.curList = doc_.curLevel = doc_.curOverride = doc_.curOverrideLevel = -1;
        return false;
    case Keyword::k_list:
        if (d != Dest::ListTable) return SkipDestination(first);
        // AddList gives -1 once kMaxLists lists exist. curLevel is reset so the new list's
        // \listlevel words are counted from its first level.
        doc_.curList = doc_.lists.AddList();
        doc_.curLevel = -1;
        if (doc_.curList < 0) return SkipDestination(first);
        enter(Dest::List);
        return false;
    case Keyword::k_listlevel: {
        // Only directly inside a \list group. AddLevel gives -1 once the list holds kListLevels
        // levels.
        List* list = d == Dest::List ? doc_.lists.ListAt(doc_.curList) : nullptr;
        doc_.curLevel = list ? ListTable::AddLevel(*list) : -1;
        if (doc_.curLevel < 0) return SkipDestination(first);
        enter(Dest::ListLevel);
        return false;
    }
    case Keyword::k_leveltext:
    case Keyword::k_levelnumbers: {
        ListLevel* level = d == Dest::ListLevel ? CurrentLevel() : nullptr;
        if (!level) return SkipDestination(first);
        if (t.info->id == Keyword::k_leveltext) {
            enter(Dest::LevelText);
            // A new \leveltext starts over: the first unit captured is read as the declared length
            // (ListLevel::AddText), and the text after it is stored.
            level->textOpen = true;
            level->textHasLength = false;
            level->textLength = 0;
        } else {
            enter(Dest::LevelNumbers);
            // A later \levelnumbers in the same level replaces the earlier placeholder positions.
            level->numbersOpen = true;
            level->hasNumbers = false;
            level->numberAt.reset();
        }
        return false;
    }
    case Keyword::k_listoverride:
        if (d != Dest::ListOverrideTable) return SkipDestination(first);
        doc_.curOverride = doc_.lists.AddOverride();
        doc_.curOverrideLevel = -1;
        if (doc_.curOverride < 0) return SkipDestination(first);
        enter(Dest::ListOverride);
        return false;
    case Keyword::k_lfolevel:
        // Each \lfolevel takes the next override level in the order it appears, up to kListLevels.
        if (d != Dest::ListOverride || !over || over->levelCount >= kListLevels) return SkipDestination(first);
        doc_.curOverrideLevel = over->levelCount++;
        enter(Dest::OverrideLevel);
        return false;
    case Keyword::k_listid:
        if (d == Dest::List) {
            if (List* list = doc_.lists.ListAt(doc_.curList)) list->id = p;
        } else if (d == Dest::ListOverride && over) {
            over->listId = p;
        }
        doc_.lists.Changed();
        return false;
    case Keyword::k_ls:
        if (d == Dest::ListOverride && over) {
            over->number = p;
            doc_.lists.Changed();
        }
        return false;
    // Inside an \lfolevel this is the override's start for that level. Anywhere else the break
    // sends it to the level words below.
    case Keyword::k_levelstartat:
        if (d == Dest::OverrideLevel && over && doc_.curOverrideLevel >= 0) {
            const auto i = static_cast<std::size_t>(doc_.curOverrideLevel);
            // Clamped to 0..kMaxListNumber, so a negative or huge start cannot push Count past
            // that range.
            over->startAt[i] = std::clamp(p, 0, kMaxListNumber);
            over->hasStartAt[i] = true;
            return false;
        }
        break;
    case Keyword::k_listoverridestartat:
        if (d == Dest::OverrideLevel && over && doc_.curOverrideLevel >= 0)
            over->startPending = static_cast<std::uint16_t>(over->startPending | (1u << doc_.curOverrideLevel));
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
    // 0 puts a tab after the mark, 1 a space, and 2 nothing (AppendListMark).
    case Keyword::k_levelfollow: level->follow = static_cast<std::uint8_t>(std::clamp(p, 0, 2)); break;
    case Keyword::k_levelstartat: level->start = std::clamp(p, 0, kMaxListNumber); break;
    case Keyword::k_levelnorestart: level->noRestart = on; break;
    case Keyword::k_levellegal: level->legal = on; break;
    default: break;
    }
    return false;
}

// Null while no level is being read, for example after a \listlevel group was skipped and curLevel
// became -1.
ListLevel* RtfConverter::Impl::CurrentLevel() {
    List* list = doc_.lists.ListAt(doc_.curList);
    if (!list || doc_.curLevel < 0 || doc_.curLevel >= list->levelCount) return nullptr;
    return &list->levels[static_cast<std::size_t>(doc_.curLevel)];
}

// Bytes in a LevelText destination become byte units of the level text. Bytes in any other
// destination go to the placeholder positions. `literal` lets a literal ';' end either one.
void RtfConverter::Impl::CaptureListByte(unsigned char b, bool literal) {
    ListLevel* level = CurrentLevel();
    if (!level) return;
    if (st_->dest == Dest::LevelText) level->AddText(b, ListLevel::Unit::Byte, literal);
    else level->AddNumber(b, literal);
}

// Runs once as the paragraph opens, so the mark lands before its first text. The item is counted
// even when the writer gave a mark of its own, which keeps later numbers in step. Only the
// appended mark is held back in that case.
void RtfConverter::Impl::OpenParagraph() {
    if (st_->inMark) return;  // the writer's own mark comes before the paragraph's text
    doc_.paragraphOpen = true;
    // \ls0 means no list. With an empty table there is nothing to count.
    if (st_->ls == 0 || doc_.lists.Empty()) return;
    const ListTable::Item item = doc_.lists.Count(st_->ls, st_->ilvl);
    if (item.list && !doc_.listTextInParagraph && !doc_.listMarkInParagraph) AppendListMark(*item.list, item.level);
}

void RtfConverter::Impl::EndParagraph() {
    doc_.paragraphOpen = false;
    doc_.listTextInParagraph = false;
}

// Builds the mark in mark_ from the level text. Each placeholder becomes the shown number of the
// level it names, UTF-16 units are kept, and runs of bytes are decoded through the chosen font.
// The result is filtered, given its follow character, checked against the budget and written
// straight to out_.
void RtfConverter::Impl::AppendListMark(const List& list, int level) {
    const ListLevel& lv = list.levels[static_cast<std::size_t>(level)];
    // Font order: the level's own font, then the group's font, and the document default when the
    // group's font is -1.
    const ByteDecoder& d = DecoderOfFont(lv.font >= 0 ? lv.font : st_->font < 0 ? doc_.defaultFont : st_->font);
    const bool glyphFont = d.codePage == kCodePageSymbol || d.codePage == kCodePageDingbats;
    mark_.clear();
    bool hasPlaceholder = false;
    unsigned char bytes[kMaxLevelText];
    for (std::size_t i = 0; i < lv.textLength;) {
        // A placeholder holds a level index. With \levellegal every level shows in Arabic, giving
        // "1.2" where the formats alone would give "I.b".
        if (const int k = lv.PlaceholderAt(i); k >= 0) {
            hasPlaceholder = true;
            const NumberFormat f = lv.legal ? NumberFormat::Arabic : list.levels[static_cast<std::size_t>(k)].format;
            // A Bullet or None level adds nothing for its placeholder.
            if (f != NumberFormat::Bullet && f != NumberFormat::None) AppendNumber(f, ListTable::Shown(list, k), mark_);
            ++i;
        } else if (lv.textUnit[i] == ListLevel::Unit::Utf16) {
            const char16_t u = lv.textValue[i++];
            // Symbol and dingbat fonts map U+F020..U+F0FF through the font's byte table by the low
            // byte: U+F0B7 becomes d.table[0xB7].
            mark_.push_back(glyphFont && u >= 0xF020 && u <= 0xF0FF ? d.table[u - 0xF000] : u);
        } else {
            // A run of bytes decodes as one: a double-byte character may
            // span two of them.
            std::size_t n = 0;
            // Collects the bytes up to the next placeholder or UTF-16 unit. textLength never
            // exceeds kMaxLevelText, so `bytes` cannot overflow.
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
    // Filters in place; n never passes i, so a write never overtakes the unit still to be read.
    // Control characters other than tab are dropped, and a lone surrogate becomes U+FFFD.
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
    // Checked before the follow character, so a mark that filters to nothing adds no lone tab or
    // space.
    if (mark_.empty()) return;
    if (lv.follow == 0) mark_.push_back(u'\t');
    else if (lv.follow == 1) mark_.push_back(u' ');
    // A mark larger than the budget left is dropped whole rather than cut. The budget only ever
    // shrinks.
    if (mark_.size() > doc_.markBudget) return;
    doc_.markBudget -= mark_.size();
    PrepareOutput(mark_.front());
    // The units are copied straight into out_ without going through Emit, so the filter above is
    // the only check they get.
    char16_t* o = out_.Reserve(mark_.size());
    std::memcpy(o, mark_.data(), mark_.size() * sizeof(char16_t));
    out_.Commit(mark_.size());
}

}  // namespace plinthor::rtf
