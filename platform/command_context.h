// CommandContext: what a command of the main window may use, without
// knowing the window. The window fills it in; tests fill it with fakes.
#pragma once

#include <QString>

#include <functional>

#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/list_model.h"
#include "platform/settings_store.h"
#include "platform/shell.h"

namespace plinthor::platform {

struct CommandContext {
    Dialogs& dialogs;
    SettingsStore& settings;
    Clipboard& clipboard;
    Shell& shell;
    ListModel& fileList;    // FileList
    ListModel& resultList;  // ResultList
    QString appTitle;       // title of boxes that name none of their own
    QString programFolder;  // where the optional files and Samples are
    // The main window's busy pointer (hourglass): commands that edit lists
    // do nothing while it shows; long commands set it and take it away.
    std::function<bool()> isBusy = [] { return false; };
    std::function<void(bool)> setBusy = [](bool) {};
    // The main window's progress bar: position 0..100 and its text (a null
    // text leaves the text as it is), or its text alone.
    std::function<void(int, const QString&)> setProgress = [](int, const QString&) {};
    std::function<void(const QString&)> setProgressText = [](const QString&) {};
    // True once the main window is closing; long loops end at their next yield.
    std::function<bool()> closing = [] { return false; };
    // ResultList takes input or not (some runs disable it while testing a line).
    std::function<void(bool)> setResultsEnabled = [](bool) {};
    // One run at a time: beginRun() is false while another run is going on.
    std::function<bool()> beginRun = [] { return true; };
    std::function<void()> endRun = [] {};
    // The selected row of each list; -1 when none.
    std::function<qsizetype()> selectedFileRow = [] { return qsizetype{-1}; };
    std::function<qsizetype()> selectedResultRow = [] { return qsizetype{-1}; };
};

}  // namespace plinthor::platform
