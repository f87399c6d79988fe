// ResultTable: a read-only view of a results list, cell by cell, for the
// writers (text file, clipboard, workbook) and the filters. The window's
// ResultList (commands/list_model_table.h) and the batch command's kept
// rows both sit behind it.
//
// Column 0 is a row's text, column 1 its sub-item. The writers read the row
// count afresh at every row: the window handles events while they run, and
// a filter started meanwhile may shrink the list under them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace plinthor::output {

class ResultTable {
public:
    virtual ~ResultTable() = default;
    // At least 1: a list always has its row text.
    virtual int ColumnCount() const = 0;
    virtual QString Header(int column) const = 0;
    virtual qsizetype RowCount() const = 0;
    // Empty for a cell the row does not have.
    virtual QString Cell(qsizetype row, int column) const = 0;
    // The same in UTF-8: a view of the table's own bytes where it keeps
    // UTF-8 (valid until the table changes), else of `scratch`.
    virtual QByteArrayView Utf8Cell(qsizetype row, int column, QByteArray& scratch) const {
        scratch = Cell(row, column).toUtf8();
        return scratch;
    }
    // A row that only separates groups of rows ("--" as grep writes it),
    // with no cells: the batch's context lines have them.
    virtual bool IsSeparator(qsizetype) const { return false; }
};

}  // namespace plinthor::output
