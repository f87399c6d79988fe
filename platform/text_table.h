// TextTable: the rows of a list of one or two text columns, stored the way
// a list of ten million rows can afford: the texts in one growing buffer of
// UTF-8, and per row and column only where its text lies (12 bytes). A text
// equal to the one above it in the same column is stored once (a source path
// repeated on every row of its file costs nothing more).
//
// Rows are appended, read by index, exchanged, removed one at a time or many
// in one pass; clearing gives the memory back to the system.
//
// A row may also know where its text came from (a result's source file and
// line): 8 bytes a row, the source paths kept apart, each once for a run of
// rows that share it, so the source is there even when no column shows it.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <chrono>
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

    // Gives the last row its origin: the file `source` and the 1-based `line`
    // where its text begins.
    void SetLastOrigin(QStringView source, qsizetype line);
    struct Origin {
        QString source;     // empty for a row never given one
        qsizetype line = 0;
    };
    Origin OriginOf(qsizetype row) const;

    // The text of `row` in `column` (0 or 1); empty for a cell never set.
    QString Text(qsizetype row, int column = 0) const;
    QByteArrayView Utf8(qsizetype row, int column = 0) const;

    void Swap(qsizetype a, qsizetype b);
    void RemoveAt(qsizetype row);
    // Removes the rows at `sortedRows` (ascending, no repeats) in one pass.
    // Once half the buffer holds texts no row uses, giving that memory back
    // is pending: CompactStep does it a slice at a time.
    void RemoveRows(const std::vector<qsizetype>& sortedRows);
    void Clear();

    // Moves texts down over the unused ones for about `budget` of time; true
    // when nothing (more) is pending and the unused memory went back. The
    // table reads right between steps, rows may be appended between them,
    // and any other change gives the pending work up (the table stays
    // right, only larger).
    bool CompactStep(std::chrono::nanoseconds budget);
    bool CompactionPending() const { return compaction_.pending; }

    // The bytes the table holds, texts and row index together.
    std::size_t MemoryUse() const;

private:
#pragma pack(push, 4)
    // 12 bytes, not 16: ten million rows of two cells save 80 MB.
    struct Cell {
        std::uint64_t offset;
        std::uint32_t length;
    };
#pragma pack(pop)
    static_assert(sizeof(Cell) == 12);
    Cell Store(QStringView text, const Cell* above);
    // At once, into a fresh buffer: for rows whose texts are not in buffer
    // order (after Swap).
    void Compact();
    void FinishCompaction();
    void GiveUpCompaction() { compaction_.pending = false; }

    // Texts are moved down in buffer order: both columns' cells merged by
    // offset, each column's in row order (a column's offsets only grow with
    // its rows until rows are swapped).
    struct Compaction {
        bool pending = false;
        qsizetype rows = 0;          // the rows when it began
        std::uint64_t oldSize = 0;   // the buffer's size when it began
        qsizetype next[2] = {0, 0};  // per column, the next row to move
        std::uint64_t write = 0;     // where the next text goes
        std::uint64_t lastOld[2] = {~std::uint64_t{0}, ~std::uint64_t{0}};  // a column's last text moved: from
        std::uint64_t lastNew[2] = {0, 0};                                   // and to
    } compaction_;
    bool inBufferOrder_ = true;  // false once rows were swapped

    PodArray<Cell> cells_[2];
    // Origins: per row a line and an index into the distinct-in-a-row
    // sources, whose UTF-8 lies in a buffer of its own. Rows removed leave
    // their source behind until the table is cleared (a source is a file).
    PodArray<std::uint32_t> lines_;
    PodArray<std::uint32_t> sourceOfRow_;
    PodArray<Cell> sources_;
    QByteArray sourceBytes_;
    QString lastSource_;  // the last source given, as given
    char* bytes_ = nullptr;  // malloc'd, so growth can move pages instead of copying them
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t garbage_ = 0;  // bytes no row refers to any more (an estimate)
};

}  // namespace plinthor::platform
