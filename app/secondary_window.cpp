#include "app/secondary_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "platform/list_view.h"

namespace plinthor::app {

void SetFormFaceColor(QWidget* window) {
    const QColor face = window->palette().color(QPalette::Button);
    auto paint = [&face](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, face);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    };
    paint(window);
    for (QWidget* w : window->findChildren<QWidget*>())
        if (qobject_cast<QGroupBox*>(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w) ||
            qobject_cast<QLabel*>(w))
            paint(w);
}

SecondaryWindow::SecondaryWindow(platform::CommandContext& context, const QString& name, const QString& caption,
                                 int clientHeightTwips)
    : QWidget(nullptr), context_(context) {
    setObjectName(name);
    setWindowTitle(caption);
    QFont base(QStringLiteral("Arial"));
    base.setBold(true);
    base.setPointSizeF(9);
    setFont(base);
    setMouseTracking(true);
    setWindowIcon(QIcon(QStringLiteral(":/plinthor/plinthor.svg")));
    const QString hand = context.programFolder + QStringLiteral("/HAND-M.CUR");
    QPixmap pixmap;
    hand_ = QFileInfo(hand).isFile() && pixmap.load(hand) ? QCursor(pixmap) : QCursor(Qt::PointingHandCursor);
    setFixedSize(platform::TwipsToPixels(8040, this), platform::TwipsToPixels(clientHeightTwips, this));
}

QRect SecondaryWindow::Twips(int left, int top, int width, int height) const {
    using platform::TwipsToPixels;
    return {TwipsToPixels(left, this), TwipsToPixels(top, this), TwipsToPixels(width, this), TwipsToPixels(height, this)};
}

QPushButton* SecondaryWindow::AddButton(const char* name, const char* caption, int left, int top, int width,
                                        int height) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    QFont f = font();
    f.setPointSizeF(11.25);
    button->setFont(f);
    button->setGeometry(Twips(left, top, width, height));
    button->installEventFilter(this);
    return button;
}

void SecondaryWindow::WatchBackground(QWidget* widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void SecondaryWindow::SetPointer(Pointer pointer) {
    pointer_ = pointer;
    setCursor(pointer == Pointer::Hourglass ? QCursor(Qt::WaitCursor)
              : pointer == Pointer::Custom  ? hand_
                                            : QCursor(Qt::ArrowCursor));
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    // Closed only for real once the main window is closing; until then it
    // hides and keeps its texts.
    if (context_.closing()) {
        event->accept();
        return;
    }
    event->ignore();
    hide();
}

void SecondaryWindow::mouseMoveEvent(QMouseEvent* event) {
    if (pointer_ != Pointer::Hourglass) SetPointer(Pointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool SecondaryWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::HoverMove) &&
        pointer_ != Pointer::Hourglass)
        SetPointer(qobject_cast<QPushButton*>(watched) ? Pointer::Custom : Pointer::Default);
    return QWidget::eventFilter(watched, event);
}

}  // namespace plinthor::app
