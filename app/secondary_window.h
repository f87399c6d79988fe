// SecondaryWindow: what the between-X-and-Y and text-set windows share. Each
// is created once, shown modeless without an owner, and only hidden when
// closed (so its texts survive) until the main window closes. It lays out its
// controls from twips, wears the button-face colour, and gives the same
// pointer feedback as the main window: the hand over buttons, the arrow
// elsewhere, and neither while its hourglass shows.
#pragma once

#include <QWidget>

#include <memory>

#include "app/window_run.h"
#include "app/window_setup.h"
#include "platform/dialogs.h"
#include "platform/settings_store.h"
#include "platform/window_status.h"

class QPushButton;

namespace plinthor::app {

// What a secondary window works with.
struct SecondaryServices {
    platform::Dialogs& dialogs;  // the main window's: the window opens its own over itself
    platform::SettingsStore& settings;
    RunLauncher& launcher;
    platform::WindowStatus& mainWindow;  // closing or not
    QString appTitle;
    QString programFolder;  // where HAND-M.CUR is looked for
};

class SecondaryWindow : public QWidget {
    Q_OBJECT
public:
    SecondaryWindow(SecondaryServices services, const QString& name, const QString& caption, int clientHeightTwips);

    Pointer MousePointer() const { return pointer_.Value(); }
    void SetPointer(Pointer pointer) { pointer_.Set(pointer); }

protected:
    QPushButton* AddButton(const char* name, const char* caption, int left, int top, int width, int height);
    QRect Twips(int left, int top, int width, int height) const { return TwipsRect(this, left, top, width, height); }
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Frames whose background gives the default pointer.
    void WatchBackground(QWidget* widget);
    // Runs a mode for the handler `handler` of this window, with its pointer;
    // `matchTexts` are what it looks for.
    void Launch(const char* handler, const RunLauncher::Run& run, const QStringList& matchTexts = {});
    // A help box for the handler `handler`.
    void ShowHelp(const char* handler, const QString& text);

    SecondaryServices s_;
    // Every box this window shows opens over it.
    std::unique_ptr<platform::Dialogs> dialogs_;
    WindowPointer pointer_;
};

}  // namespace plinthor::app
