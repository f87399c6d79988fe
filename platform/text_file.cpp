/*
 * Reads text files as lines. ReadTextFileLines reads the whole file and turns an open or read
 * failure into Error. It passes the bytes to TextLines, which drops a leading UTF-8 byte-order
 * mark, decodes in the system encoding and splits at line ends. FileIsPresent wants the path to
 * exist and to have a valid modification time.
 */
#include "platform/text_file.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "platform/error.h"

namespace plinthor::platform {

bool FileIsPresent(const QString& path) {
    if (path.isEmpty()) return false;
    const QFileInfo info(path);
    return info.exists() && info.lastModified().isValid();
}

QStringList TextLines(const QByteArray& bytes) {
    QByteArrayView body(bytes);
    if (body.startsWith("\xEF\xBB\xBF")) body = body.sliced(3);
    QStringDecoder decode(QStringDecoder::System);
    const QString text = decode(body);
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines << text.mid(start, i - start);
        // A CR directly followed by LF is one line end; skipping the LF keeps it from closing an
        // empty line, so "a\r\nb" gives "a" and "b".
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < n) lines << text.mid(start);
    return lines;
}

QStringList ReadTextFileLines(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) throw Error(QStringLiteral("The file cannot be read: %1").arg(f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Error(QStringLiteral("The file cannot be read: %1").arg(f.errorString()));
    return TextLines(bytes);
}

}  // namespace plinthor::platform
