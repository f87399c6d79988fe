// ErrorTrap: how every command survives a failure. A handler runs its steps
// under a trap that knows the handler's location ("Form1.PushButton13_Click")
// and the label of each step; when a step throws, the trap shows the
// "Application Error" box naming the location and the label, and the
// handler goes on with its next step.
#pragma once

#include <QString>

#include <exception>
#include <utility>

#include "platform/dialogs.h"

namespace plinthor::platform {

inline constexpr char kSupportAddress[] = "support@plinthor.example.com";
inline constexpr char kContactPage[] = "https://plinthor.example.com/contact";
inline constexpr char kHandlerPrefix[] = "Vaskel2021/08/31";
inline constexpr char kCollectorPrefix[] = "Brellin2021/08/31";

// A failure of the program's own, with a description for the error box.
class AppError : public std::exception {
public:
    explicit AppError(QString description) : description_(std::move(description)), utf8_(description_.toStdString()) {}
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString description_;
    std::string utf8_;
};

// The text of the error box.
QString ErrorBoxText(const QString& description, const QString& prefix, const QString& location, int line);

class ErrorTrap {
public:
    ErrorTrap(Dialogs& dialogs, QString location, QString prefix = QString::fromLatin1(kHandlerPrefix))
        : dialogs_(dialogs), location_(std::move(location)), prefix_(std::move(prefix)) {}

    // Runs one step labelled `line`; true when it succeeded.
    template <class Step>
    bool Run(int line, Step&& step) {
        line_ = line;
        try {
            std::forward<Step>(step)();
            return true;
        } catch (const std::exception& e) {
            Report(QString::fromUtf8(e.what()));
        } catch (...) {
            Report(QStringLiteral("Unexpected error"));
        }
        return false;
    }

    // Shows the box for a failure the caller caught itself.
    void Report(const QString& description, int line);
    void Report(const QString& description) { Report(description, line_); }
    int Line() const { return line_; }

private:
    Dialogs& dialogs_;
    QString location_;
    QString prefix_;
    int line_ = 0;
};

}  // namespace plinthor::platform
