#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace plinthor::platform {

DialogError::DialogError(int number, QString description) : number_(number), utf8_(description.toStdString()) {}

QString ClassicOpenResult(const QStringList& paths) {
    if (paths.isEmpty()) return {};
    QString result;
    if (paths.size() == 1) {
        result = QDir::toNativeSeparators(paths.front());
    } else {
        const QString folder = QFileInfo(paths.front()).absolutePath();
        bool oneFolder = true;
        for (const QString& p : paths) oneFolder = oneFolder && QFileInfo(p).absolutePath() == folder;
        // Files from several folders (a search result) travel as full paths
        // after an empty folder; joining folder and name keeps them whole.
        result = oneFolder ? QDir::toNativeSeparators(folder) : QString();
        for (const QString& p : paths) {
            result += QChar(u'\0');
            result += oneFolder ? QFileInfo(p).fileName() : QDir::toNativeSeparators(p);
        }
    }
    // The buffer also holds the closing NUL.
    if (result.size() + 1 > kOpenDialogBuffer)
        throw DialogError(kErrorBufferTooSmall, QStringLiteral("The file name buffer is too small."));
    return result;
}

QStringList QtNameFilters(const QString& classicFilter) {
    const QStringList parts = classicFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        // Show the patterns Qt matches on, even when the caption lists them.
        filters << (parts[i].contains(u'(') ? parts[i] : QStringLiteral("%1 (%2)").arg(parts[i], patterns));
    }
    return filters;
}

}  // namespace plinthor::platform
