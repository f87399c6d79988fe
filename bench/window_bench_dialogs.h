// window_bench's dialogs: scripted answers, and every box recorded and
// printed at the end, so the figures can be checked against what the
// commands told the user.
#pragma once

#include <QStringList>

#include <deque>
#include <memory>

#include "gui/dialogs.h"

namespace plinthor::bench {

// Scripted answers are taken from the front of each queue. Every box asked or shown is appended to
// `shown` as one entry, with its text cut to 80 characters. A question whose queue has run dry
// adds one to `unanswered` and gets an empty string.
class BenchDialogs : public plinthor::gui::Dialogs {
public:
    // Answers for InputBox, in the order the boxes are expected to come.
    std::deque<QString> inputs;
    // Shared by SaveFile and OpenFiles. An OpenFiles call uses up one entry as well, though it
    // always returns an empty list, so a script must leave a slot for each open box.
    std::deque<QString> saves;
    QStringList shown;
    // Prompts that found their queue empty. To the caller, the empty answer they get reads like a
    // cancelled box.
    int unanswered = 0;

    void ShowMessage(const QString& text, const QString&, plinthor::gui::MessageIcon) override {
        shown << QStringLiteral("message: ") + text.left(80);
    }
    // The check box is always reported unticked.
    bool ShowMessageWithCheckBox(const QString& text, const QString&, plinthor::gui::MessageIcon,
                                 const QString&) override {
        shown << QStringLiteral("message: ") + text.left(80);
        return false;
    }
    void ShowMessageWithCopy(const QString& text, const QString&, plinthor::gui::MessageIcon,
                             const QString&) override {
        shown << QStringLiteral("message: ") + text.left(80);
    }
    // Every question gets yes, and the record says so.
    bool AskYesNo(const QString& text, const QString&, plinthor::gui::MessageIcon) override {
        shown << QStringLiteral("question (yes): ") + text.left(80);
        return true;
    }
    QString InputBox(const QString& prompt, const QString&) override { return Take(inputs, prompt); }
    QStringList OpenFiles(const plinthor::gui::OpenFileRequest& request) override {
        Take(saves, request.title);
        return {};
    }
    QString SaveFile(const plinthor::gui::SaveFileRequest& request) override { return Take(saves, request.title); }
    // Folder prompts have no script: the empty local queue makes each one count as unanswered and
    // return empty.
    QString PickFolder(const QString& instruction, const QString&) override {
        std::deque<QString> none;
        return Take(none, instruction);
    }
    // The secondary windows' boxes are scripted and recorded with these.
    std::unique_ptr<plinthor::gui::Dialogs> Over(QWidget*) override;

private:
    // The prompt is recorded before the queue is looked at, so `shown` also lists the prompts that
    // went unanswered.
    QString Take(std::deque<QString>& answers, const QString& asked) {
        shown << QStringLiteral("asked: ") + asked.left(80);
        if (answers.empty()) {
            ++unanswered;
            return {};
        }
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Forwards every call to the BenchDialogs it was made from, so boxes over secondary windows land
// in the same record, queues and counter. The referenced object must outlive this forwarder.
class BenchDialogsOver final : public plinthor::gui::Dialogs {
public:
    explicit BenchDialogsOver(BenchDialogs& all) : all_(all) {}
    void ShowMessage(const QString& t, const QString& ti, plinthor::gui::MessageIcon i) override {
        all_.ShowMessage(t, ti, i);
    }
    bool ShowMessageWithCheckBox(const QString& t, const QString& ti, plinthor::gui::MessageIcon i,
                                 const QString& c) override {
        return all_.ShowMessageWithCheckBox(t, ti, i, c);
    }
    void ShowMessageWithCopy(const QString& t, const QString& ti, plinthor::gui::MessageIcon i,
                             const QString& c) override {
        all_.ShowMessageWithCopy(t, ti, i, c);
    }
    bool AskYesNo(const QString& t, const QString& ti, plinthor::gui::MessageIcon i) override {
        return all_.AskYesNo(t, ti, i);
    }
    QString InputBox(const QString& p, const QString& ti) override { return all_.InputBox(p, ti); }
    QStringList OpenFiles(const plinthor::gui::OpenFileRequest& r) override { return all_.OpenFiles(r); }
    QString SaveFile(const plinthor::gui::SaveFileRequest& r) override { return all_.SaveFile(r); }
    QString PickFolder(const QString& in, const QString& start) override { return all_.PickFolder(in, start); }
    // Nested windows get yet another forwarder to the same root, so the record never splits.
    std::unique_ptr<plinthor::gui::Dialogs> Over(QWidget* w) override { return all_.Over(w); }

private:
    BenchDialogs& all_;
};

// The parent widget is ignored.
inline std::unique_ptr<plinthor::gui::Dialogs> BenchDialogs::Over(QWidget*) {
    return std::make_unique<BenchDialogsOver>(*this);
}

}  // namespace plinthor::bench
