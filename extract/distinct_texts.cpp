/*
 * An open-addressing hash set with linear probing: `slots_` holds entry numbers, `entries_` each
 * text's offset, length and high hash half, and `units_` every text's characters back to back.
 * Insert keeps `slots_` a power of two in size and at most half full, so Find always ends at a
 * match or an empty slot.
 */
#include "extract/distinct_texts.h"

#include <QHashFunctions>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace plinthor {
namespace {

std::uint64_t HashOf(QStringView text) { return qHash(text, 0x9e3779b97f4a7c15ULL); }

}  // namespace

DistinctTexts::~DistinctTexts() { std::free(units_); }

std::size_t DistinctTexts::Find(QStringView text, std::uint64_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    const auto high = static_cast<std::uint32_t>(hash >> 32);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint32_t slot = slots_[i];
        if (slot == 0) return i;
        const Entry& e = entries_[slot - 1];
        // An empty text may have no characters anywhere to compare.
        if (e.hash == high && e.length == static_cast<std::uint32_t>(text.size()) &&
            (e.length == 0 || std::memcmp(units_ + e.offset, text.utf16(), e.length * sizeof(char16_t)) == 0))
            return i;
    }
}

bool DistinctTexts::Contains(QStringView text) const {
    // Before the first Insert there are no slots, and the mask would wrap.
    if (slots_.empty()) return false;
    return slots_[Find(text, HashOf(text))] != 0;
}

bool DistinctTexts::Insert(QStringView text) {
    // Example: 512 entries in 1024 slots give 513 × 2 = 1026 > 1024, so the table doubles to 2048
    // before the 513th text goes in.
    if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
    const std::uint64_t hash = HashOf(text);
    const std::size_t at = Find(text, hash);
    if (slots_[at] != 0) return false;
    const auto length = static_cast<std::size_t>(text.size());
    if (capacity_ - size_ < length) {
        // Grows by half, to at least 32768 units and at least enough for this text; entries hold
        // offsets rather than pointers, so realloc moving the buffer leaves them right.
        std::size_t capacity = std::max<std::size_t>(capacity_ + capacity_ / 2, 1 << 15);
        capacity = std::max(capacity, size_ + length);
        auto* grown = static_cast<char16_t*>(std::realloc(units_, capacity * sizeof(char16_t)));
        if (!grown) throw std::bad_alloc();
        units_ = grown;
        capacity_ = capacity;
    }
    if (length) std::memcpy(units_ + size_, text.utf16(), length * sizeof(char16_t));
    entries_.push_back(Entry{size_, static_cast<std::uint32_t>(length), static_cast<std::uint32_t>(hash >> 32)});
    size_ += length;
    slots_[at] = static_cast<std::uint32_t>(entries_.size());
    return true;
}

void DistinctTexts::Grow() {
    const std::size_t size = std::max<std::size_t>(slots_.size() * 2, 1024);
    std::vector<std::uint32_t>(size, 0).swap(slots_);
    const std::size_t mask = size - 1;
    for (std::size_t e = 0; e < entries_.size(); ++e) {
        const Entry& entry = entries_[e];
        const QStringView text(units_ + entry.offset, static_cast<qsizetype>(entry.length));
        // Only the hash's high half is kept, so each hash is computed again; the texts are
        // distinct, so placing them needs no comparison.
        std::size_t i = HashOf(text) & mask;
        while (slots_[i] != 0) i = (i + 1) & mask;
        slots_[i] = static_cast<std::uint32_t>(e + 1);
    }
}

}  // namespace plinthor
