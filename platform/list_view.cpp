/*
 * Provides a read-only, single-selection table view over a ListModel, with column widths given in
 * twips and scaled to the view. The model's ColumnsChanged signal leads to ApplyColumns, which
 * clears the hand-set flag and refits. A resize or a new designed width also refits, through
 * FitColumns. FitColumns raises fitting_ while it resizes sections, so the header's sectionResized
 * handler can tell the view's own changes from the user's drags. Row lookups flush the model
 * before building an index, and key and mouse events go out as signals after the table's own
 * handling, except Delete and Return, which only emit.
 */
#include "platform/list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace plinthor::platform {

int TwipsToPixels(int twips, const QWidget* widget) {
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    // Example: 1500 twips at 96 dpi give 1500 / 15 = 100 pixels, and at 144 dpi they give 150;
    // with no widget, 96 dpi is assumed.
    return static_cast<int>(std::lround(twips / 15.0 * dpi / 96.0));
}

ListView::ListView(ListModel* model, QWidget* parent) : QTableView(parent), model_(model) {
    setModel(model);
    verticalHeader()->hide();
    // Fixed mode with one default size means no row is ever measured on its own.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The last column takes what is left, so no strip stays empty beside it.
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setMouseTracking(true);
    connect(model, &ListModel::ColumnsChanged, this, &ListView::ApplyColumns);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int) {
        // The last column only ever follows the others.
        if (!fitting_ && section + 1 < horizontalHeader()->count()) widthsByUser_ = true;
    });
    ApplyColumns();
}

void ListView::ApplyColumns() {
    // New columns drop any hand-set widths, so they are fitted afresh.
    widthsByUser_ = false;
    FitColumns();
}

void ListView::SetDesignedWidth(int pixels) {
    designedWidth_ = pixels;
    FitColumns();
}

void ListView::FitColumns() {
    // Once the user has dragged a column, resizes and a new designed width leave every width as it
    // is until ApplyColumns runs.
    if (widthsByUser_) return;
    const auto& columns = model_->Columns();
    int total = 0;
    for (const ListModel::Column& column : columns) total += TwipsToPixels(column.widthTwips, this);
    // What the list has gained beyond its designed width, shared in
    // proportion to the columns' widths.
    const int gained = designedWidth_ > 0 ? width() - designedWidth_ : viewport()->width() - total;
    // Raised so the sectionResized handler ignores the resizes below.
    fitting_ = true;
    for (int i = 0; i < columns.size(); ++i) {
        const int designed = TwipsToPixels(columns[i].widthTwips, this);
        // The 64-bit product keeps designed * gained from overflowing. Example: columns of 100 and
        // 300 pixels (total 400) with 80 gained get 20 and 60, giving 120 and 360. A negative gain
        // gives no share, so no column goes below its designed width.
        const int share = gained > 0 && total > 0 ? static_cast<int>(static_cast<qint64>(designed) * gained / total) : 0;
        horizontalHeader()->resizeSection(i, designed + share);
    }
    fitting_ = false;
}

void ListView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // The base handler runs first, so width() and the viewport already have their new sizes.
    FitColumns();
}

qsizetype ListView::SelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    // Single selection of whole rows leaves at most one selected row.
    if (!rows.isEmpty()) return rows.front().row();
    return -1;
}

void ListView::SelectRow(qsizetype row) {
    // The model is flushed before the index is built; a row outside the model gives an invalid
    // index, and the selection stays as it was.
    model_->Flush();
    const QModelIndex index = model_->index(static_cast<int>(row), 0);
    if (!index.isValid()) return;
    // Moving the current index as well lets keyboard navigation continue from the chosen row.
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

qsizetype ListView::RowAt(const QPoint& viewportPoint) const {
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? index.row() : -1;
}

void ListView::ScrollIntoView(qsizetype row) {
    model_->Flush();
    const QModelIndex index = model_->index(static_cast<int>(row), 0);
    if (index.isValid()) scrollTo(index, QAbstractItemView::EnsureVisible);
}

QModelIndex ListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    // Home and End go to the first and last row, as in any list; a table
    // would only go to the first or last column of the row.
    if (action == MoveHome || action == MoveEnd) {
        const int rows = model_->rowCount();
        // With no rows the invalid index leaves the cursor where it is.
        if (rows == 0) return {};
        return model_->index(action == MoveHome ? 0 : rows - 1, 0);
    }
    return QTableView::moveCursor(action, modifiers);
}

void ListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        // Delete and Return are consumed here and never reach the table's own key handling.
        emit DeletePressed();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit EnterPressed();
        return;
    }
    QTableView::keyPressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTableView::mouseDoubleClickEvent(event);
    emit RowDoubleClicked();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    QTableView::mousePressEvent(event);
    // The base handler runs first, so a receiver that asks SelectedRow already sees the row the
    // press selected.
    emit MousePressed(event->position().toPoint());
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    QTableView::mouseMoveEvent(event);
    emit MouseMoved(event->position().toPoint());
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    emit MouseReleased(event->position().toPoint());
}

}  // namespace plinthor::platform
