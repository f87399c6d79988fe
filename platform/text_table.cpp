/*
 * Keeps the texts as UTF-8 in one realloc'd buffer, with per-column Cell arrays giving each row's
 * offset and length, and Store shares a text with the row above when they are equal. The second
 * column and the origin arrays are created on first use, and Append pads them once they exist.
 * Removals leave dead bytes counted in garbage_. Once half the buffer is dead, RemoveRows either
 * compacts at once (after Swap) or arms a Compaction that CompactStep advances in time slices
 * until FinishCompaction shrinks the buffer.
 */
#include "platform/text_table.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace plinthor::platform {

TextTable::~TextTable() { std::free(bytes_); }

TextTable::TextTable(TextTable&& other) noexcept { *this = std::move(other); }

TextTable& TextTable::operator=(TextTable&& other) noexcept {
    if (this == &other) return *this;
    std::free(bytes_);
    for (int c = 0; c < 2; ++c) cells_[c] = std::move(other.cells_[c]);
    lines_ = std::move(other.lines_);
    sourceOfRow_ = std::move(other.sourceOfRow_);
    sources_ = std::move(other.sources_);
    sourceBytes_ = std::move(other.sourceBytes_);
    lastSource_ = std::move(other.lastSource_);
    // Taking the pointer and zeroing the counts leaves `other` an empty table whose destructor
    // frees nothing.
    bytes_ = std::exchange(other.bytes_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    garbage_ = std::exchange(other.garbage_, 0);
    return *this;
}

TextTable::Cell TextTable::Store(QStringView text, const Cell* above) {
    // UTF-8 takes at most three bytes per UTF-16 unit.
    const std::size_t most = static_cast<std::size_t>(text.size()) * 3;
    // Grow by half again, to at least 64 KiB, and at least enough for the worst case: from an
    // empty buffer, a 10-unit text needs 30 bytes and gets 65536.
    if (capacity_ - size_ < most) {
        std::size_t capacity = std::max<std::size_t>(capacity_ + capacity_ / 2, 1 << 16);
        capacity = std::max(capacity, size_ + most);
        // realloc of a large block remaps its pages rather than copying them.
        char* grown = static_cast<char*>(std::realloc(bytes_, capacity));
        if (!grown) throw std::bad_alloc();
        bytes_ = grown;
        capacity_ = capacity;
    }
    char* out = bytes_ + size_;
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const qsizetype written = utf8.appendToBuffer(out, text) - out;
    const Cell cell{size_, static_cast<std::uint32_t>(written)};
    // The bytes were already written past size_; on a match size_ is not advanced, so the next
    // Store overwrites them.
    if (above && above->length == cell.length && std::memcmp(bytes_ + above->offset, out, cell.length) == 0)
        return *above;  // the same text as the row above: keep one copy
    size_ += static_cast<std::size_t>(written);
    return cell;
}

void TextTable::Append(QStringView text) {
    const Cell* above = cells_[0].empty() ? nullptr : &cells_[0].back();
    const Cell cell = Store(text, above);
    cells_[0].push_back(cell);
    // While the second column and the origin arrays exist they keep one entry per row; a zero Cell
    // reads as empty text and a zero source as no origin.
    if (!cells_[1].empty()) cells_[1].push_back(Cell{0, 0});
    if (!lines_.empty()) {
        lines_.push_back(0);
        sourceOfRow_.push_back(0);
    }
}

void TextTable::SetLastOrigin(QStringView source, qsizetype line) {
    if (cells_[0].empty()) return;
    // Created on first use, the arrays give earlier rows zeros, meaning no origin.
    if (lines_.size() < cells_[0].size()) {
        lines_.resize(cells_[0].size(), 0);
        sourceOfRow_.resize(cells_[0].size(), 0);
    }
    // Index 0 is "none": sources are numbered from 1. A run gives one source
    // to many rows in a row: compared as it is, it costs no conversion.
    if (sources_.empty() || source != lastSource_) {
        const QByteArray utf8 = source.toUtf8();
        sources_.push_back(Cell{static_cast<std::uint64_t>(sourceBytes_.size()), static_cast<std::uint32_t>(utf8.size())});
        sourceBytes_.append(utf8);
        lastSource_ = source.toString();
    }
    // A negative line is stored as 0, and one past the 32-bit range as UINT32_MAX.
    lines_.back() = static_cast<std::uint32_t>(std::clamp<qsizetype>(line, 0, UINT32_MAX));
    // After any push, the count is the 1-based index of the source just compared or added.
    sourceOfRow_.back() = static_cast<std::uint32_t>(sources_.size());
}

TextTable::Origin TextTable::OriginOf(qsizetype row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= lines_.size()) return {};
    const std::uint32_t source = sourceOfRow_[static_cast<std::size_t>(row)];
    if (source == 0) return {};
    const Cell& c = sources_[source - 1];
    return {QString::fromUtf8(sourceBytes_.data() + c.offset, static_cast<qsizetype>(c.length)),
            static_cast<qsizetype>(lines_[static_cast<std::size_t>(row)])};
}

void TextTable::SetLastSecond(QStringView text) {
    if (cells_[0].empty()) return;
    // Column 1 is created here on first use, with empty cells for earlier rows.
    if (cells_[1].size() < cells_[0].size()) cells_[1].resize(cells_[0].size(), Cell{0, 0});
    const std::size_t last = cells_[1].size() - 1;
    const Cell* above = last > 0 ? &cells_[1][last - 1] : nullptr;
    cells_[1][last] = Store(text, above);
}

QByteArrayView TextTable::Utf8(qsizetype row, int column) const {
    // Any column other than 0 reads column 1; a column never created gives an empty view.
    const auto& cells = cells_[column == 0 ? 0 : 1];
    if (row < 0 || static_cast<std::size_t>(row) >= cells.size()) return {};
    const Cell& c = cells[static_cast<std::size_t>(row)];
    return {bytes_ + c.offset, static_cast<qsizetype>(c.length)};
}

QString TextTable::Text(qsizetype row, int column) const {
    // Not QString::fromUtf8, which takes a leading U+FEFF for a byte-order
    // mark and drops it: a result keeps every character.
    QStringDecoder decode(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decode(Utf8(row, column));
}

void TextTable::Swap(qsizetype a, qsizetype b) {
    // Both indices must be rows of the table. Swapped rows put a column's offsets out of row
    // order, which sliced compaction relies on, so a pending one is dropped and later ones use
    // Compact.
    GiveUpCompaction();
    inBufferOrder_ = false;
    for (auto& cells : cells_)
        if (!cells.empty())
            std::swap(cells[static_cast<std::size_t>(a)], cells[static_cast<std::size_t>(b)]);
    for (auto* column : {&lines_, &sourceOfRow_})
        if (!column->empty())
            std::swap((*column)[static_cast<std::size_t>(a)], (*column)[static_cast<std::size_t>(b)]);
}

void TextTable::RemoveAt(qsizetype row) {
    if (row < 0 || row >= RowCount()) return;
    GiveUpCompaction();
    for (auto& cells : cells_) {
        if (cells.empty()) continue;
        // A text shared with a neighbouring row is counted here too, though its bytes may still be
        // read, so garbage_ can overstate.
        garbage_ += cells[static_cast<std::size_t>(row)].length;
        cells.erase(static_cast<std::size_t>(row));
    }
    for (auto* column : {&lines_, &sourceOfRow_})
        if (!column->empty()) column->erase(static_cast<std::size_t>(row));
    // Removing the last row frees everything, the source paths included.
    if (cells_[0].empty()) Clear();
}

void TextTable::RemoveRows(const std::vector<qsizetype>& sortedRows) {
    if (sortedRows.empty()) return;
    for (auto& cells : cells_) {
        if (cells.empty()) continue;
        std::size_t next = 0, out = 0;
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // One cursor walks sortedRows beside i, so the rows must be ascending and unrepeated:
            // five rows and {1, 3} keep rows 0, 2 and 4 in that order.
            if (next < sortedRows.size() && static_cast<qsizetype>(i) == sortedRows[next]) {
                ++next;
                garbage_ += cells[i].length;
                continue;
            }
            cells[out++] = cells[i];
        }
        cells.resize(out);
    }
    for (auto* column : {&lines_, &sourceOfRow_}) {
        if (column->empty()) continue;
        std::size_t next = 0, out = 0;
        for (std::size_t i = 0; i < column->size(); ++i) {
            if (next < sortedRows.size() && static_cast<qsizetype>(i) == sortedRows[next]) {
                ++next;
                continue;
            }
            (*column)[out++] = (*column)[i];
        }
        column->resize(out);
    }
    if (cells_[0].empty()) {
        Clear();
        return;
    }
    // The buffer is written anew only once at least half of it is no longer
    // used: then the copy is at most as large as what it gives back.
    GiveUpCompaction();
    // With size_ 1000, garbage_ 400 waits and 500 compacts.
    if (garbage_ * 2 < size_) return;
    if (!inBufferOrder_) {
        Compact();
        return;
    }
    // Writing starts at offset 0 and each column's walk at row 0; rows appended later lie past
    // oldSize and are left to FinishCompaction.
    compaction_ = Compaction{};
    compaction_.pending = true;
    compaction_.rows = RowCount();
    compaction_.oldSize = size_;
}

bool TextTable::CompactStep(std::chrono::nanoseconds budget) {
    if (!compaction_.pending) return true;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + budget;
    Compaction& c = compaction_;
    // Only rows present when compaction began are walked here.
    const qsizetype ends[2] = {c.rows, cells_[1].empty() ? 0 : std::min<qsizetype>(c.rows, cells_[1].size())};
    for (std::size_t done = 0;; ++done) {
        // The column whose next text lies lower in the buffer goes first.
        int column = -1;
        for (int k = 0; k < 2; ++k)
            if (c.next[k] < ends[k] &&
                (column < 0 || cells_[k][c.next[k]].offset < cells_[column][c.next[column]].offset))
                column = k;
        if (column < 0) break;
        Cell& cell = cells_[column][c.next[column]++];
        // A cell repeating the row above has the old offset of the last text moved in its column,
        // so it takes that text's new place without a copy.
        if (cell.offset == c.lastOld[column]) {
            cell.offset = c.lastNew[column];  // shared with the row above
        } else {
            // Texts not moved yet all lie above this one: moving it down
            // overwrites only what no row reads.
            std::memmove(bytes_ + c.write, bytes_ + cell.offset, cell.length);
            c.lastOld[column] = cell.offset;
            c.lastNew[column] = c.write;
            cell.offset = c.write;
            c.write += cell.length;
        }
        // The clock is read once every 4096 cells, so a slice can overrun its budget by that many
        // moves; compaction_ keeps the position for the next call.
        if ((done & 0xFFF) == 0xFFF && Clock::now() >= until) return false;
    }
    FinishCompaction();
    return true;
}

void TextTable::FinishCompaction() {
    Compaction& c = compaction_;
    // Rows appended meanwhile: their texts follow the old end; they move
    // down after the others. One that repeats the row above it may still
    // name that row's old place.
    const std::uint64_t tail = size_ - c.oldSize;
    // With oldSize 1000, size_ 1100 and write 400, the 100 appended bytes move to 400, and a later
    // row's cell at 1050 becomes 450.
    std::memmove(bytes_ + c.write, bytes_ + c.oldSize, tail);
    for (int k = 0; k < 2; ++k)
        for (std::size_t r = static_cast<std::size_t>(c.rows); r < cells_[k].size(); ++r) {
            Cell& cell = cells_[k][r];
            if (cell.offset >= c.oldSize) cell.offset = cell.offset - c.oldSize + c.write;
            else if (cell.offset == c.lastOld[k]) cell.offset = c.lastNew[k];
        }
    size_ = c.write + tail;
    garbage_ = 0;
    c.pending = false;
    // Give the memory back.
    const std::size_t keep = std::max<std::size_t>(size_, 1);
    // A failed realloc leaves the larger buffer in place; asking for at least one byte avoids a
    // zero-size realloc.
    if (char* smaller = static_cast<char*>(std::realloc(bytes_, keep))) {
        bytes_ = smaller;
        capacity_ = keep;
    }
    for (auto& cells : cells_) cells.shrink_to_fit();
    lines_.shrink_to_fit();
    sourceOfRow_.shrink_to_fit();
}

void TextTable::Compact() {
    // The texts kept, in row order, into a buffer of their size; repeated
    // texts stay shared.
    std::size_t kept = 0;
    // Counts each text once per run of equal offsets, like the copy loop below, so `kept` is
    // exactly the size needed.
    for (const auto& cells : cells_)
        for (std::size_t i = 0; i < cells.size(); ++i)
            if (i == 0 || cells[i].offset != cells[i - 1].offset) kept += cells[i].length;
    char* fresh = static_cast<char*>(std::malloc(std::max<std::size_t>(kept, 1)));
    if (!fresh) return;  // keep the old buffer: correct, only larger
    std::size_t size = 0;
    for (auto& cells : cells_) {
        // No offset in use equals all ones, so each column's first cell is copied.
        std::uint64_t lastOld = ~std::uint64_t{0};
        std::uint64_t lastNew = 0;
        for (Cell& c : cells) {
            if (c.offset != lastOld) {
                std::memcpy(fresh + size, bytes_ + c.offset, c.length);
                lastOld = c.offset;
                lastNew = size;
                size += c.length;
            }
            c.offset = lastNew;
        }
    }
    std::free(bytes_);
    bytes_ = fresh;
    size_ = size;
    capacity_ = std::max<std::size_t>(kept, 1);
    garbage_ = 0;
    // Each column's offsets now ascend in row order, with column 0's texts before column 1's, as
    // sliced compaction needs.
    inBufferOrder_ = true;
    for (auto& cells : cells_) cells.shrink_to_fit();
    lines_.shrink_to_fit();
    sourceOfRow_.shrink_to_fit();
}

void TextTable::Clear() {
    GiveUpCompaction();
    // An empty table is in buffer order, so sliced compaction is possible again.
    inBufferOrder_ = true;
    std::free(bytes_);
    bytes_ = nullptr;
    size_ = capacity_ = garbage_ = 0;
    for (auto& cells : cells_) cells.release();
    lines_.release();
    sourceOfRow_.release();
    sources_.release();
    sourceBytes_ = QByteArray();
    lastSource_ = QString();
}

std::size_t TextTable::MemoryUse() const {
    // Capacities rather than sizes, so spare room counts.
    return capacity_ + (cells_[0].capacity() + cells_[1].capacity() + sources_.capacity()) * sizeof(Cell) +
           (lines_.capacity() + sourceOfRow_.capacity()) * sizeof(std::uint32_t) +
           static_cast<std::size_t>(sourceBytes_.capacity());
}

}  // namespace plinthor::platform
