// ListTable: the numbered and bulleted lists of one RTF document, for the
// converter (rtf_list_marks.cpp), which reads \listtable and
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

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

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
void AppendNumber(NumberFormat format, std::int64_t n, std::u16string& s);

// The format of a \levelnfc or \levelnfcn value. Formats we do not write
// out (Far East numbers, numbers in words) show as digits: the count is
// still right.
NumberFormat NumberFormatOfLevel(std::int32_t nfc);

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
    void AddText(char16_t value, Unit unit, bool literal);
    void AddNumber(unsigned char b, bool literal);
    // The level whose number stands at `i`, or -1 when it is text.
    int PlaceholderAt(std::size_t i) const;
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
    bool Empty() const { return overrides_.empty(); }

    // A new \list: its index, or -1 past the limit. Indices, not pointers,
    // name lists while they are read: the vector may move.
    int AddList();
    List* ListAt(int i);
    // The next \listlevel of `list`: its index, or -1 past the ninth.
    static int AddLevel(List& list);
    int AddOverride();
    ListOverride* OverrideAt(int i);
    // Ids and numbers may still change while their groups are read.
    void Changed() { indexed_ = false; }

    struct Item {
        const List* list = nullptr;
        int level = 0;
    };
    // Counts a paragraph of list override `ls` at level `ilvl`. The list is
    // null when the override, its list or that level is not defined.
    Item Count(std::int32_t ls, int ilvl);

    // The number `level` of `list` shows now: before its first count, the
    // one before its start (so a second level with no first shows "0.1").
    static std::int32_t Shown(const List& list, int level);

private:
    // Sorted (key, index) pairs; the first definition of a key wins.
    using Index = std::vector<std::pair<std::int32_t, std::uint16_t>>;
    void BuildIndex();

    std::vector<List> lists_;
    std::vector<ListOverride> overrides_;
    Index byId_, byNumber_;
    bool indexed_ = true;
};

}  // namespace plinthor::rtf
