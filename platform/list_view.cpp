#include "platform/list_view.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include <cmath>

namespace plinthor::platform {

int TwipsToPixels(int twips, const QWidget* widget) {
    const double dpi = widget ? widget->logicalDpiX() : 96.0;
    return static_cast<int>(std::lround(twips / 15.0 * dpi / 96.0));
}

ListView::ListView(ListModel* model, QWidget* parent) : QTreeView(parent), model_(model) {
    setModel(model);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Without uniform heights selecting a row in the middle of a million takes seconds.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setAllColumnsShowFocus(true);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    setMouseTracking(true);
    connect(model, &ListModel::ColumnsChanged, this, &ListView::ApplyColumns);
    ApplyColumns();
}

void ListView::ApplyColumns() {
    const auto& columns = model_->Columns();
    for (int i = 0; i < columns.size(); ++i) header()->resizeSection(i, TwipsToPixels(columns[i].widthTwips, this));
}

qsizetype ListView::SelectedRow() const {
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    if (!rows.isEmpty()) return rows.front().row();
    return -1;
}

void ListView::SelectRow(qsizetype row) {
    model_->Flush();
    const QModelIndex index = model_->index(static_cast<int>(row), 0);
    if (!index.isValid()) return;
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

void ListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        emit DeletePressed();
        return;
    }
    QTreeView::keyPressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeView::mouseDoubleClickEvent(event);
    emit RowDoubleClicked();
}

void ListView::mousePressEvent(QMouseEvent* event) {
    QTreeView::mousePressEvent(event);
    emit MousePressed(event->position().toPoint());
}

void ListView::mouseMoveEvent(QMouseEvent* event) {
    QTreeView::mouseMoveEvent(event);
    emit MouseMoved(event->position().toPoint());
}

void ListView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeView::mouseReleaseEvent(event);
    emit MouseReleased(event->position().toPoint());
}

}  // namespace plinthor::platform
