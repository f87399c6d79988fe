// MessageBox: the program's message box: an icon, a text, perhaps a check
// box, and a row of buttons at the bottom right, in the order they were
// added. Unlike QMessageBox it keeps to the screen it opens on:
//   - it is as wide as the text's longest line, as long as the screen has
//     room for that, so a path stays whole on its line; only a line wider
//     than the screen wraps;
//   - it is never taller than the screen: a longer text scrolls inside the
//     box, and the buttons stay where the mouse reaches them;
//   - it is at least wide enough for its title.
// Return is its default button, Esc closes it as "rejected", and Ctrl+C
// copies its text (the selected part, or all of it).
#pragma once

#include <QDialog>
#include <QStyle>
#include <QSize>
#include <QString>

#include "platform/dialogs.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace plinthor::platform {

// What a window manager's frame and title bar take around a window: Qt
// cannot measure them before the window is first shown.
inline constexpr QSize kWindowFrameAllowance(16, 48);

class MessageBox : public QDialog {
    Q_OBJECT
public:
    // `text` breaks its lines at CR LF, CR or LF.
    MessageBox(QWidget* parent, MessageIcon icon, const QString& title, const QString& text);

    // A button that closes the box, exec() giving `result`; it wears the
    // style's `icon` where the style puts icons on dialog buttons.
    QPushButton* AddButton(const QString& caption, int result, QStyle::StandardPixmap icon);
    // A button that leaves the box open (connect to its clicked signal).
    QPushButton* AddActionButton(const QString& caption);
    QCheckBox* AddCheckBox(const QString& caption);

    // Sizes the box to its text and its screen, then shows it modally.
    int exec() override;

    // What the box shows of its text: the box's own scroll area holds it.
    QLabel* TextLabel() const { return text_; }
    QScrollArea* TextArea() const { return area_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FitScreen();

    QLabel* icon_ = nullptr;
    QLabel* text_ = nullptr;
    QScrollArea* area_ = nullptr;
    QHBoxLayout* top_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QHBoxLayout* buttons_ = nullptr;
    QCheckBox* checkBox_ = nullptr;
};

}  // namespace plinthor::platform
