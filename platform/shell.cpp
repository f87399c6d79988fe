/*
 * Hands folders and documents to the desktop through QDesktopServices, falling back to the first
 * program of a given list that is found on PATH. On Linux and FreeBSD the desktop is used for a
 * document only when xdg-mime names a default application for its type; elsewhere one is taken to
 * exist.
 */
#include "platform/shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace plinthor::platform {

bool QtShell::OpenFolder(const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

bool QtShell::Registered(const QString& mimeType) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // xdg-mime names the desktop entry registered for a type; an empty
    // answer (or no xdg-mime) means none is.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // Waits at most five seconds; a query that does not finish is killed and counts as no
    // registration.
    if (!query.waitForFinished(5000)) {
        query.kill();
        return false;
    }
    // A nonzero exit or blank output counts as no registration.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#else
    Q_UNUSED(mimeType);
    return true;  // the desktop decides and reports failure
#endif
}

QString QtShell::FirstOnPath(const QStringList& programs) {
    // Names are tried in order, so the first one found wins.
    for (const QString& p : programs) {
        const QString found = QStandardPaths::findExecutable(p);
        if (!found.isEmpty()) return found;
    }
    return {};
}

bool QtShell::CanOpen(const QString& mimeType, const QStringList& programs) {
    return Registered(mimeType) || !FirstOnPath(programs).isEmpty();
}

bool QtShell::OpenDocument(const QString& file, const QString& mimeType, const QStringList& programs) {
    // If the type is not registered or openUrl fails, the file is passed as the only argument to
    // the first program found on PATH, started detached.
    if (Registered(mimeType) && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return true;
    const QString program = FirstOnPath(programs);
    return !program.isEmpty() && QProcess::startDetached(program, {file});
}

}  // namespace plinthor::platform
