/*
 * Base of the secondary windows: the constructor fixes the window's size from twips, opens its own
 * Dialogs over itself and adds the stop shortcut, and subclasses then add their controls. Buttons
 * made by AddButton and frames passed to WatchBackground send their events to eventFilter, which
 * switches the pointer between hand and arrow. Launch and ShowHelp name their error boxes after
 * the window's object name and the handler. closeEvent hides the window rather than closing it
 * until the main window reports that it is closing.
 */
#include "app/secondary_window.h"

#include <QCloseEvent>
#include <QPushButton>

#include "platform/error_trap.h"
#include "platform/list_view.h"

namespace plinthor::app {

namespace {
// Error-box label of the help step in ShowHelp.
constexpr int kShowHelpBox = 100;
}

SecondaryWindow::SecondaryWindow(SecondaryServices services, const QString& name, const QString& caption,
                                 int clientHeightTwips)
    : QWidget(nullptr),
      s_(std::move(services)),
      pointer_(this, CursorFromFile(s_.programFolder + QStringLiteral("/HAND-M.CUR"), Qt::PointingHandCursor)) {
    SetUpWindow(this, name, caption);
    // Made in the base constructor so a subclass constructor can already use *dialogs_ for its
    // boxes and error traps.
    dialogs_ = s_.dialogs.Over(this);
    AddStopShortcut(this, s_.launcher);
    // Fixed size: the window cannot be resized, so its twips layout is placed once and never
    // moved.
    setFixedSize(platform::TwipsToPixels(kClientWidthTwips, this), platform::TwipsToPixels(clientHeightTwips, this));
}

QPushButton* SecondaryWindow::AddButton(const char* name, const char* caption, int left, int top, int width,
                                        int height) {
    auto* button = new QPushButton(QString::fromLatin1(caption), this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(ButtonFont(this));
    button->setGeometry(Twips(left, top, width, height));
    button->installEventFilter(this);
    return button;
}

void SecondaryWindow::WatchBackground(QWidget* widget) {
    widget->setMouseTracking(true);
    widget->installEventFilter(this);
}

void SecondaryWindow::Launch(const char* handler, const RunLauncher::Run& run, const QStringList& matchTexts) {
    // The run is labelled "window.handler", for example "Form3.PushButton4_Click".
    s_.launcher.Launch(objectName() + u'.' + QString::fromLatin1(handler), pointer_, *dialogs_, run, matchTexts);
}

void SecondaryWindow::ShowHelp(const char* handler, const QString& text) {
    platform::ErrorTrap trap(*dialogs_, objectName() + u'.' + QString::fromLatin1(handler));
    trap.Run(kShowHelpBox, [&] { dialogs_->ShowMessage(text, s_.appTitle); });
}

void SecondaryWindow::closeEvent(QCloseEvent* event) {
    // Closed only for real once the main window is closing; until then it
    // hides and keeps its texts.
    if (s_.mainWindow.Closing()) {
        event->accept();
        return;
    }
    // Ignoring the event keeps the widget alive with its texts; hide() is what makes the close
    // visible.
    event->ignore();
    hide();
}

void SecondaryWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer_.SetUnlessBusy(Pointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool SecondaryWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Over a button the pointer becomes Custom, and over any other watched widget it becomes
    // Default; SetUnlessBusy leaves a busy pointer alone.
    if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::HoverMove)
        pointer_.SetUnlessBusy(qobject_cast<QPushButton*>(watched) ? Pointer::Custom : Pointer::Default);
    return QWidget::eventFilter(watched, event);
}

}  // namespace plinthor::app
