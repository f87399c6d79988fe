/*
 * Keeps the numbering state of lists and turns numbers into text. ListLevel gathers a level's text
 * and its placeholder positions as the interpreter feeds it bytes. ListTable holds the lists and
 * the overrides. Count finds an override by its \ls number and then the list by the override's id,
 * using sorted indexes that are rebuilt when indexed_ is cleared, as AddList and AddOverride do.
 * It then moves that level's value on and restarts the deeper levels. Shown and AppendNumber turn
 * the values, kept within 0..kMaxListNumber, into the digits or letters a mark shows.
 */
#include "extract/rtf/rtf_lists.h"

#include <algorithm>

namespace plinthor::rtf {

// Zero or a negative number shows as "0" whatever the format. A format that runs out of forms
// (alpha past 208, roman from 4000, Chicago past 32) falls back to plain digits.
void AppendNumber(NumberFormat format, std::int64_t n, std::u16string& s) {
    const auto appendDigits = [&s](std::int64_t v) {
        for (const char c : std::to_string(v)) s.push_back(static_cast<char16_t>(c));
    };
    if (n <= 0) {
        appendDigits(0);  // a level used before its first count, or a start of 0
        return;
    }
    switch (format) {
    case NumberFormat::LowerAlpha:
    case NumberFormat::UpperAlpha:
        // a..z, then aa..zz, ...
        if (n <= 26 * 8) {
            const char16_t base = format == NumberFormat::LowerAlpha ? u'a' : u'A';
            // The letter repeats once per round of 26: n = 28 gives (27/26+1) = 2 copies of 'a'+1,
            // so "bb".
            s.append(static_cast<std::size_t>((n - 1) / 26 + 1), static_cast<char16_t>(base + (n - 1) % 26));
            return;
        }
        break;
    case NumberFormat::LowerRoman:
    case NumberFormat::UpperRoman:
        if (n < 4000) {
            static const struct { int value; const char* digits; } kRoman[] = {
                {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"},
                {50, "l"},   {40, "xl"},  {10, "x"},  {9, "ix"},   {5, "v"},   {4, "iv"}, {1, "i"}};
            // Greedy subtraction over the table: 14 takes 10 and then 4, giving "xiv".
            std::int64_t rest = n;
            for (const auto& r : kRoman)
                for (; rest >= r.value; rest -= r.value)
                    for (const char* d = r.digits; *d; ++d)
                        s.push_back(static_cast<char16_t>(format == NumberFormat::LowerRoman ? *d : *d - 32));
            return;
        }
        break;
    case NumberFormat::Chicago:
        if (n <= 4 * 8) {
            static const char16_t kMarks[] = {u'*', 0x2020, 0x2021, 0x00A7};
            // n = 6 gives (5/4+1) = 2 copies of kMarks[1], U+2020 twice.
            s.append(static_cast<std::size_t>((n - 1) / 4 + 1), kMarks[(n - 1) % 4]);
            return;
        }
        break;
    case NumberFormat::ArabicZero:
        // Only pads to two digits, then breaks to the digits: 7 gives "07".
        if (n < 10) s.push_back(u'0');
        break;
    case NumberFormat::Ordinal: {
        appendDigits(n);
        const std::int64_t tens = n % 100, ones = n % 10;
        // 11 to 13 take "th" whatever their last digit: 12 gives "12th", 22 gives "22nd".
        const char* suffix = (tens >= 11 && tens <= 13) ? "th"
                             : ones == 1                ? "st"
                             : ones == 2                ? "nd"
                             : ones == 3                ? "rd"
                                                        : "th";
        s.push_back(static_cast<char16_t>(suffix[0]));
        s.push_back(static_cast<char16_t>(suffix[1]));
        return;
    }
    case NumberFormat::Bullet:
    case NumberFormat::None:
        return;  // no number to show
    case NumberFormat::Arabic:
        break;
    }
    appendDigits(n);
}

// Any number not listed here, including unknown ones, shows as Arabic.
NumberFormat NumberFormatOfLevel(std::int32_t nfc) {
    switch (nfc) {
    case 1: return NumberFormat::UpperRoman;
    case 2: return NumberFormat::LowerRoman;
    case 3: return NumberFormat::UpperAlpha;
    case 4: return NumberFormat::LowerAlpha;
    case 5: return NumberFormat::Ordinal;
    case 22: return NumberFormat::ArabicZero;
    case 23: return NumberFormat::Bullet;
    case 255: return NumberFormat::None;
    default: return NumberFormat::Arabic;
    }
}

// ---------------------------------------------------------------- ListLevel

void ListLevel::AddText(char16_t value, Unit unit, bool literal) {
    // The first unit after the text opens is its declared length, capped at 255. Each later unit
    // is stored only while fewer than both the declared length and kMaxLevelText are held; the
    // rest are dropped. A literal ';' closes the text.
    if (!textOpen) return;
    if (literal && value == u';') {
        textOpen = false;
        return;
    }
    if (!textHasLength) {
        textHasLength = true;
        declaredLength = static_cast<std::uint8_t>(std::min<char16_t>(value, 255));
        return;
    }
    if (textLength >= declaredLength || textLength >= kMaxLevelText) return;
    textValue[textLength] = value;
    textUnit[textLength] = unit;
    ++textLength;
}

void ListLevel::AddNumber(unsigned char b, bool literal) {
    if (!numbersOpen) return;
    if (literal && b == ';') {
        numbersOpen = false;
        return;
    }
    hasNumbers = true;
    // Positions are 1-based into the level text. A byte out of range still sets hasNumbers, so it
    // turns off the fallback in PlaceholderAt while marking no position.
    if (b >= 1 && b <= kMaxLevelText) numberAt.set(b);
}

// A byte unit whose value is below kListLevels counts as a level index. When \levelnumbers was
// given, only at the positions it listed, hence i + 1. Without it, every small byte counts as a
// placeholder.
int ListLevel::PlaceholderAt(std::size_t i) const {
    const char16_t v = textValue[i];
    if (textUnit[i] == Unit::Utf16 || v >= kListLevels) return -1;
    if (hasNumbers && !numberAt.test(i + 1)) return -1;
    return v;
}

// ---------------------------------------------------------------- ListTable

namespace {

template <typename T>
T* At(std::vector<T>& items, int i) {
    // Any index out of range, -1 included, gives null.
    return i >= 0 && static_cast<std::size_t>(i) < items.size() ? &items[static_cast<std::size_t>(i)] : nullptr;
}

template <typename T>
T* Find(std::vector<T>& items, const std::vector<std::pair<std::int32_t, std::uint16_t>>& index, std::int32_t key) {
    // The index is sorted by key only, and in definition order within a key. Searching for {key,
    // 0} therefore lands on the first definition of that key.
    const auto it = std::lower_bound(index.begin(), index.end(), std::pair<std::int32_t, std::uint16_t>{key, 0});
    if (it == index.end() || it->first != key) return nullptr;
    return &items[it->second];
}

}  // namespace

int ListTable::AddList() {
    // At the cap, -1 tells the caller to skip the list. A new list clears indexed_ so the next
    // Count sorts again.
    if (lists_.size() >= kMaxLists) return -1;
    indexed_ = false;
    lists_.emplace_back();
    return static_cast<int>(lists_.size() - 1);
}

List* ListTable::ListAt(int i) { return At(lists_, i); }

// Levels live in a fixed array of kListLevels. The returned index is the new level's.
int ListTable::AddLevel(List& list) {
    if (list.levelCount >= kListLevels) return -1;
    return list.levelCount++;
}

int ListTable::AddOverride() {
    if (overrides_.size() >= kMaxListOverrides) return -1;
    indexed_ = false;
    overrides_.emplace_back();
    return static_cast<int>(overrides_.size() - 1);
}

ListOverride* ListTable::OverrideAt(int i) { return At(overrides_, i); }

// Example with start 1: three paragraphs at level 0 give 1, 2 and 3. A paragraph at level 1 then
// starts that level at its own start. The next paragraph at level 0 gives 4 and clears the counted
// flag of each deeper level without \levelnorestart, so level 1 starts again.
ListTable::Item ListTable::Count(std::int32_t ls, int ilvl) {
    BuildIndex();
    ListOverride* over = Find(overrides_, byNumber_, ls);
    // An unknown \ls number, or an id no list carries, leaves the paragraph unnumbered.
    if (!over) return {};
    List* list = Find(lists_, byId_, over->listId);
    const int level = std::clamp(ilvl, 0, kListLevels - 1);
    if (!list || level >= list->levelCount) return {};
    const auto l = static_cast<std::size_t>(level);
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << level);
    std::int32_t& v = list->value[l];
    // A pending start from the override is used once and wins over everything else. A level's
    // first count uses its own start, and every later count adds one.
    if (over->startPending & bit) {
        over->startPending = static_cast<std::uint16_t>(over->startPending & ~bit);
        v = over->hasStartAt[l] ? over->startAt[l] : list->levels[l].start;
    } else if (!list->counted[l]) {
        v = list->levels[l].start;
    } else if (v < kMaxListNumber) {
        ++v;
    }
    v = std::clamp(v, 0, kMaxListNumber);
    list->counted[l] = true;
    for (std::size_t below = l + 1; below < kListLevels; ++below)
        if (!list->levels[below].noRestart) list->counted[below] = false;
    return {list, level};
}

// A level not counted yet shows its start minus one, but never below 0. With start 1, a mark
// "%0.%1" shows a never-counted upper level as 0.
std::int32_t ListTable::Shown(const List& list, int level) {
    const auto l = static_cast<std::size_t>(level);
    if (list.counted[l]) return list.value[l];
    return std::max(list.levels[l].start - 1, 0);
}

void ListTable::BuildIndex() {
    if (indexed_) return;
    indexed_ = true;
    byId_.clear();
    byNumber_.clear();
    for (std::size_t i = 0; i < lists_.size(); ++i) byId_.emplace_back(lists_[i].id, static_cast<std::uint16_t>(i));
    for (std::size_t i = 0; i < overrides_.size(); ++i)
        byNumber_.emplace_back(overrides_[i].number, static_cast<std::uint16_t>(i));
    // The first definition of an id or number wins.
    std::stable_sort(byId_.begin(), byId_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::stable_sort(byNumber_.begin(), byNumber_.end(), [](auto& a, auto& b) { return a.first < b.first; });
}

}  // namespace plinthor::rtf
