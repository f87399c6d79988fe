// List files: plain text in the system's encoding, one path per line, each
// line taken exactly as written (no trimming, no existence test).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace plinthor {

// The lines of `bytes`. A line ends at CR LF, CR or LF, in any mix; a final
// line end gives no empty line after it, so an empty file has no lines. A
// UTF-8 byte-order mark is dropped.
QStringList ListFileLines(const QByteArray& bytes);

// The lines of the list file at `path`. Throws platform::AppError when it
// cannot be read.
QStringList ReadListFile(const QString& path);

}  // namespace plinthor
