// The main window offscreen for tests: scripted dialogs, a fake clipboard
// and shell, and its settings and program folder inside a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>

#include "app/main_window.h"
#include "gui/settings_store.h"
#include "support/fake_dialogs.h"
#include "support/fake_platform.h"

namespace plinthor::testing {

class MainWindowHarness : public ::testing::Test {
protected:
    // Both names are relative to the temporary folder; an empty program
    // folder is the temporary folder itself.
    MainWindowHarness(const QString& settingsName, const QString& programFolder)
        : settingsFile_(dir_.filePath(settingsName)),
          programFolder_(programFolder.isEmpty() ? dir_.path() : dir_.filePath(programFolder)) {}

    // A new window over the settings file as it now is.
    app::MainWindow& Start() {
        form_.reset();
        settings_ = std::make_unique<gui::SettingsStore>(settingsFile_);
        app::Environment env;
        env.dialogs = &dialogs_;
        env.settings = settings_.get();
        env.clipboard = &clipboard_;
        env.shell = &shell_;
        env.programFolder = programFolder_;
        env.endProcessNow = [this] { ++processEndings_; };
        form_ = std::make_unique<app::MainWindow>(env);
        form_->show();
        return *form_;
    }

    QTemporaryDir dir_;
    QString settingsFile_;
    QString programFolder_;
    FakeDialogs dialogs_;
    FakeClipboard clipboard_;
    FakeShell shell_;
    std::unique_ptr<gui::SettingsStore> settings_;
    std::unique_ptr<app::MainWindow> form_;
    int processEndings_ = 0;  // times the window ended the process at once
};

}  // namespace plinthor::testing
