#include "app/application.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

#include "app/main_window.h"
#include "gui/clipboard.h"
#include "gui/qt_dialogs.h"
#include "gui/settings_store.h"
#include "gui/shell.h"
#include "platform/system.h"

// The window's icon is built into the app library; a static library's
// resources are registered only when asked for by name.
static void RegisterResources() { Q_INIT_RESOURCE(plinthor); }

namespace plinthor::app {
namespace {

}  // namespace

int RunPlinthor(int argc, char* argv[], const std::function<void(MainWindow&)>& started) {
    // Without a display Qt would abort with a message about platform plugins;
    // say plainly what is missing instead.
    if (!platform::DisplayAvailable()) {
        std::fputs("Plinthor is a desktop program and needs a desktop session: no display was found "
                   "(DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "To convert files without a window, use plinthor-batch.\n",
                   stderr);
        return 1;
    }
    RegisterResources();
    QApplication application(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral(PLINTHOR_APP_ID));
    QApplication::setApplicationName(QStringLiteral("Plinthor"));
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(PLINTHOR_ICON_RESOURCE)));
    QApplication::setQuitOnLastWindowClosed(true);

    gui::QtDialogs dialogs;
    gui::SettingsStore settings;
    gui::QtClipboard clipboard;
    gui::QtShell shell;
    Environment env;
    env.dialogs = &dialogs;
    env.settings = &settings;
    env.clipboard = &clipboard;
    env.shell = &shell;
    env.programFolder = QCoreApplication::applicationDirPath();
    env.endProcessNow = [] {
        std::fflush(nullptr);
        std::_Exit(0);
    };
    MainWindow window(env);
    dialogs.SetParent(&window);
    // plinthor PATH...: a file manager's "Open with" and a shell alike.
    window.AddStartingPaths(QCoreApplication::arguments().mid(1));
    if (started) started(window);
    window.show();
    return QApplication::exec();
}

}  // namespace plinthor::app
