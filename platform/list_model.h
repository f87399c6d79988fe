// ListModel: the rows of one list view (FileList or ResultList), held as
// column vectors of QString: no object per row, so millions of rows cost
// little more than their text. It offers the few operations the program
// uses (add a row, give the last row a sub-item, remove by index, clear,
// row text, compaction) and announces added rows to the view in batches:
// rows become visible at the next Flush(), which YieldToEvents() calls.
//
// RowExists answers from a hash of the first column, built on first use and
// kept up to date while rows are only added, so duplicate tests stay linear
// over a whole run.
#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

namespace plinthor::platform {

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString header;
        int widthTwips = 0;
    };

    explicit ListModel(QObject* parent = nullptr);
    ~ListModel() override;

    // --- the list view's operations ---
    qsizetype Count() const { return static_cast<qsizetype>(text_.size()); }
    const QString& Text(qsizetype row) const { return text_[static_cast<std::size_t>(row)]; }
    // Sub-item 1 (the second column); empty when the row has none.
    QString SubItem(qsizetype row) const;
    void AddRow(const QString& text);
    // Gives the last row the sub-item `text` (the with-source layout).
    void SetLastSubItem(const QString& text);
    // Exchanges two rows (the FileList drag moves a row this way).
    void SwapRows(qsizetype a, qsizetype b);
    void RemoveAt(qsizetype row);
    // Removes the rows at `sortedRows` (ascending, no repeats) in one pass.
    void RemoveRows(const std::vector<qsizetype>& sortedRows);
    void Clear();
    // True when some row's first column equals `text` exactly.
    bool RowExists(const QString& text) const { return Contains(0, text); }
    // True when some row's sub-item equals `text` exactly.
    bool SubItemExists(const QString& text) const { return Contains(1, text); }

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
    bool Contains(int column, const QString& text) const;
    void Invalidate() { index_[0].valid = index_[1].valid = false; }
    void IndexAdd(int column, const QString& text) const {
        if (index_[column].valid) ++index_[column].counts[text];
    }

    std::vector<QString> text_;
    std::vector<QString> sub_;  // sized like text_ once any row has a sub-item
    qsizetype announced_ = 0;   // rows the view knows about
    QList<Column> columns_;
    // Per column: text -> number of rows; built on first use, kept while rows
    // are only added.
    struct Index {
        QHash<QString, qsizetype> counts;
        bool valid = false;
    };
    mutable Index index_[2];
};

}  // namespace plinthor::platform
