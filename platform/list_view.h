// ListView: a report-style list over a ListModel, with the operations the
// commands use (selected row, hit test, scroll a row into view, column
// widths in twips) and the raw events the FileList drag and the removal
// commands react to.
//
// The columns have their widths in twips while the list has its designed
// width (the last column takes what is left). What a wider list gains is
// shared out to every column in proportion to its width, so a path beside
// its result grows as much as the result does; once the user has set a
// column's width by hand, the widths are left as they are until the columns
// are set anew (the next run).
//
// It is a table view with rows of one fixed height and no row header: it
// keeps nothing per row, so announcing a batch of rows costs the same at the
// ten-millionth row as at the first (a tree view lays out every row again).
#pragma once

#include <QTableView>

#include "platform/list_model.h"

namespace plinthor::platform {

// 15 twips are one pixel at 96 dpi; the widget's logical dpi scales that.
int TwipsToPixels(int twips, const QWidget* widget);

class ListView : public QTableView {
    Q_OBJECT
public:
    explicit ListView(ListModel* model, QWidget* parent = nullptr);

    ListModel& Model() const { return *model_; }
    // The list's width, in pixels, at which its columns have their widths
    // in twips; unset, the columns' widths added up.
    void SetDesignedWidth(int pixels);
    // The row holding the selection; -1 when none.
    qsizetype SelectedRow() const;
    void SelectRow(qsizetype row);
    // The row under a point of the viewport; -1 when none.
    qsizetype RowAt(const QPoint& viewportPoint) const;
    void ScrollIntoView(qsizetype row);

signals:
    void RowDoubleClicked();
    void DeletePressed();
    void EnterPressed();
    void MousePressed(QPoint viewportPoint);
    void MouseMoved(QPoint viewportPoint);
    void MouseReleased(QPoint viewportPoint);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ApplyColumns();
    void FitColumns();
    ListModel* model_;
    int designedWidth_ = 0;
    bool fitting_ = false;     // the widths being set are the view's own
    bool widthsByUser_ = false;  // the user set a width by hand
};

}  // namespace plinthor::platform
