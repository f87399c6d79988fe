// ListModelTable: a ListModel (FileList or ResultList) as the writers and
// the filters read a results list: its columns' headers, and per row its
// text and sub-item.
#pragma once

#include "gui/list_model.h"
#include "output/result_table.h"

namespace plinthor::commands {

class ListModelTable final : public output::ResultTable {
public:
    explicit ListModelTable(const gui::ListModel& model) : model_(model) {}
    int ColumnCount() const override;
    QString Header(int column) const override;
    qsizetype RowCount() const override { return model_.Count(); }
    QString Cell(qsizetype row, int column) const override;
    // The list's own UTF-8.
    QByteArrayView Utf8Cell(qsizetype row, int column, QByteArray& scratch) const override;

private:
    const gui::ListModel& model_;
};

}  // namespace plinthor::commands
