// TextTable: the rows of a list of one or two text columns, stored the way
// a list of ten million rows can afford: the texts in one growing buffer of
// UTF-8, and per row and column only where its text lies (12 bytes). A text
// equal to the one above it in the same column is stored once (a source path
// repeated on every row of its file costs nothing more).
//
// Rows are appended, read by index, exchanged, removed one at a time or many
// in one pass; clearing gives the memory back to the system.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

#include "platform/pod_array.h"

namespace plinthor::platform {

class TextTable {
public:
    TextTable() = default;
    ~TextTable();
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;
    TextTable(TextTable&& other) noexcept;
    TextTable& operator=(TextTable&& other) noexcept;

    qsizetype RowCount() const { return static_cast<qsizetype>(cells_[0].size()); }

    // Appends a row whose first column holds `text` (and whose second, if
    // any, is empty).
    void Append(QStringView text);
    // Sets the second column of the last row.
    void SetLastSecond(QStringView text);
    // True once some row has a second column.
    bool HasSecond() const { return !cells_[1].empty(); }

    // The text of `row` in `column` (0 or 1); empty for a cell never set.
    QString Text(qsizetype row, int column = 0) const;
    QByteArrayView Utf8(qsizetype row, int column = 0) const;

    void Swap(qsizetype a, qsizetype b);
    void RemoveAt(qsizetype row);
    // Removes the rows at `sortedRows` (ascending, no repeats) in one pass,
    // and the texts only they held.
    void RemoveRows(const std::vector<qsizetype>& sortedRows);
    void Clear();

    // The bytes the table holds, texts and row index together.
    std::size_t MemoryUse() const;

private:
    struct Cell {
        std::uint64_t offset;
        std::uint32_t length;
    };
    Cell Store(QStringView text, const Cell* above);
    void Compact();

    PodArray<Cell> cells_[2];
    char* bytes_ = nullptr;  // malloc'd, so growth can move pages instead of copying them
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t garbage_ = 0;  // bytes no row refers to any more (an estimate)
};

}  // namespace plinthor::platform
