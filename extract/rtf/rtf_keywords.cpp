#include "extract/rtf/rtf_keywords.h"

#include <array>
#include <cstring>

namespace plinthor::rtf {
namespace {

struct Entry {
    const char* name;
    KeywordInfo info;
};

constexpr Entry kEntries[] = {
#define PLINTHOR_RTF_ENTRY(name, kind, cp) \
    {#name, {Keyword::k_##name, KeywordKind::kind, static_cast<char16_t>(cp)}},
    PLINTHOR_RTF_KEYWORDS(PLINTHOR_RTF_ENTRY)
#undef PLINTHOR_RTF_ENTRY
};

constexpr std::size_t kCount = sizeof(kEntries) / sizeof(kEntries[0]);
// Open addressing at a load below 1/4 keeps almost every lookup to one probe.
constexpr std::size_t kSlots = 1024;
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

constexpr Table kTable{};
const KeywordInfo kUnknown{};

}  // namespace

const KeywordInfo& LookupKeyword(const char* name, std::size_t length, std::uint32_t hash) {
    if (length > kMaxKeywordLength) return kUnknown;
    for (std::size_t at = hash & (kSlots - 1);; at = (at + 1) & (kSlots - 1)) {
        const int i = kTable.slot[at];
        if (i < 0) return kUnknown;
        if (kTable.length[i] == length && std::memcmp(kEntries[i].name, name, length) == 0)
            return kEntries[i].info;
    }
}

const char* KeywordName(Keyword id) {
    for (const Entry& e : kEntries)
        if (e.info.id == id) return e.name;
    return "";
}

}  // namespace plinthor::rtf
