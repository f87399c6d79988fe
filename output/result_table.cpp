/*
 * Adapts the window's list model and plain string rows to the ResultTable interface. A row or
 * column out of range gives an empty string rather than failing.
 */
#include "output/result_table.h"

#include <algorithm>
#include <utility>

namespace plinthor::output {

// A model with no declared columns still reports one, for its row text.
int ListModelTable::ColumnCount() const { return std::max(1, static_cast<int>(model_.Columns().size())); }

QString ListModelTable::Header(int column) const {
    const auto& columns = model_.Columns();
    return column >= 0 && column < columns.size() ? columns[column].header : QString();
}

QString ListModelTable::Cell(qsizetype row, int column) const {
    if (row < 0 || row >= model_.Count()) return {};
    // A list model has only two cells per row: the row text and the sub-item.
    if (column == 0) return model_.Text(row);
    if (column == 1) return model_.SubItem(row);
    return {};
}

StringTable::StringTable(QStringList headers, std::vector<QStringList> rows)
    : headers_(std::move(headers)), rows_(std::move(rows)) {
    // The count is the widest of the headers and every row, and at least 1. For example, 2 headers
    // and one row of 3 cells give 3.
    columns_ = std::max(1, static_cast<int>(headers_.size()));
    for (const QStringList& row : rows_) columns_ = std::max(columns_, static_cast<int>(row.size()));
}

QString StringTable::Cell(qsizetype row, int column) const {
    if (row < 0 || row >= RowCount()) return {};
    // QStringList::value gives an empty string for a column past the row's end.
    return rows_[static_cast<std::size_t>(row)].value(column);
}

}  // namespace plinthor::output
