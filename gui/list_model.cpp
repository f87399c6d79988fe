#include "gui/list_model.h"

#include <QElapsedTimer>

#include "gui/event_loop.h"

namespace plinthor::gui {

ListModel::ListModel(QObject* parent) : QAbstractTableModel(parent) {
    // The texts of removed rows go back to the system a few milliseconds at
    // a time, between the window's events.
    compaction_.setInterval(0);
    connect(&compaction_, &QTimer::timeout, this, [this] {
        if (table_.CompactStep(std::chrono::milliseconds(5))) compaction_.stop();
    });
    RegisterFlush(this, [this](bool whole) {
        // At a yield, rows wait while announcing them would take more than a
        // fifth of the time: a view of millions of rows spends milliseconds
        // on each batch, and a run must not spend most of its time there.
        if (whole || !sinceFlush_.isValid() || sinceFlush_.elapsed() >= 4 * flushCostMs_) Flush();
    });
}

ListModel::~ListModel() { UnregisterFlush(this); }

void ListModel::AddRow(QStringView text) { table_.Append(text); }

void ListModel::SetLastSubItem(QStringView text) {
    if (Count() == 0) return;
    table_.SetLastSecond(text);
    const qsizetype row = Count() - 1;
    if (row < announced_) emit dataChanged(index(static_cast<int>(row), 1), index(static_cast<int>(row), 1));
}

void ListModel::SwapRows(qsizetype a, qsizetype b) {
    Flush();
    if (a < 0 || b < 0 || a >= Count() || b >= Count() || a == b) return;
    table_.Swap(a, b);
    ++revision_;
    const int last = columnCount() > 0 ? columnCount() - 1 : 0;
    emit dataChanged(index(static_cast<int>(a), 0), index(static_cast<int>(a), last));
    emit dataChanged(index(static_cast<int>(b), 0), index(static_cast<int>(b), last));
}

void ListModel::RemoveAt(qsizetype row) {
    Flush();
    if (row < 0 || row >= Count()) return;
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    table_.RemoveAt(row);
    announced_ = Count();
    ++revision_;
    endRemoveRows();
}

void ListModel::RemoveRows(const std::vector<qsizetype>& sortedRows) {
    if (sortedRows.empty()) return;
    Flush();
    // One reset instead of one signal per row: removing scattered rows one by
    // one costs the view a minute per 100,000.
    beginResetModel();
    table_.RemoveRows(sortedRows);
    announced_ = Count();
    ++revision_;
    endResetModel();
    if (table_.CompactionPending()) compaction_.start();
}

void ListModel::Clear() {
    beginResetModel();
    table_.Clear();
    announced_ = 0;
    ++revision_;
    endResetModel();
}

bool ListModel::RowExists(QStringView text) const {
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < Count(); ++i)
        if (table_.Utf8(i, 0) == utf8) return true;
    return false;
}

void ListModel::SetColumns(const QList<Column>& columns) {
    Flush();
    const int before = static_cast<int>(columns_.size());
    const int after = static_cast<int>(columns.size());
    if (after < before) beginRemoveColumns({}, after, before - 1);
    if (after > before) beginInsertColumns({}, before, after - 1);
    columns_ = columns;
    if (after < before) endRemoveColumns();
    if (after > before) endInsertColumns();
    if (after > 0) emit headerDataChanged(Qt::Horizontal, 0, after - 1);
    emit ColumnsChanged();
}

void ListModel::SetHeader(int column, const QString& header) {
    if (column < 0 || column >= columns_.size() || columns_[column].header == header) return;
    columns_[column].header = header;
    emit headerDataChanged(Qt::Horizontal, column, column);
}

void ListModel::Flush() {
    if (announced_ == Count()) return;
    if (announced_ > Count()) {  // rows went away without a signal: resynchronise
        beginResetModel();
        announced_ = Count();
        endResetModel();
        return;
    }
    QElapsedTimer cost;
    cost.start();
    beginInsertRows({}, static_cast<int>(announced_), static_cast<int>(Count() - 1));
    announced_ = Count();
    endInsertRows();
    flushCostMs_ = cost.elapsed();
    sinceFlush_.start();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(announced_);
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= announced_ || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    if (index.column() > 1) return {};
    const QByteArrayView utf8 = table_.Utf8(index.row(), index.column());
    // A UTF-8 character is at most four bytes: this many bytes always hold
    // the characters shown.
    constexpr qsizetype kShownBytes = kShownCharacters * 4;
    if (utf8.size() <= kShownBytes) return QString::fromUtf8(utf8);
    QString shown = QString::fromUtf8(utf8.first(kShownBytes)).left(kShownCharacters);
    return shown + QChar(0x2026);  // an ellipsis: there is more
}

QVariant ListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columns_.size()) return {};
    return columns_[section].header;
}

}  // namespace plinthor::gui
