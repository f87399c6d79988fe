// ListModel: the rows of one list view (FileList or ResultList) for Qt's
// item views. The texts live in a TextTable (one buffer of UTF-8 and 12
// bytes per cell), so ten million rows cost little more than their text.
// It offers the few operations the program uses (add a row, give the last
// row a sub-item, remove by index or many at once, exchange two rows, clear,
// row text) and announces added rows to the view in batches: rows become
// visible at the next Flush(), which YieldToEvents() calls.
//
// The view is given the beginning of a long text only (kShownCharacters):
// a row of megabytes is drawn, elided, as fast as any other; every output
// reads the whole text from the table.
#pragma once

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QTimer>
#include <QString>
#include <QStringList>

#include <vector>

#include "platform/text_table.h"

namespace plinthor::platform {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        int widthTwips = 0;
    };
    // How much of a cell's text the view is given.
    static constexpr qsizetype kShownCharacters = 4096;

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // --- the list view's operations ---
    qsizetype Count() const { return table_.RowCount(); }
    QString Text(qsizetype row) const { return table_.Text(row, 0); }
    // Sub-item 1 (the second column); empty when the row has none.
    QString SubItem(qsizetype row) const { return table_.Text(row, 1); }
    void AddRow(QStringView text);
    // Gives the last row the sub-item `text` (the with-source layout).
    void SetLastSubItem(QStringView text);
    // Gives the last row the file and line its result came from (ResultList
    // keeps them for every row, shown or not).
    void SetLastOrigin(QStringView source, qsizetype line) { table_.SetLastOrigin(source, line); }
    TextTable::Origin Origin(qsizetype row) const { return table_.OriginOf(row); }
    // Exchanges two rows (the FileList drag moves a row this way).
    void SwapRows(qsizetype a, qsizetype b);
    void RemoveAt(qsizetype row);
    // Removes the rows at `sortedRows` (ascending, no repeats) in one pass.
    void RemoveRows(const std::vector<qsizetype>& sortedRows);
    // Removes every row and gives their memory back.
    void Clear();
    // True when some row's first column equals `text` exactly (a look at
    // every row: for short lists such as FileList's sample check).
    bool RowExists(QStringView text) const;

    // The rows themselves, for the writers and the filters.
    const TextTable& Table() const { return table_; }
    // Goes up whenever rows are removed, exchanged or cleared (not when rows
    // are added): a long loop over rows that yields can tell that its row
    // numbers no longer hold.
    quint64 Revision() const { return revision_; }

    // Columns: removing them keeps the rows; the view shows the first
    // `columns.size()` columns.
    void SetColumns(const QList<Column>& columns);
    void ClearColumns() { SetColumns({}); }
    // Changes one column's header text, keeping the rows and the widths.
    void SetHeader(int column, const QString& header);
    const QList<Column>& Columns() const { return columns_; }

    // Tells the view about rows added since the last flush.
    void Flush();

    // --- QAbstractTableModel ---
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    void ColumnsChanged();

private:
    TextTable table_;
    qsizetype announced_ = 0;  // rows the view knows about
    QTimer compaction_;  // gives memory back in slices after rows went
    QElapsedTimer sinceFlush_;  // since rows were last announced
    qint64 flushCostMs_ = 0;    // what that took
    quint64 revision_ = 0;
    QList<Column> columns_;
};

}  // namespace plinthor::platform
