// ListTable: the numbered and bulleted lists of one RTF document, for the
// converter (rtf_converter.cpp), which reads \listtable and
// \listoverridetable into it and asks it for the mark of each list
// paragraph whose writer stored no \listtext. It counts the way a word
// processor shows the marks: one row of counters per list, shared by every
// \ls that names the list; using a level restarts the levels below it; an
// override's start value restarts its level once, where the override is
// first used.
//
// Hostile input meets named limits: kMaxLists lists, kMaxListOverrides
// overrides, kListLevels levels each, kMaxLevelText units of level text and
// numbers up to kMaxListNumber. Nothing grows with the input past them.
#pragma once

#include <algorithm>
#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "extract/rtf/rtf_codepages.h"

namespace plinthor::rtf {

inline constexpr int kListLevels = 9;
inline constexpr std::size_t kMaxLists = 1024;
inline constexpr std::size_t kMaxListOverrides = 2048;
inline constexpr std::size_t kMaxLevelText = 64;
inline constexpr std::int32_t kMaxListNumber = 999999;

enum class NumberFormat : std::uint8_t {
    Arabic, ArabicZero, LowerAlpha, UpperAlpha, LowerRoman, UpperRoman, Ordinal, Chicago, Bullet, None
};

// `n` as word processors print it in `format`. Letters and Roman numbers
// past what documents hold fall back to digits, so no mark grows long.
inline void AppendNumber(NumberFormat format, std::int64_t n, std::u16string& s) {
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
            s.append(static_cast<std::size_t>((n - 1) / 4 + 1), kMarks[(n - 1) % 4]);
            return;
        }
        break;
    case NumberFormat::ArabicZero:
        if (n < 10) s.push_back(u'0');
        break;
    case NumberFormat::Ordinal: {
        appendDigits(n);
        const std::int64_t tens = n % 100, ones = n % 10;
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

// The format of a \levelnfc or \levelnfcn value. Formats we do not write
// out (Far East numbers, numbers in words) show as digits: the count is
// still right.
inline NumberFormat NumberFormatOfLevel(std::int32_t nfc) {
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

struct ListLevel {
    // One unit of \leveltext: a byte still to decode through the level's
    // font, a UTF-16 unit from \uN, or the number of another level.
    enum class Unit : std::uint8_t { Byte, Utf16, Placeholder };

    NumberFormat format = NumberFormat::Arabic;
    std::uint8_t follow = 0;  // \levelfollow: 0 tab, 1 space, 2 nothing
    bool noRestart = false;   // \levelnorestart
    bool legal = false;       // \levellegal: every placeholder in digits
    std::int32_t start = 1;
    std::int32_t font = -1;  // -1: the paragraph's font

    // \leveltext: its leading length, then that many units up to ";".
    bool textOpen = false;
    bool textHasLength = false;
    std::uint8_t declaredLength = 0;
    std::uint8_t textLength = 0;
    std::array<char16_t, kMaxLevelText> textValue{};
    std::array<Unit, kMaxLevelText> textUnit{};
    // \levelnumbers: 1-based positions of the placeholders in the text.
    bool numbersOpen = false;
    bool hasNumbers = false;
    std::bitset<kMaxLevelText + 1> numberAt;

    // `literal` tells a ";" written as text (the end) from one written \'3b.
    void AddText(char16_t value, Unit unit, bool literal) {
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
    void AddNumber(unsigned char b, bool literal) {
        if (!numbersOpen) return;
        if (literal && b == ';') {
            numbersOpen = false;
            return;
        }
        hasNumbers = true;
        if (b >= 1 && b <= kMaxLevelText) numberAt.set(b);
    }
    // The level whose number stands at `i`, or -1 when it is text.
    int PlaceholderAt(std::size_t i) const {
        const char16_t v = textValue[i];
        if (textUnit[i] == Unit::Utf16 || v >= kListLevels) return -1;
        if (hasNumbers && !numberAt.test(i + 1)) return -1;
        return v;
    }
};

struct List {
    std::int32_t id = 0;
    int levelCount = 0;
    std::array<ListLevel, kListLevels> levels{};
    // The counters: `value` is meaningful once `counted`; a restarted level
    // is not counted until its next paragraph.
    std::array<std::int32_t, kListLevels> value{};
    std::array<bool, kListLevels> counted{};
};

struct ListOverride {
    std::int32_t number = 0;  // the \ls that paragraphs name
    std::int32_t listId = 0;
    int levelCount = 0;       // \lfolevel groups read
    std::array<std::int32_t, kListLevels> startAt{};
    std::array<bool, kListLevels> hasStartAt{};
    std::uint16_t startPending = 0;  // levels whose next count takes startAt
};

class ListTable {
public:
    void Clear() {
        lists_.clear();
        overrides_.clear();
        byId_.clear();
        byNumber_.clear();
        indexed_ = true;
    }
    bool Empty() const { return overrides_.empty(); }

    // A new \list: its index, or -1 past the limit. Indices, not pointers,
    // name lists while they are read: the vector may move.
    int AddList() {
        if (lists_.size() >= kMaxLists) return -1;
        indexed_ = false;
        lists_.emplace_back();
        return static_cast<int>(lists_.size() - 1);
    }
    List* ListAt(int i) { return i >= 0 && static_cast<std::size_t>(i) < lists_.size() ? &lists_[static_cast<std::size_t>(i)] : nullptr; }
    // The next \listlevel of `list`: its index, or -1 past the ninth.
    static int AddLevel(List& list) {
        if (list.levelCount >= kListLevels) return -1;
        return list.levelCount++;
    }
    int AddOverride() {
        if (overrides_.size() >= kMaxListOverrides) return -1;
        indexed_ = false;
        overrides_.emplace_back();
        return static_cast<int>(overrides_.size() - 1);
    }
    ListOverride* OverrideAt(int i) {
        return i >= 0 && static_cast<std::size_t>(i) < overrides_.size() ? &overrides_[static_cast<std::size_t>(i)] : nullptr;
    }
    // Ids and numbers may still change while their groups are read.
    void Changed() { indexed_ = false; }

    struct Item {
        const List* list = nullptr;
        int level = 0;
    };
    // Counts a paragraph of list override `ls` at level `ilvl`. The list is
    // null when the override, its list or that level is not defined.
    Item Count(std::int32_t ls, int ilvl) {
        Index();
        ListOverride* over = Find(overrides_, byNumber_, ls);
        if (!over) return {};
        List* list = Find(lists_, byId_, over->listId);
        const int level = std::clamp(ilvl, 0, kListLevels - 1);
        if (!list || level >= list->levelCount) return {};
        const auto l = static_cast<std::size_t>(level);
        const std::uint16_t bit = static_cast<std::uint16_t>(1u << level);
        std::int32_t& v = list->value[l];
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

    // The number `level` of `list` shows now: before its first count, the
    // one before its start (so a second level with no first shows "0.1").
    static std::int32_t Shown(const List& list, int level) {
        const auto l = static_cast<std::size_t>(level);
        if (list.counted[l]) return list.value[l];
        return std::max(list.levels[l].start - 1, 0);
    }

private:
    template <typename T>
    static T* Find(std::vector<T>& items, const std::vector<std::pair<std::int32_t, std::uint16_t>>& index,
                   std::int32_t key) {
        const auto it = std::lower_bound(index.begin(), index.end(), std::pair<std::int32_t, std::uint16_t>{key, 0});
        if (it == index.end() || it->first != key) return nullptr;
        return &items[it->second];
    }
    void Index() {
        if (indexed_) return;
        indexed_ = true;
        byId_.clear();
        byNumber_.clear();
        for (std::size_t i = 0; i < lists_.size(); ++i)
            byId_.emplace_back(lists_[i].id, static_cast<std::uint16_t>(i));
        for (std::size_t i = 0; i < overrides_.size(); ++i)
            byNumber_.emplace_back(overrides_[i].number, static_cast<std::uint16_t>(i));
        // The first definition of an id or number wins.
        std::stable_sort(byId_.begin(), byId_.end(), [](auto& a, auto& b) { return a.first < b.first; });
        std::stable_sort(byNumber_.begin(), byNumber_.end(), [](auto& a, auto& b) { return a.first < b.first; });
    }

    std::vector<List> lists_;
    std::vector<ListOverride> overrides_;
    std::vector<std::pair<std::int32_t, std::uint16_t>> byId_, byNumber_;
    bool indexed_ = true;
};

}  // namespace plinthor::rtf
