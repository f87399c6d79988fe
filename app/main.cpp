// plinthor: the window.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

#include "app/form1.h"
#include "platform/clipboard.h"
#include "platform/qt_dialogs.h"
#include "platform/shell.h"
#include "platform/settings_store.h"

namespace {

// Without a display Qt would abort with a message about platform plugins;
// say plainly what is missing instead.
bool HasDisplay() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("QT_QPA_PLATFORM");
#else
    return true;
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!HasDisplay()) {
        std::fputs("Plinthor is a desktop program and needs a desktop session: no display was found "
                   "(DISPLAY and WAYLAND_DISPLAY are not set).\n"
                   "To convert files without a window, use plinthor-batch.\n",
                   stderr);
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plinthor"));
    QApplication::setOrganizationName(QStringLiteral("Tarnwick"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/plinthor/plinthor.svg")));
    QApplication::setQuitOnLastWindowClosed(true);

    plinthor::platform::QtDialogs dialogs;
    plinthor::platform::SettingsStore settings;
    plinthor::platform::QtClipboard clipboard;
    plinthor::platform::QtShell shell;
    plinthor::app::Environment env;
    env.dialogs = &dialogs;
    env.settings = &settings;
    env.clipboard = &clipboard;
    env.shell = &shell;
    env.programFolder = QCoreApplication::applicationDirPath();
    plinthor::app::Form1 form(env);
    dialogs.SetParent(&form);
    form.show();
    return QApplication::exec();
}
