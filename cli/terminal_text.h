// What plinthor-batch prints for a person to read (its messages, its
// progress line) never carries a control character: a file named with
// "\e]0;TITLE\a" or "\e[2J" would retitle or clear the user's terminal.
// Control characters and bytes that are not UTF-8 are shown as backslash
// escapes, as "ls -b" and GNU tools show them: \a \b \t \n \v \f \r, \e
// for escape, and three octal digits per byte for the rest.
#pragma once

#include <QByteArrayView>
#include <QString>

namespace plinthor::cli {

// `text` with its control characters (U+0000 to U+001F, U+007F to U+009F)
// escaped.
QString EscapedForTerminal(const QString& text);

// A name as the system's bytes (which need not be UTF-8), with its control
// characters and its bytes that are not UTF-8 escaped.
QString EscapedName(QByteArrayView bytes);

}  // namespace plinthor::cli
