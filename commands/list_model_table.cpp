/*
 * Presents a ListModel as a ResultTable. Column 0 is each row's text and column 1 its sub-item; an
 * out-of-range row or column gives an empty value.
 */
#include "commands/list_model_table.h"

#include <algorithm>

namespace plinthor::commands {

// Reports at least one column even when the model defines none, because column 0 is always served
// from the row text.
int ListModelTable::ColumnCount() const { return std::max(1, static_cast<int>(model_.Columns().size())); }

QString ListModelTable::Header(int column) const {
    const auto& columns = model_.Columns();
    return column >= 0 && column < columns.size() ? columns[column].header : QString();
}

QString ListModelTable::Cell(qsizetype row, int column) const {
    if (row < 0 || row >= model_.Count()) return {};
    if (column == 0) return model_.Text(row);
    if (column == 1) return model_.SubItem(row);
    return {};
}

QByteArrayView ListModelTable::Utf8Cell(qsizetype row, int column, QByteArray&) const {
    if (row < 0 || row >= model_.Count() || column < 0 || column > 1) return {};
    return model_.Table().Utf8(row, column);
}

}  // namespace plinthor::commands
