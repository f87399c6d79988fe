// DocumentView: one document's converted text (DocumentText), drawn a line at
// a time. Only the lines in sight are laid out, and of a long line only the
// columns in sight, so a document of fifty megabytes, or one line of that
// size, shows as fast as a short one: a text widget would lay out the whole
// text before showing any of it.
//
// One line can be marked (the result's line), the hits of the match are
// highlighted and one of them is the current one (F3). Whole lines are
// selected with the mouse (Shift extends) or Ctrl+A; what is selected, or
// else the marked line, is what Copy takes. Tabs show as spaces to the next
// multiple of eight columns of the part in sight, other control characters
// as a space.
#pragma once

#include <QAbstractScrollArea>

#include <memory>

#include "extract/document_text.h"

namespace plinthor::app {

class DocumentView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit DocumentView(QWidget* parent = nullptr);
    ~DocumentView() override;

    // Shows `document` (nothing when null) from its first line.
    void SetDocument(std::unique_ptr<DocumentText> document);
    const DocumentText* Document() const { return document_.get(); }

    // Marks the 1-based `line` and scrolls it into sight, a third down.
    void MarkLine(qsizetype line);
    qsizetype MarkedLine() const { return marked_; }
    // Makes hit `index` the current one and scrolls it into sight; -1: none.
    void SetCurrentHit(qsizetype index);
    qsizetype CurrentHit() const { return currentHit_; }

    // The first line in sight (1-based), how many lines fit, and the first
    // column in sight (0-based).
    qsizetype FirstVisibleLine() const;
    qsizetype VisibleLines() const;
    qsizetype FirstVisibleColumn() const;
    bool LineInSight(qsizetype line) const;

    // The selected lines (first, last), 0 when none.
    qsizetype SelectionFirst() const { return std::min(anchor_, focus_); }
    qsizetype SelectionLast() const { return std::max(anchor_, focus_); }
    void SelectLines(qsizetype first, qsizetype last);
    void SelectAll();
    // The selected lines joined by CR LF; the marked line when none is.
    QString SelectedText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void UpdateScrollBars();
    int LineHeight() const;
    int CharWidth() const;
    qsizetype LineAt(int y) const;
    // Scrolls so that columns [start, start + length) of `line` are in sight.
    void ShowPlace(qsizetype line, qsizetype column, qsizetype length, bool third);

    std::unique_ptr<DocumentText> document_;
    qsizetype marked_ = 0;
    qsizetype currentHit_ = -1;
    qsizetype anchor_ = 0;  // selection: where it began and where it ends
    qsizetype focus_ = 0;
};

}  // namespace plinthor::app
