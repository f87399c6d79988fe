// Dialogs: every modal box the program shows, behind one interface, so the
// window's logic runs in tests against a scripted fake (tests/support) and in
// the program against Qt (QtDialogs).
//
// The open dialog answers in the classic form the commands expect: one full
// path, or the folder followed by the file names, joined by NUL characters;
// a selection whose text does not fit 30000 characters raises DialogError
// 20476, as the classic dialog does.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>
#include <string>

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

class DialogError : public std::exception {
public:
    DialogError(int number, QString description);
    int Number() const { return number_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    int number_;
    std::string utf8_;
};

inline constexpr int kErrorBufferTooSmall = 20476;
inline constexpr qsizetype kOpenDialogBuffer = 30000;

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void ShowMessage(const QString& text, const QString& title, MessageIcon icon = MessageIcon::None) = 0;
    // True for Yes.
    virtual bool AskYesNo(const QString& text, const QString& title, MessageIcon icon = MessageIcon::None) = 0;
    // The typed text; empty when cancelled.
    virtual QString InputBox(const QString& prompt, const QString& title) = 0;
    // Classic form (see above); empty when cancelled. Throws DialogError.
    virtual QString OpenFiles(const OpenFileRequest& request) = 0;
    // The chosen path; empty when cancelled. Never asks about overwriting.
    virtual QString SaveFile(const SaveFileRequest& request) = 0;
    // The chosen folder; empty when cancelled.
    virtual QString PickFolder(const QString& instruction, const QString& startFolder) = 0;
};

// The classic answer for the chosen paths; throws DialogError 20476 when it
// does not fit the dialog's buffer.
QString ClassicOpenResult(const QStringList& paths);

// "Text (*.txt)|*.txt|All (*.*)|*.*|" as Qt name filters.
QStringList QtNameFilters(const QString& classicFilter);

}  // namespace plinthor::platform
