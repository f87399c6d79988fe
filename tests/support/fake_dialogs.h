// A scripted Dialogs for tests: answers come from queues the test fills,
// and every box shown is recorded, with the window it opens over. An
// unanswered question fails the test.
#pragma once

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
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
        // The object name of the window it opens over, for boxes asked for
        // through Over(); empty for the window the fake itself stands for.
        QString over;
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
        Record(Kind::Message, text, title, icon);
    }
    // How the check box of the next boxes that offer one is left (ticked
    // once a true is taken); unticked when nothing is queued.
    std::deque<bool> ticks;
    bool ShowMessageWithCheckBox(const QString& text, const QString& title, platform::MessageIcon icon,
                                 const QString& checkBox) override {
        Record(Kind::Message, text, title, icon);
        checkBoxes << checkBox;
        if (ticks.empty()) return false;
        const bool ticked = ticks.front();
        ticks.pop_front();
        return ticked;
    }
    QStringList checkBoxes;  // the check box texts offered
    void ShowMessageWithCopy(const QString& text, const QString& title, platform::MessageIcon icon,
                             const QString& copyText) override {
        Record(Kind::Message, text, title, icon);
        copyTexts << copyText;
    }
    QStringList copyTexts;  // what each box's copy button would copy
    bool AskYesNo(const QString& text, const QString& title, platform::MessageIcon icon) override {
        Record(Kind::YesNo, text, title, icon);
        if (yesNo.empty()) {
            ADD_FAILURE() << "unexpected question: " << text.toStdString();
            return false;
        }
        const bool answer = yesNo.front();
        yesNo.pop_front();
        return answer;
    }
    QString InputBox(const QString& prompt, const QString& title) override {
        Record(Kind::Input, prompt, title, platform::MessageIcon::None);
        return Take(inputs, "input box");
    }
    QStringList OpenFiles(const platform::OpenFileRequest& request) override {
        lastOpen = request;
        Record(Kind::Open, request.title, request.title, platform::MessageIcon::None);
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
        Record(Kind::Save, request.title, request.title, platform::MessageIcon::None);
        return Take(saves, "save dialog");
    }
    QString PickFolder(const QString& instruction, const QString& startFolder) override {
        lastFolderStart = startFolder;
        Record(Kind::Folder, instruction, QString(), platform::MessageIcon::None);
        return Take(folders, "folder picker");
    }

    std::unique_ptr<platform::Dialogs> Over(QWidget* window) override;

    std::vector<Shown> Messages() const {
        std::vector<Shown> m;
        for (const Shown& s : shown)
            if (s.kind == Kind::Message) m.push_back(s);
        return m;
    }

private:
    friend class FakeDialogsOver;
    void Record(Kind kind, const QString& text, const QString& title, platform::MessageIcon icon) {
        shown.push_back({kind, text, title, icon, over_});
        if (onShow) onShow(shown.back());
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
    QString over_;  // while a box of another window is asked for
};

// The same script and record, for the boxes of one window.
class FakeDialogsOver final : public platform::Dialogs {
public:
    FakeDialogsOver(FakeDialogs& all, QString window) : all_(all), window_(std::move(window)) {}

private:
    // Runs `f` with the boxes it asks for recorded as this window's.
    template <class F>
    auto Ask(F&& f) {
        struct Restore {
            FakeDialogs& all;
            QString outer;
            ~Restore() { all.over_ = outer; }
        } restore{all_, all_.over_};
        all_.over_ = window_;
        return f();
    }

public:
    void ShowMessage(const QString& text, const QString& title, platform::MessageIcon icon) override {
        return Ask([&] { all_.ShowMessage(text, title, icon); });
    }
    bool ShowMessageWithCheckBox(const QString& text, const QString& title, platform::MessageIcon icon,
                                 const QString& checkBox) override {
        return Ask([&] { return all_.ShowMessageWithCheckBox(text, title, icon, checkBox); });
    }
    void ShowMessageWithCopy(const QString& text, const QString& title, platform::MessageIcon icon,
                             const QString& copyText) override {
        return Ask([&] { all_.ShowMessageWithCopy(text, title, icon, copyText); });
    }
    bool AskYesNo(const QString& text, const QString& title, platform::MessageIcon icon) override {
        return Ask([&] { return all_.AskYesNo(text, title, icon); });
    }
    QString InputBox(const QString& prompt, const QString& title) override {
        return Ask([&] { return all_.InputBox(prompt, title); });
    }
    QStringList OpenFiles(const platform::OpenFileRequest& request) override {
        return Ask([&] { return all_.OpenFiles(request); });
    }
    QString SaveFile(const platform::SaveFileRequest& request) override {
        return Ask([&] { return all_.SaveFile(request); });
    }
    QString PickFolder(const QString& instruction, const QString& startFolder) override {
        return Ask([&] { return all_.PickFolder(instruction, startFolder); });
    }
    std::unique_ptr<platform::Dialogs> Over(QWidget* window) override { return all_.Over(window); }

private:
    FakeDialogs& all_;
    QString window_;
};

inline std::unique_ptr<platform::Dialogs> FakeDialogs::Over(QWidget* window) {
    return std::make_unique<FakeDialogsOver>(*this, window->objectName());
}

}  // namespace plinthor::testing
