// DistinctTexts: the set behind "Remove duplicate results". It answers
// exactly (texts are compared in full, case-sensitively), keeps each
// distinct text once in one growing buffer, and costs 24 bytes per distinct
// text beyond it, so ten million results of which a million differ fit in
// well under 200 MB.
#pragma once

#include <QStringView>

#include <cstdint>
#include <vector>

namespace plinthor {

class DistinctTexts {
public:
    DistinctTexts() = default;
    ~DistinctTexts();
    DistinctTexts(const DistinctTexts&) = delete;
    DistinctTexts& operator=(const DistinctTexts&) = delete;

    bool Contains(QStringView text) const;
    // Adds `text`; false when it was already there.
    bool Insert(QStringView text);
    qsizetype Count() const { return static_cast<qsizetype>(entries_.size()); }

private:
    struct Entry {
        std::uint64_t offset;  // in units of the buffer
        std::uint32_t length;
        std::uint32_t hash;  // the hash's high half, to skip most comparisons
    };
    // The slot of `text` in `slots_`, empty (0) when absent.
    std::size_t Find(QStringView text, std::uint64_t hash) const;
    void Grow();

    std::vector<Entry> entries_;
    std::vector<std::uint32_t> slots_;  // entry index + 1; 0 is empty
    char16_t* units_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace plinthor
