#include "platform/dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/paths.h"

namespace plinthor::platform {
namespace {

// The classic dialog's buffer, closing NUL included.
constexpr qsizetype kOpenDialogBuffer = 30000;

}  // namespace

QStringList OpenDialogSelection(const QStringList& paths) {
    if (paths.isEmpty()) return {};
    // The classic answer: the path alone, or the folder and the names joined
    // by NUL. Files from several folders (a search result) travel as full
    // paths after an empty folder.
    QString folder;
    QStringList names;
    if (paths.size() == 1) {
        names << QDir::toNativeSeparators(paths.front());
    } else {
        folder = QFileInfo(paths.front()).absolutePath();
        bool oneFolder = true;
        for (const QString& p : paths) oneFolder = oneFolder && QFileInfo(p).absolutePath() == folder;
        folder = oneFolder ? QDir::toNativeSeparators(folder) : QString();
        for (const QString& p : paths) names << (oneFolder ? QFileInfo(p).fileName() : QDir::toNativeSeparators(p));
    }
    qsizetype length = paths.size() == 1 ? names.front().size() : folder.size();
    if (paths.size() > 1)
        for (const QString& name : names) length += 1 + name.size();
    if (length + 1 > kOpenDialogBuffer)
        throw DialogError(kErrorBufferTooSmall, QStringLiteral("The file name buffer is too small."));
    // Full paths from several folders are already whole.
    if (paths.size() == 1 || folder.isEmpty()) return names;
    QStringList selection;
    selection.reserve(names.size());
    for (const QString& name : names) selection << NormalizePath(folder + QChar(kPathSeparator) + name);
    return selection;
}

QStringList QtNameFilters(const QString& classicFilter) {
    const QStringList parts = classicFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) continue;
        QStringList patterns = parts[i + 1].split(u';', Qt::SkipEmptyParts);
#ifndef Q_OS_WIN
        // Windows matches *.* to every name; elsewhere it needs a dot.
        patterns.replaceInStrings(QRegularExpression(QStringLiteral("^\\*\\.\\*$")), QStringLiteral("*"));
#endif
        // Qt matches the patterns in the last parentheses: the caption keeps
        // its own, which may differ.
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(u' '));
    }
    return filters;
}

}  // namespace plinthor::platform
