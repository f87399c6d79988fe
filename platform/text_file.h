// Plain-text files the program reads line by line (lists of paths, text-set
// items), and the file-exists test of the commands.
#pragma once

#include <QString>
#include <QStringList>

namespace plinthor::platform {

// True when the path's last-modification time can be read; never throws.
bool FileIsPresent(const QString& path);

// The lines of a text file in the system's encoding (UTF-8 here; a UTF-8
// byte-order mark is dropped). Lines end at CR LF, CR or LF; a final line end
// gives no extra empty line, and an empty file gives one empty line. Throws
// AppError when the file cannot be read.
QStringList ReadTextFileLines(const QString& path);

// The same, on text already read.
QStringList SplitTextLines(const QString& text);

}  // namespace plinthor::platform
