// CommandServices: what the main window's commands work with: its two
// lists, its boxes, settings, clipboard and desktop, and its status. The
// main window makes one for both command sets (FileListCommands,
// OutputCommands); tests make one of fakes.
#pragma once

#include <QString>

#include <functional>

#include "extract/options.h"
#include "gui/clipboard.h"
#include "gui/dialogs.h"
#include "gui/list_model.h"
#include "gui/settings_store.h"
#include "gui/shell.h"
#include "gui/window_status.h"

namespace plinthor::commands {

struct CommandServices {
    gui::ListModel& files;    // FileList
    gui::ListModel& results;  // ResultList
    gui::Dialogs& dialogs;
    gui::SettingsStore& settings;
    gui::Clipboard& clipboard;
    gui::Shell& shell;
    gui::WindowStatus& status;
    QString appTitle = {};       // the title of boxes that name none of their own
    QString programFolder = {};  // where the sample folder is looked for
    // How the results filters find their text (the window's match options).
    std::function<MatchOptions()> matchOptions = [] { return MatchOptions{}; };
};

}  // namespace plinthor::commands
