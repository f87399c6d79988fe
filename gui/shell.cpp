/*
 * Decides whether the desktop can open a type, and starts the program that does. Registered asks
 * xdg-mime on Linux and FreeBSD, or the file associations by extension on Windows. FirstOnPath
 * falls back to a named program on PATH. StartWatched launches a parentless QProcess whose early
 * failure reaches the caller's callback. OpenDocument tries the registered handler first and the
 * PATH programs second; OpenFolder uses xdg-open or Qt's desktop services.
 */
#include "gui/shell.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <QMimeDatabase>

#include <windows.h>

#include <shlwapi.h>
#endif

namespace plinthor::gui {

bool QtShell::Registered(const QString& mimeType) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // xdg-mime names the desktop entry registered for a type; an empty
    // answer (or no xdg-mime) means none is.
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) return false;
    QProcess query;
    query.start(xdgMime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A query still running after five seconds is killed and counts as no registration.
    if (!query.waitForFinished(5000)) {
        query.kill();
        return false;
    }
    // A zero exit with only whitespace on stdout still means no handler, because the trimmed
    // answer is empty.
    return query.exitCode() == 0 && !query.readAllStandardOutput().trimmed().isEmpty();
#elif defined(Q_OS_WIN)
    // Windows registers programs by extension: the one that opens the
    // type's files, if any.
    const QString suffix = QMimeDatabase().mimeTypeForName(mimeType).preferredSuffix();
    if (suffix.isEmpty()) return false;
    // A suffix "txt", for example, becomes the extension ".txt".
    const std::wstring extension = (u'.' + suffix).toStdWString();
    wchar_t program[MAX_PATH];
    DWORD length = MAX_PATH;
    // Succeeds only when an executable is found for the "open" verb; ASSOCF_INIT_IGNOREUNKNOWN
    // keeps the catch-all handler for unknown types from counting.
    return AssocQueryStringW(ASSOCF_INIT_IGNOREUNKNOWN, ASSOCSTR_EXECUTABLE, extension.c_str(), L"open", program,
                             &length) == S_OK;
#else
    Q_UNUSED(mimeType);
    return true;  // the desktop decides and reports failure
#endif
}

QString QtShell::FirstOnPath(const QStringList& programs) {
    for (const QString& p : programs) {
        const QString found = QStandardPaths::findExecutable(p);
        if (!found.isEmpty()) return found;
    }
    return {};
}

bool QtShell::StartWatched(const QString& program, const QStringList& arguments, const ShellFailure& failed) {
    // No parent and no delete until the program ends: a QProcess destroyed
    // while its program runs would end that program, and the spreadsheet or
    // file manager must outlive this one.
    auto* process = new QProcess;
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The timer is on the heap because the finished lambda outlives this call; it is freed in that
    // lambda or after a failed start.
    auto* watch = new QElapsedTimer;
    watch->start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, watch, failed, program](int code, QProcess::ExitStatus status) {
                         // Failure is reported only within kWatchMs. A program that exits with
                         // status 1 after 2 s calls `failed`. One that exits with an error after 6
                         // s, or exits with 0 at any time, does not.
                         if (watch->elapsed() < kWatchMs && (status != QProcess::NormalExit || code != 0) && failed)
                             failed(status == QProcess::NormalExit
                                        ? QStringLiteral("%1 ended with status %2").arg(program).arg(code)
                                        : QStringLiteral("%1 ended abnormally").arg(program));
                         delete watch;
                         process->deleteLater();
                     });
    process->start();
    // On a failed start both heap objects are freed here, and false tells the caller that nothing
    // was started.
    if (!process->waitForStarted(5000)) {
        delete watch;
        delete process;
        return false;
    }
    return true;
}

bool QtShell::OpenFolder(const QString& folder, const ShellFailure& failed) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // Without xdg-open nothing is started and false is returned, so `failed` is never called.
    return !xdgOpen.isEmpty() && StartWatched(xdgOpen, {folder}, failed);
#else
    Q_UNUSED(failed);
    // Here the desktop service reports only whether it could hand the URL on; no program is
    // watched, so `failed` goes unused.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
#endif
}

bool QtShell::CanOpen(const QString& mimeType, const QStringList& programs) {
    return Registered(mimeType) || !FirstOnPath(programs).isEmpty();
}

bool QtShell::OpenDocument(const QString& file, const QString& mimeType, const QStringList& programs,
                           const ShellFailure& failed) {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    // If the registered handler cannot be started, this falls through to the PATH programs. A
    // handler that starts and then fails only reaches `failed`.
    if (Registered(mimeType) && !xdgOpen.isEmpty() && StartWatched(xdgOpen, {file}, failed)) return true;
#else
    if (Registered(mimeType) && QDesktopServices::openUrl(QUrl::fromLocalFile(file))) return true;
#endif
    const QString program = FirstOnPath(programs);
    // An empty `programs` list, or one with no program found on PATH, returns false.
    return !program.isEmpty() && StartWatched(program, {file}, failed);
}

}  // namespace plinthor::gui
