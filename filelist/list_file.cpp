#include "filelist/list_file.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/error_trap.h"
#include "platform/text_file.h"

namespace plinthor {

QStringList ListFileLines(const QByteArray& bytes) {
    QByteArray body = bytes;
    if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);
    QStringDecoder decode(QStringDecoder::System);
    const QString text = decode(body);
    // An empty list names no file; an empty item file, by contrast, is one
    // empty line, which is why the shared splitter answers that.
    return text.isEmpty() ? QStringList() : platform::SplitTextLines(text);
}

QStringList ReadListFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("The list file cannot be read: %1").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw platform::AppError(QStringLiteral("The list file cannot be read: %1").arg(f.errorString()));
    return ListFileLines(bytes);
}

}  // namespace plinthor
