/*
 * Holds one list view's rows as two parallel vectors: text_ for the first column and sub_ for the
 * second, which stays empty until some row gets a sub-item. Added rows stay hidden from the view
 * until Flush announces them; rowCount and data see only the announced_ rows. Removing or swapping
 * rows flushes first, so their signals name rows the view already knows. A per-column count of
 * texts answers Contains and is rebuilt on demand whenever it is not valid.
 */
#include "platform/list_model.h"

#include "platform/yield.h"

namespace plinthor::platform {

// Flush is registered under this model's address, and the destructor unregisters it, so no flush
// is ever called on a destroyed model.
ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) { RegisterFlush(this, [this] { Flush(); }); }

ListModel::~ListModel() { UnregisterFlush(this); }

QString ListModel::SubItem(qsizetype row) const {
    // sub_ may be shorter than text_; any row past its end has an empty sub-item.
    const auto r = static_cast<std::size_t>(row);
    return r < sub_.size() ? sub_[r] : QString();
}

// Sends no signal: the row reaches the view at the next Flush. sub_ grows with text_ only once it
// is in use.
void ListModel::AddRow(const QString& text) {
    text_.push_back(text);
    if (!sub_.empty()) sub_.emplace_back();
    IndexAdd(0, text);
    IndexAdd(1, QString());
}

void ListModel::SetLastSubItem(const QString& text) {
    if (text_.empty()) return;
    // On the first sub-item, sub_ grows to the length of text_, giving every earlier row an empty
    // sub-item.
    if (sub_.size() < text_.size()) sub_.resize(text_.size());
    if (index_[1].valid) {
        auto it = index_[1].counts.find(sub_.back());
        // The old text's count drops and is erased at zero, so Contains(1, old) turns false once
        // no row holds it.
        if (it != index_[1].counts.end() && --*it == 0) index_[1].counts.erase(it);
    }
    sub_.back() = text;
    IndexAdd(1, text);
    const qsizetype row = Count() - 1;
    // A row the view has not yet been told about needs no dataChanged; its insertion at Flush
    // shows the new text.
    if (row < announced_) emit dataChanged(index(static_cast<int>(row), 1), index(static_cast<int>(row), 1));
}

void ListModel::SwapRows(qsizetype a, qsizetype b) {
    Flush();
    if (a < 0 || b < 0 || a >= Count() || b >= Count() || a == b) return;
    // The rows' texts stay in the list, so the duplicate index stays true.
    std::swap(text_[static_cast<std::size_t>(a)], text_[static_cast<std::size_t>(b)]);
    if (!sub_.empty()) std::swap(sub_[static_cast<std::size_t>(a)], sub_[static_cast<std::size_t>(b)]);
    // The index of the last column, or 0 when there are no columns.
    const int last = columnCount() > 0 ? columnCount() - 1 : 0;
    emit dataChanged(index(static_cast<int>(a), 0), index(static_cast<int>(a), last));
    emit dataChanged(index(static_cast<int>(b), 0), index(static_cast<int>(b), last));
}

void ListModel::RemoveAt(qsizetype row) {
    Flush();
    if (row < 0 || row >= Count()) return;
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    text_.erase(text_.begin() + row);
    if (!sub_.empty()) sub_.erase(sub_.begin() + row);
    // Flush ran first, so every remaining row is one the view knows.
    announced_ = Count();
    Invalidate();
    endRemoveRows();
}

void ListModel::RemoveRows(const std::vector<qsizetype>& sortedRows) {
    if (sortedRows.empty()) return;
    Flush();
    // One reset instead of one signal per row: removing scattered rows one by
    // one costs the view a minute per 100,000.
    beginResetModel();
    // A single compaction: next walks sortedRows and out is the write position. Example: five rows
    // with sortedRows {1, 3} move rows 0, 2 and 4 to 0, 1 and 2, and out ends at 3. An unsorted
    // list stops matching after its first gap.
    std::size_t next = 0, out = 0;
    for (std::size_t i = 0; i < text_.size(); ++i) {
        if (next < sortedRows.size() && static_cast<qsizetype>(i) == sortedRows[next]) {
            ++next;
            continue;
        }
        if (out != i) {
            text_[out] = std::move(text_[i]);
            if (!sub_.empty()) sub_[out] = std::move(sub_[i]);
        }
        ++out;
    }
    text_.resize(out);
    if (!sub_.empty()) sub_.resize(out);
    announced_ = Count();
    Invalidate();
    endResetModel();
}

void ListModel::Clear() {
    beginResetModel();
    text_ = {};
    sub_ = {};
    announced_ = 0;
    for (Index& i : index_) {
        i.counts.clear();
        i.valid = true;  // an empty list has an empty index
    }
    endResetModel();
}

bool ListModel::Contains(int column, const QString& text) const {
    // Only columns 0 and 1 have counts. The rebuild counts every row once, treating rows past sub_
    // as empty; after that, each call is a single hash lookup.
    Index& index = index_[column];
    if (!index.valid) {
        index.counts.clear();
        index.counts.reserve(static_cast<qsizetype>(text_.size()));
        for (std::size_t i = 0; i < text_.size(); ++i)
            ++index.counts[column == 0 ? text_[i] : (i < sub_.size() ? sub_[i] : QString())];
        index.valid = true;
    }
    return index.counts.contains(text);
}

void ListModel::SetColumns(const QList<Column>& columns) {
    Flush();
    const int before = static_cast<int>(columns_.size());
    const int after = static_cast<int>(columns.size());
    // The begin and end calls bracket the assignment, so the view sees the old column count until
    // the change is complete.
    if (after < before) beginRemoveColumns({}, after, before - 1);
    if (after > before) beginInsertColumns({}, before, after - 1);
    columns_ = columns;
    if (after < before) endRemoveColumns();
    if (after > before) endInsertColumns();
    if (after > 0) emit headerDataChanged(Qt::Horizontal, 0, after - 1);
    emit ColumnsChanged();
}

void ListModel::SetHeader(int column, const QString& header) {
    // An out-of-range column or an unchanged header is ignored.
    if (column < 0 || column >= columns_.size() || columns_[column].header == header) return;
    columns_[column].header = header;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListModel::Flush() {
    // Example: with announced_ at 10 and Count() at 25, rows 10 through 24 are inserted in one
    // signal.
    if (announced_ == Count()) return;
    if (announced_ > Count()) {  // rows went away without a signal: resynchronise
        beginResetModel();
        announced_ = Count();
        endResetModel();
        return;
    }
    beginInsertRows({}, static_cast<int>(announced_), static_cast<int>(Count() - 1));
    announced_ = Count();
    endInsertRows();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    // A flat table: only the root has rows, and unflushed rows are not counted.
    return parent.isValid() ? 0 : static_cast<int>(announced_);
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    // Only the display and tooltip roles get text; any column past 1 is empty.
    if (!index.isValid() || index.row() >= announced_ || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.column() == 0) return text_[static_cast<std::size_t>(index.row())];
    if (index.column() == 1) return SubItem(index.row());
    return {};
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size()) return {};
    return columns_[section].header;
}

}  // namespace plinthor::platform
