// The Dialogs of the program: message boxes, input boxes and file dialogs,
// each opened over the window whose Dialogs asks for it.
#pragma once

#include <QPointer>
#include <QWidget>

#include "platform/dialogs.h"

namespace plinthor::platform {

class QtDialogs : public Dialogs {
public:
    // With a null parent, dialogs open without a parent window.
    explicit QtDialogs(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }

    void ShowMessage(const QString& text, const QString& title, MessageIcon icon) override;
    bool ShowMessageWithCheckBox(const QString& text, const QString& title, MessageIcon icon,
                                 const QString& checkBox) override;
    void ShowMessageWithCopy(const QString& text, const QString& title, MessageIcon icon,
                             const QString& copyText) override;
    bool AskYesNo(const QString& text, const QString& title, MessageIcon icon) override;
    QString InputBox(const QString& prompt, const QString& title) override;
    QStringList OpenFiles(const OpenFileRequest& request) override;
    QString SaveFile(const SaveFileRequest& request) override;
    QString PickFolder(const QString& instruction, const QString& startFolder) override;
    // A new QtDialogs for window; this object's parent stays as it was.
    std::unique_ptr<Dialogs> Over(QWidget* window) override { return std::make_unique<QtDialogs>(window); }

private:
    // A QPointer reads as null once its window is destroyed, so later dialogs open without a
    // parent instead of over a deleted widget.
    QPointer<QWidget> parent_;
};

}  // namespace plinthor::platform
