// A scripted Dialogs for tests: answers come from queues the test fills,
// and every box shown is recorded. An unanswered question fails the test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

#include "platform/dialogs.h"

namespace plinthor::testing {

class FakeDialogs : public platform::Dialogs {
public:
    enum class Kind { Message, YesNo, Input, Open, Save, Folder };
    struct Shown {
        Kind kind;
        QString text;
        QString title;
        platform::MessageIcon icon = platform::MessageIcon::None;
    };

    std::vector<Shown> shown;
    std::deque<bool> yesNo;
    std::deque<QString> inputs;
    // Each answer of the open dialog: the paths the user picks (empty: cancel).
    std::deque<QStringList> opens;
    std::deque<QString> saves;
    std::deque<QString> folders;
    platform::OpenFileRequest lastOpen;
    platform::SaveFileRequest lastSave;
    QString lastFolderStart;
    // Runs whenever a message box is shown (to act "while it is open").
    std::function<void(const Shown&)> onShow;

    void ShowMessage(const QString& text, const QString& title, platform::MessageIcon icon) override {
        Record({Kind::Message, text, title, icon});
    }
    // How the check box of the next boxes that offer one is left (ticked
    // once a true is taken); unticked when nothing is queued.
    std::deque<bool> ticks;
    bool ShowMessageWithCheckBox(const QString& text, const QString& title, platform::MessageIcon icon,
                                 const QString& checkBox) override {
        Record({Kind::Message, text, title, icon});
        checkBoxes << checkBox;
        if (ticks.empty()) return false;
        const bool ticked = ticks.front();
        ticks.pop_front();
        return ticked;
    }
    QStringList checkBoxes;  // the check box texts offered
    void ShowMessageWithCopy(const QString& text, const QString& title, platform::MessageIcon icon,
                             const QString& copyText) override {
        Record({Kind::Message, text, title, icon});
        copyTexts << copyText;
    }
    QStringList copyTexts;  // what each box's copy button would copy
    bool AskYesNo(const QString& text, const QString& title, platform::MessageIcon icon) override {
        Record({Kind::YesNo, text, title, icon});
        if (yesNo.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    QString InputBox(const QString& prompt, const QString& title) override {
        Record({Kind::Input, prompt, title, platform::MessageIcon::None});
        return Take(inputs, "input box");
    }
    QStringList OpenFiles(const platform::OpenFileRequest& request) override {
        lastOpen = request;
        Record({Kind::Open, request.title, request.title, platform::MessageIcon::None});
        if (opens.empty()) {
            ADD_FAILURE() << "unexpected open dialog";
            return {};
        }
        const QStringList paths = opens.front();
        opens.pop_front();
        return platform::OpenDialogSelection(paths);
    }
    QString SaveFile(const platform::SaveFileRequest& request) override {
        lastSave = request;
        Record({Kind::Save, request.title, request.title, platform::MessageIcon::None});
        return Take(saves, "save dialog");
    }
    QString PickFolder(const QString& instruction, const QString& startFolder) override {
        lastFolderStart = startFolder;
        Record({Kind::Folder, instruction, QString(), platform::MessageIcon::None});
        return Take(folders, "folder picker");
    }

    std::vector<Shown> Messages() const {
        std::vector<Shown> m;
        for (const Shown& s : shown)
            if (s.kind == Kind::Message) m.push_back(s);
        return m;
    }

private:
    void Record(const Shown& s) {
        shown.push_back(s);
        if (onShow) onShow(s);
    }
    static QString Take(std::deque<QString>& q, const char* what) {
        if (q.empty()) {
            ADD_FAILURE() << "unexpected " << what;
            return {};
        }
        QString v = q.front();
        q.pop_front();
        return v;
    }
};

}  // namespace plinthor::testing
