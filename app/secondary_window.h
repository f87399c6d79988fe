// SecondaryWindow: what the between-X-and-Y and text-set windows share. Each
// is created once, shown modeless without an owner, and only hidden when
// closed (so its texts survive) until the main window closes. It lays out its
// controls from twips, wears the button-face colour, and gives the same
// pointer feedback as the main window: the hand over buttons, the arrow
// elsewhere, and neither while its hourglass shows.
#pragma once

#include <QCursor>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/command_context.h"

class QPushButton;

namespace plinthor::app {

// Gives a window and its frames, check boxes, option buttons and labels the
// system's button-face colour.
void SetFormFaceColor(QWidget* window);

class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    enum class Pointer { Default = 0, Hourglass = 11, Custom = 99 };

    SecondaryWindow(platform::CommandContext& context, const QString& name, const QString& caption, int clientHeightTwips);

    Pointer MousePointer() const { return pointer_; }
    void SetPointer(Pointer pointer);

protected:
    QPushButton* AddButton(const char* name, const char* caption, int left, int top, int width, int height);
    QRect Twips(int left, int top, int width, int height) const;
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Frames whose background gives the default pointer.
    void WatchBackground(QWidget* widget);

    platform::CommandContext& context_;

private:
    Pointer pointer_ = Pointer::Default;
    QCursor hand_;
};

}  // namespace plinthor::app
