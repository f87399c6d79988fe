/*
 * Gives the program's windows their shared look and geometry: fonts, the button-face colour,
 * placement in twips, a client size fitted to the screen, sizes stored as text, and pointers read
 * from cursor files. WindowPointer remembers which pointer a window shows and sends only changes
 * to the window system.
 */
#include "app/window_setup.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QRadioButton>
#include <QShortcut>
#include <QWidget>

#include <algorithm>

#include "app/window_run.h"
#include "gui/list_view.h"
#include "gui/message_box.h"

namespace plinthor::app {

void SetUpWindow(QWidget* window, const QString& objectName, const QString& caption) {
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setWindowIcon(QIcon(QStringLiteral(PLINTHOR_ICON_RESOURCE)));
    // ButtonFont starts from this font and changes only its size, so buttons stay bold Arial.
    QFont base(QStringLiteral("Arial"));
    base.setBold(true);
    base.setPointSizeF(9);
    window->setFont(base);
    window->setMouseTracking(true);
}

void UseFamilyOfWindowForBoxes(const QWidget* window) {
    QFont font = QApplication::font();
    font.setFamilies(window->font().families());
    QApplication::setFont(font);
}

QFont ButtonFont(const QWidget* window) {
    QFont f = window->font();
    f.setPointSizeF(11.25);
    return f;
}

QRect TwipsRect(const QWidget* widget, int left, int top, int width, int height) {
    using gui::TwipsToPixels;
    // Each of the four values is converted on its own.
    return {TwipsToPixels(left, widget), TwipsToPixels(top, widget), TwipsToPixels(width, widget),
            TwipsToPixels(height, widget)};
}

void UseButtonFaceColour(QWidget* window) {
    // The colour is read once, before any painting, and painting changes only the Window role, so
    // every widget gets the same colour.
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

QSize FittedClientSize(QSize wanted, QSize minimum, QSize room) {
    const QSize most = room - gui::kWindowFrameAllowance;
    // The minimum wins over the room. If the room less the frame allowance is 700 wide, a wanted
    // 800 with a minimum of 500 gives 700; with a minimum of 750 it gives 750.
    return {std::max(minimum.width(), std::min(wanted.width(), most.width())),
            std::max(minimum.height(), std::min(wanted.height(), most.height()))};
}

QString SizeText(QSize size) { return QStringLiteral("%1,%2").arg(size.width()).arg(size.height()); }

QSize SizeFromText(const QString& text) {
    const QStringList parts = text.split(u',');
    if (parts.size() != 2) return {};
    bool okWidth = false, okHeight = false;
    const QSize size(parts[0].trimmed().toInt(&okWidth), parts[1].trimmed().toInt(&okHeight));
    // " 536 , 700 " gives 536 by 700; "0,700", "x,700" and "1,2,3" give an invalid QSize.
    return okWidth && okHeight && size.width() > 0 && size.height() > 0 ? size : QSize();
}

QCursor CursorFromFile(const QString& path, Qt::CursorShape fallback) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QCursor(fallback);
    const QByteArray bytes = f.readAll();
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes)) return QCursor(fallback);
    // A .cur file (type 2) keeps its hot spot as little-endian words at
    // bytes 10 and 12; an icon has none, and Qt then takes the centre.
    int x = -1, y = -1;
    // More than 13 bytes, so bytes 10 to 13 exist.
    if (bytes.size() > 13 && static_cast<unsigned char>(bytes[2]) == 2) {
        x = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
        y = static_cast<unsigned char>(bytes[12]) | (static_cast<unsigned char>(bytes[13]) << 8);
    }
    return QCursor(pixmap, x, y);
}

void AddStopShortcut(QWidget* window, RunLauncher& launcher) {
    // In the window only: Esc in a message box still closes the box.
    auto* stop = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    stop->setContext(Qt::WindowShortcut);
    // The launcher is captured by reference and must outlive the window.
    QObject::connect(stop, &QShortcut::activated, window, [&launcher] { launcher.RequestStop(); });
}

void WindowPointer::Set(Pointer pointer) {
    // A run sets the hourglass at every file: only a change reaches the
    // window system.
    if (pointer == value_ && shown_) return;
    shown_ = true;
    value_ = pointer;
    switch (pointer) {
    case Pointer::Hourglass: window_->setCursor(Qt::WaitCursor); break;
    case Pointer::Custom: window_->setCursor(hand_); break;
    // Both show the arrow; only value_ tells them apart for the commands.
    case Pointer::Default:
    case Pointer::Arrow: window_->setCursor(Qt::ArrowCursor); break;
    }
}

}  // namespace plinthor::app
