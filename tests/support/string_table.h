// StringTable: a results list of plain strings for the writers' and the
// filters' tests.
#pragma once

#include <QStringList>

#include <algorithm>
#include <utility>
#include <vector>

#include "output/result_table.h"

namespace plinthor::testing {

class StringTable final : public output::ResultTable {
public:
    // A row shorter than the headers has empty cells.
    StringTable(QStringList headers, std::vector<QStringList> rows)
        : headers_(std::move(headers)), rows_(std::move(rows)) {
        columns_ = std::max(1, static_cast<int>(headers_.size()));
        for (const QStringList& row : rows_) columns_ = std::max(columns_, static_cast<int>(row.size()));
    }
    int ColumnCount() const override { return columns_; }
    QString Header(int column) const override { return headers_.value(column); }
    qsizetype RowCount() const override { return static_cast<qsizetype>(rows_.size()); }
    QString Cell(qsizetype row, int column) const override {
        if (row < 0 || row >= RowCount()) return {};
        return rows_[static_cast<std::size_t>(row)].value(column);
    }

private:
    QStringList headers_;
    std::vector<QStringList> rows_;
    int columns_ = 1;
};

}  // namespace plinthor::testing
