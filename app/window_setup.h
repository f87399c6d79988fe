// What the program's three windows share: their look (Arial bold, 9 pt for
// most controls and 11.25 pt for buttons, the button-face colour), the
// designed client width of 8040 twips, placement in twips, the pointer
// cursors read from the program's folder, and the pointer state the
// commands test.
#pragma once

#include <QCursor>
#include <QRect>
#include <QSize>
#include <QString>

class QWidget;

namespace plinthor::app {

inline constexpr int kClientWidthTwips = 8040;

// Names the window for tests and style sheets, captions it, gives it the
// program's icon and fonts, and lets it follow the pointer.
void SetUpWindow(QWidget* window, const QString& objectName, const QString& caption);
// Boxes and file dialogs are windows of their own and take the
// application's font, not the main window's: this gives them the family of
// `window`'s font, with the desktop's size and weight.
void UseFamilyOfWindowForBoxes(const QWidget* window);
// The font of the windows' command buttons.
QFont ButtonFont(const QWidget* window);
// A rectangle of twips as pixels of `widget`'s screen.
QRect TwipsRect(const QWidget* widget, int left, int top, int width, int height);

// Gives a window and its frames, check boxes, option buttons and labels the
// system's button-face colour.
void SetFormFaceColor(QWidget* window);

// The inside of a window as it opens: `wanted` (its designed size, or the
// size the user left it at), no smaller than `minimum`, and with the window
// manager's frame no larger than `room` (the screen's available area) as
// far as the minimum allows.
QSize FittedClientSize(QSize wanted, QSize minimum, QSize room);
// A size as stored ("536,700"), and back; an invalid size for a text that
// holds none.
QString SizeText(QSize size);
QSize SizeFromText(const QString& text);

// A pointer read from a cursor or icon file beside the program, with the
// hot spot the file names (a .cur file keeps it at bytes 10 and 12); the
// platform's `fallback` when the file is missing or unreadable.
QCursor CursorFromFile(const QString& path, Qt::CursorShape fallback);

// A window's mouse pointer, with the values the commands test.
enum class Pointer { Default = 0, Arrow = 1, Hourglass = 11, Custom = 99 };

class WindowPointer {
public:
    // `hand` is the custom pointer (99).
    WindowPointer(QWidget* window, QCursor hand) : window_(window), hand_(std::move(hand)) {}
    Pointer Value() const { return value_; }
    bool Busy() const { return value_ == Pointer::Hourglass; }
    void Set(Pointer pointer);
    // The pointer feedback of the windows: unless the hourglass shows.
    void SetUnlessBusy(Pointer pointer) {
        if (!Busy()) Set(pointer);
    }
    void SetHand(QCursor hand) {
        hand_ = std::move(hand);
        shown_ = false;
    }

private:
    QWidget* window_;
    QCursor hand_;
    Pointer value_ = Pointer::Default;
    bool shown_ = false;  // the window shows value_ already
};

class RunLauncher;
// Esc in `window` stops the run in progress after the file it is reading.
void AddStopShortcut(QWidget* window, RunLauncher& launcher);

}  // namespace plinthor::app
