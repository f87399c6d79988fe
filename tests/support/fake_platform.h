// Fakes of the clipboard and the desktop shell for tests.
#pragma once

#include <QStringList>

#include <functional>

#include "gui/clipboard.h"
#include "gui/shell.h"
#include "gui/window_status.h"

namespace plinthor::testing {

class FakeClipboard : public gui::Clipboard {
public:
    QString text;
    int refusals = 0;  // how many SetText calls fail before one succeeds
    int calls = 0;
    bool SetText(const QString& t) override {
        ++calls;
        if (refusals > 0) {
            --refusals;
            return false;
        }
        text = t;
        return true;
    }
    QString Text() const override { return text; }
};

class FakeShell : public gui::Shell {
public:
    bool canOpen = true;
    bool opens = true;  // false: nothing can be started
    QString endsWith;   // not empty: the program started ends with this error
    QStringList openedFolders;
    QStringList openedDocuments;
    bool OpenFolder(const QString& folder, const gui::ShellFailure& failed) override {
        openedFolders << folder;
        return Started(failed);
    }
    bool CanOpen(const QString&, const QStringList&) override { return canOpen; }
    bool OpenDocument(const QString& file, const QString&, const QStringList&,
                      const gui::ShellFailure& failed) override {
        openedDocuments << file;
        return canOpen && Started(failed);
    }

private:
    bool Started(const gui::ShellFailure& failed) {
        if (opens && !endsWith.isEmpty() && failed) failed(endsWith);
        return opens;
    }
};

// The main window's status as the commands see it: the busy pointer, the
// progress bar and the closing flag, recorded.
class FakeWindowStatus : public gui::WindowStatus {
public:
    bool busy = false;
    std::function<bool()> closing = [] { return false; };
    std::function<void(bool)> onBusy;  // runs at every SetBusy
    int position = 0;
    QString progressText = gui::kIdleProgressText;
    QStringList progressTexts;  // every text shown, in order

    bool Busy() const override { return busy; }
    void SetBusy(bool b) override {
        busy = b;
        if (onBusy) onBusy(b);
    }
    void SetProgress(int p, const QString& text) override {
        position = p;
        if (!text.isNull()) SetProgressText(text);
    }
    void SetProgressText(const QString& text) override {
        progressText = text;
        progressTexts << text;
    }
    void SetIdle() override { SetProgress(0, gui::kIdleProgressText); }
    bool Closing() const override { return closing(); }
};

}  // namespace plinthor::testing
