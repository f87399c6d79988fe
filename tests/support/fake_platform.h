// Fakes of the clipboard and the desktop shell for tests.
#pragma once

#include <QStringList>

#include "platform/clipboard.h"
#include "platform/shell.h"

namespace plinthor::testing {

class FakeClipboard : public platform::Clipboard {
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

class FakeShell : public platform::Shell {
public:
    bool canOpen = true;
    bool opens = true;
    QStringList openedFolders;
    QStringList openedDocuments;
    bool OpenFolder(const QString& folder) override {
        openedFolders << folder;
        return opens;
    }
    bool CanOpen(const QString&, const QStringList&) override { return canOpen; }
    bool OpenDocument(const QString& file, const QString&, const QStringList&) override {
        openedDocuments << file;
        return canOpen && opens;
    }
};

}  // namespace plinthor::testing
