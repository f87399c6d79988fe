// ErrorTrap: how every command survives a failure. A handler runs its steps
// under a trap that knows the handler's location ("Form1.PushButton13_Click")
// and the label of each step; when a step throws, the trap shows the
// "Application Error" box naming the location and the label, and the
// handler goes on with its next step.
//
// Locations keep the window designer's names on purpose: they are what users
// see in the box and quote when they write to us.
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "gui/dialogs.h"
#include "platform/error.h"

namespace plinthor::gui {

inline constexpr char kSupportAddress[] = "support@plinthor.example.com";
inline constexpr char kContactPage[] = "https://plinthor.example.com/contact";
// The identities the error box names before a location, kept as users have
// always seen them: the application's handlers, and the folder-walk module.
inline constexpr char kHandlerPrefix[] = "Vaskel2021/08/31";
inline constexpr char kCollectorPrefix[] = "Brellin2021/08/31";

// The main window's designer name, which the error box names its handlers by.
inline constexpr char kMainWindowName[] = "Form1";
// Where a handler is, as the error box names it: the window's designer name
// and the handler's ("Form1.PushButton13_Click").
QString Location(const char* handler, const QString& window = QString::fromLatin1(kMainWindowName));

// The text of the error box.
QString ErrorBoxText(const QString& description, const QString& prefix, const QString& location, int line);

class ErrorTrap {
public:
    ErrorTrap(Dialogs& dialogs, QString location, QString prefix = QString::fromLatin1(kHandlerPrefix))
        : dialogs_(dialogs), location_(std::move(location)), prefix_(std::move(prefix)) {}

    // Runs one step labelled `line`; true when it succeeded.
    template <class Step>
    bool Run(int line, Step&& step) {
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const std::exception& e) {
            Report(DescriptionOf(e), line);
        } catch (...) {
            Report(QStringLiteral("Unexpected error"), line);
        }
        return false;
    }

    // Shows the box for a failure the caller caught itself.
    void Report(const QString& description, int line);

private:
    Dialogs& dialogs_;
    QString location_;
    QString prefix_;
};

}  // namespace plinthor::gui
