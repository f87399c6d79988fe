// Dialogs: every modal box the program shows, behind one interface, so the
// window's logic runs in tests against a scripted fake (tests/support) and in
// the program against Qt (QtDialogs).
//
// The open dialog answers with the chosen paths. Behind it stays the classic
// dialog's answer: one text of at most 30000 characters holding one full path,
// or the folder followed by the file names; a selection that does not fit
// raises DialogError 20476, as the classic dialog does, and the commands tell
// the user to add the files another way.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/error.h"

class QWidget;

namespace plinthor::platform {

enum class MessageIcon { None, Information, Exclamation, Question, Critical };

struct OpenFileRequest {
    QString title;
    QString filter;  // classic form: "RTF Files (*.rtf)|*.rtf|"
    bool multiSelect = true;
    QString initialFolder;  // empty: the dialog's own choice
};

struct SaveFileRequest {
    QString title;
    QString filter;    // classic form
    QString fileName;  // suggested name
    QString initialFolder;
    QString defaultExtension;  // without the dot
};

class DialogError : public Error {
public:
    DialogError(int number, QString description) : Error(std::move(description)), number_(number) {}
    int Number() const { return number_; }

private:
    int number_;
};

inline constexpr int kErrorBufferTooSmall = 20476;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void ShowMessage(const QString& text, const QString& title, MessageIcon icon = MessageIcon::None) = 0;
    // A message with a check box under it; true when the user ticked it.
    virtual bool ShowMessageWithCheckBox(const QString& text, const QString& title, MessageIcon icon,
                                         const QString& checkBox) = 0;
    // A message with a button that puts `copyText` on the clipboard.
    virtual void ShowMessageWithCopy(const QString& text, const QString& title, MessageIcon icon,
                                     const QString& copyText) = 0;
    // True for Yes.
    virtual bool AskYesNo(const QString& text, const QString& title, MessageIcon icon = MessageIcon::None) = 0;
    // The typed text; empty when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title) = 0;
    // The chosen paths, in the order chosen; empty when cancelled. Throws
    // DialogError 20476 when the selection is too large (see above).
    virtual QStringList OpenFiles(const OpenFileRequest& request) = 0;
    // The chosen path; empty when cancelled. Never asks about overwriting.
    virtual QString SaveFile(const SaveFileRequest& request) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString PickFolder(const QString& instruction, const QString& startFolder) = 0;
    // The same boxes, opened over `window`: each window's boxes open where
    // the user works in it, not over the main window.
    virtual std::unique_ptr<Dialogs> Over(QWidget* window) = 0;
};

// What an open dialog hands back for the chosen `paths`: one path as chosen;
// several as folder, separator and name, tidied by NormalizePath (so files
// in a root folder get one separator after it). Throws DialogError 20476 when
// the classic answer would not fit its 30000 characters.
QStringList OpenDialogSelection(const QStringList& paths);

// "Text (*.txt)|*.txt|All (*.*)|*.*|" as Qt name filters: each caption as
// it stands, followed by its patterns in parentheses, which a dialog told to
// hide the filters' details shows no more. Outside Windows the pattern *.*
// is *, so that "All Files (*.*)" shows files without an extension too.
QStringList QtNameFilters(const QString& classicFilter);

}  // namespace plinthor::platform
