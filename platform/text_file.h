// Plain-text files the program reads line by line (lists of paths, text-set
// items), and the file-exists test of the commands.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plinthor::platform {

// True when the path's last-modification time can be read; never throws.
bool FileIsPresent(const QString& path);

// The lines of a text in the system's encoding (UTF-8 here; a UTF-8
// byte-order mark is dropped). A line ends at CR LF, CR or LF, in any mix,
// so files written on any system give one line per line; a final line end
// gives no empty line after it, and an empty text has no lines. Lines are
// kept exactly as written.
QStringList TextLines(const QByteArray& bytes);

// The lines of the text file at `path`. Throws Error when it cannot be read.
QStringList ReadTextFileLines(const QString& path);

}  // namespace plinthor::platform
