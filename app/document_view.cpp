/*
 * Draws a DocumentText by hand in a QAbstractScrollArea. The vertical scroll bar's value is the
 * first line in sight minus one, and the horizontal one's value is the first column in sight.
 * Painting lays out only the lines in sight, and of each only its visible columns, passed through
 * Shown. It fills the marked-line, selection and hit bands before drawing the text. The selection
 * is two line numbers, anchor and focus, with 0 meaning none. ShowPlace serves MarkLine and
 * SetCurrentHit. UpdateScrollBars has to run again whenever the document or the viewport size
 * changes.
 */
#include "app/document_view.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace plinthor::app {
namespace {

constexpr int kMargin = 4;   // pixels left of the text
constexpr int kTabStop = 8;  // columns

const QColor kMarkedLine(255, 243, 170);
const QColor kHit(255, 200, 120);
const QColor kCurrentHit(240, 120, 40);

// Scroll bar ranges take int. A negative span, such as 10 lines on a 30-line page, becomes 0
// instead of an inverted range.
int Clamped(qsizetype v) { return static_cast<int>(std::clamp<qsizetype>(v, 0, INT_MAX)); }

// The part of a line in sight as drawn: control characters as spaces, tabs
// to the next stop; `columnOf[i]` is where unit i of the part is drawn.
struct ShownPart {
    QString text;
    std::vector<qsizetype> columnOf;
};

// Example: "a\tb" becomes 'a', seven spaces (8 - 1 % 8), then 'b', and columnOf is {0, 1, 8, 9}.
// The last entry is the end of the part, so columnOf holds one entry more than the part has units.
ShownPart Shown(QStringView part) {
    ShownPart shown;
    shown.columnOf.reserve(static_cast<std::size_t>(part.size()) + 1);
    for (const QChar c : part) {
        shown.columnOf.push_back(shown.text.size());
        if (c == u'\t') {
            // The stop counts from the start of the part in sight, not from the start of the line.
            shown.text += QString(kTabStop - shown.text.size() % kTabStop, u' ');
        } else {
            shown.text += c.unicode() < 0x20 ? QChar(u' ') : c;
        }
    }
    shown.columnOf.push_back(shown.text.size());
    return shown;
}

}  // namespace

// The fixed-width font is set on the viewport too, because painting and LineHeight/CharWidth
// measure with the viewport's metrics. A single step of 1 makes the arrow keys move one line or
// one column.
DocumentView::DocumentView(QWidget* parent) : QAbstractScrollArea(parent) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setBold(false);  // the windows' bold is for their controls, not for reading
    viewport()->setFont(font);
    setFont(font);
    setFocusPolicy(Qt::StrongFocus);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(1);
    UpdateScrollBars();
}

DocumentView::~DocumentView() = default;

// Never 0, so VisibleLines, LineAt and UpdateScrollBars can divide by these.
int DocumentView::LineHeight() const { return std::max(1, viewport()->fontMetrics().height()); }
int DocumentView::CharWidth() const { return std::max(1, viewport()->fontMetrics().horizontalAdvance(u'M')); }

// The mark, current hit and selection are line and hit numbers of the old document, so they are
// reset along with it.
void DocumentView::SetDocument(std::unique_ptr<DocumentText> document) {
    document_ = std::move(document);
    marked_ = 0;
    currentHit_ = -1;
    anchor_ = focus_ = 0;
    UpdateScrollBars();
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

// At least 1, even when the viewport is shorter than one line.
qsizetype DocumentView::VisibleLines() const { return std::max(1, viewport()->height() / LineHeight()); }
// Turns the 0-based scroll value into a 1-based line number.
qsizetype DocumentView::FirstVisibleLine() const { return verticalScrollBar()->value() + 1; }
qsizetype DocumentView::FirstVisibleColumn() const { return horizontalScrollBar()->value(); }

bool DocumentView::LineInSight(qsizetype line) const {
    return line >= FirstVisibleLine() && line < FirstVisibleLine() + VisibleLines();
}

void DocumentView::UpdateScrollBars() {
    const qsizetype lines = document_ ? document_->LineCount() : 0;
    const qsizetype pageLines = VisibleLines();
    verticalScrollBar()->setRange(0, Clamped(lines - pageLines));
    verticalScrollBar()->setPageStep(Clamped(pageLines));
    const qsizetype pageColumns = std::max(1, (viewport()->width() - kMargin) / CharWidth());
    // Tabs widen a line; a few columns more than its units let its end show.
    const qsizetype columns = document_ ? document_->longestLine + kTabStop : 0;
    horizontalScrollBar()->setRange(0, Clamped(columns - pageColumns));
    horizontalScrollBar()->setPageStep(Clamped(pageColumns));
}

void DocumentView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void DocumentView::ShowPlace(qsizetype line, qsizetype column, qsizetype length, bool third) {
    QScrollBar* v = verticalScrollBar();
    if (!LineInSight(line)) v->setValue(Clamped(third ? line - 1 - VisibleLines() / 3 : line - 1));
    QScrollBar* h = horizontalScrollBar();
    const qsizetype first = h->value();
    const qsizetype page = h->pageStep();
    if (column < first || column + length > first + page) h->setValue(Clamped(column - std::min<qsizetype>(page / 4, 8)));
    viewport()->update();
}

void DocumentView::MarkLine(qsizetype line) {
    if (!document_) return;
    // 0 clears the mark without scrolling. Values past the last line are clamped to it.
    marked_ = std::clamp<qsizetype>(line, 0, document_->LineCount());
    if (marked_ > 0) ShowPlace(marked_, 0, 0, true);
    viewport()->update();
}

void DocumentView::SetCurrentHit(qsizetype index) {
    // An index out of range, or having no document, clears the current hit.
    if (!document_ || index < 0 || index >= static_cast<qsizetype>(document_->hits.size())) {
        currentHit_ = -1;
        viewport()->update();
        return;
    }
    currentHit_ = index;
    const Span& hit = document_->hits[static_cast<std::size_t>(index)];
    const qsizetype line = document_->LineOf(hit.start);
    // The column is the hit's offset in UTF-16 units from the start of its line. lineStarts is
    // 0-based, while line numbers start at 1.
    const qsizetype column = hit.start - document_->lineStarts[static_cast<std::size_t>(line - 1)];
    ShowPlace(line, column, hit.length, true);
}

void DocumentView::SelectLines(qsizetype first, qsizetype last) {
    const qsizetype lines = document_ ? document_->LineCount() : 0;
    anchor_ = std::clamp<qsizetype>(first, 0, lines);
    focus_ = std::clamp<qsizetype>(last, 0, lines);
    // A 0 at either end clears the whole selection, so a click with no document leaves nothing
    // selected.
    if (anchor_ == 0 || focus_ == 0) anchor_ = focus_ = 0;
    viewport()->update();
}

void DocumentView::SelectAll() {
    if (document_ && document_->LineCount() > 0) SelectLines(1, document_->LineCount());
}

// The text is one slice of the document's text, from the start of the first line to the end of the
// last one, with the line ends in between as they are stored.
QString DocumentView::SelectedText() const {
    if (!document_) return {};
    qsizetype first = SelectionFirst(), last = SelectionLast();
    if (first == 0) first = last = marked_;
    if (first == 0) return {};
    const qsizetype start = document_->lineStarts[static_cast<std::size_t>(first - 1)];
    const QStringView lastLine = document_->Line(last);
    // Line returns a view into document_->text, so the pointer difference gives that line's
    // offset, and adding its size gives the end offset.
    const qsizetype end = (lastLine.data() - document_->text.constData()) + lastLine.size();
    return document_->text.mid(start, end - start);
}

qsizetype DocumentView::LineAt(int y) const {
    if (!document_) return 0;
    const qsizetype line = FirstVisibleLine() + y / LineHeight();
    return std::clamp<qsizetype>(line, 1, document_->LineCount());
}

void DocumentView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    if (!document_ || document_->LineCount() == 0) return;
    const QFontMetrics metrics = viewport()->fontMetrics();
    const int lineHeight = LineHeight();
    const int width = viewport()->width();
    const qsizetype firstColumn = FirstVisibleColumn();
    // A few columns more than fit: wide characters take more than one.
    const qsizetype columns = (width - kMargin) / CharWidth() + 2;
    const auto& hits = document_->hits;
    const QColor selection = palette().color(QPalette::Highlight).lighter(170);
    painter.setPen(palette().color(QPalette::Text));
    // One line past those wholly in sight is drawn, so a partly shown bottom line still appears.
    const qsizetype last = std::min(document_->LineCount(), FirstVisibleLine() + VisibleLines());
    for (qsizetype line = FirstVisibleLine(); line <= last; ++line) {
        const int y = static_cast<int>(line - FirstVisibleLine()) * lineHeight;
        const QRect band(0, y, width, lineHeight);
        if (line == marked_) painter.fillRect(band, kMarkedLine);
        if (anchor_ > 0 && line >= SelectionFirst() && line <= SelectionLast()) painter.fillRect(band, selection);
        const QStringView text = document_->Line(line);
        // A line that ends left of the first visible column still gets its marked and selection
        // bands, but no text.
        if (firstColumn >= text.size()) continue;
        qsizetype from = firstColumn;
        // Starting on the second half of a surrogate pair steps back one unit. x0 then moves a
        // column left, so the pair is drawn starting off screen.
        if (from > 0 && text[from].isLowSurrogate()) --from;  // never half a pair
        const QStringView part = text.mid(from, std::min(columns, text.size() - from));
        const ShownPart shown = Shown(part);
        const int x0 = kMargin - static_cast<int>(firstColumn - from) * CharWidth();
        // Measures the shown text up to a unit's drawn column, so hit bands line up with tabs and
        // the real glyph widths.
        const auto xOf = [&](qsizetype unit) {
            return x0 + metrics.horizontalAdvance(shown.text.left(shown.columnOf[static_cast<std::size_t>(unit)]));
        };
        // The hits that reach into the part in sight.
        const qsizetype lineStart = text.data() - document_->text.constData();
        const qsizetype partStart = lineStart + from, partEnd = partStart + part.size();
        // Finds the first hit that ends after the line's start. The predicate needs hits sorted by
        // start with their ends in the same order.
        auto it = std::lower_bound(hits.begin(), hits.end(), lineStart,
                                   [](const Span& h, qsizetype offset) { return h.start + h.length <= offset; });
        // Stops at the first hit that starts at or after the end of the visible part. A hit that
        // crosses line ends is clipped on each line it touches.
        for (; it != hits.end() && it->start < partEnd; ++it) {
            const qsizetype s = std::max(it->start, partStart) - partStart;
            const qsizetype e = std::min(it->start + it->length, partEnd) - partStart;
            if (e <= s) continue;
            const bool current = currentHit_ >= 0 && it - hits.begin() == currentHit_;
            // At least two pixels wide, so a hit over a very narrow glyph still shows.
            painter.fillRect(QRect(xOf(s), y, std::max(2, xOf(e) - xOf(s)), lineHeight), current ? kCurrentHit : kHit);
        }
        painter.drawText(QPoint(x0, y + metrics.ascent()), shown.text);
    }
}

void DocumentView::keyPressEvent(QKeyEvent* event) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    switch (event->key()) {
    case Qt::Key_Up: v->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Down: v->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_PageUp: v->triggerAction(QAbstractSlider::SliderPageStepSub); return;
    case Qt::Key_PageDown: v->triggerAction(QAbstractSlider::SliderPageStepAdd); return;
    case Qt::Key_Left: h->triggerAction(QAbstractSlider::SliderSingleStepSub); return;
    case Qt::Key_Right: h->triggerAction(QAbstractSlider::SliderSingleStepAdd); return;
    case Qt::Key_Home:
        // Ctrl+Home goes to the top as well as the left edge; Home alone only goes to the left
        // edge. Plain End is taken here and does nothing.
        if (event->modifiers() & Qt::ControlModifier) v->setValue(0);
        h->setValue(0);
        return;
    case Qt::Key_End:
        if (event->modifiers() & Qt::ControlModifier) v->setValue(v->maximum());
        return;
    default: break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void DocumentView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !document_) return QAbstractScrollArea::mousePressEvent(event);
    const qsizetype line = LineAt(event->position().toPoint().y());
    // Shift-click extends from the existing anchor. A plain click selects just the clicked line
    // and makes it the new anchor.
    if ((event->modifiers() & Qt::ShiftModifier) && anchor_ > 0) SelectLines(anchor_, line);
    else SelectLines(line, line);
}

void DocumentView::mouseMoveEvent(QMouseEvent* event) {
    // Only a left-button drag that started a selection extends it.
    if (!(event->buttons() & Qt::LeftButton) || !document_ || anchor_ == 0)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const int y = event->position().toPoint().y();
    // Dragging past an edge scrolls on.
    if (y < 0) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (y >= viewport()->height()) verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // y is clamped into the viewport, so the line chosen while scrolling is the edge row.
    SelectLines(anchor_, LineAt(std::clamp(y, 0, viewport()->height() - 1)));
}

}  // namespace plinthor::app
