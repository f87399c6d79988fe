// The program's failures. Every error the program raises is an Error: it
// carries a description in words a user understands, which the error box,
// a message or the batch command's error line shows as it is. The few kinds
// that callers tell apart derive from it (a conversion, a dialog, a command
// line, an output that could not be written).
#pragma once

#include <QString>

#include <exception>
#include <string>
#include <utility>

namespace plinthor {

class Error : public std::exception {
public:
    explicit Error(QString description) : description_(std::move(description)), utf8_(description_.toStdString()) {}
    const QString& Description() const { return description_; }
    const char* what() const noexcept override { return utf8_.c_str(); }

private:
    QString description_;
    std::string utf8_;
};

// The description of whatever a step threw: an Error's own, else what().
inline QString DescriptionOf(const std::exception& e) {
    if (const auto* error = dynamic_cast<const Error*>(&e)) return error->Description();
    return QString::fromUtf8(e.what());
}

}  // namespace plinthor
