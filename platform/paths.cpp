/*
 * Tidies paths and takes file names from them by this system's separator. NormalizePath collapses
 * doubled separators and rebuilds a leading run of them as the root; FileNameOfPath takes what
 * follows the last separator.
 */
#include "platform/paths.h"

#include <algorithm>

namespace plinthor {
namespace {

QString CollapseDoubled(QString text) {
    const QString doubled(2, QChar(kPathSeparator));
    return text.replace(doubled, QString(QChar(kPathSeparator)));
}

}  // namespace

QString NormalizePath(const QString& path) {
    if (path.isEmpty() || path.front() != kPathSeparator) return CollapseDoubled(path);
    // Skips the whole leading run, so "///a//b" becomes "/" + "a/b" on POSIX, while on Windows the
    // root is two separators, which keeps a network path's leading pair.
    qsizetype start = 1;
    while (start < path.size() && path[start] == kPathSeparator) ++start;
#ifdef Q_OS_WIN
    const QString root(2, QChar(kPathSeparator));
#else
    const QString root(1, QChar(kPathSeparator));
#endif
    return root + CollapseDoubled(path.mid(start));
}

QString FileNameOfPath(const QString& path) {
#ifdef Q_OS_WIN
    // Windows takes a slash for a separator too, and Qt hands paths out so.
    return path.mid(std::max(path.lastIndexOf(kPathSeparator), path.lastIndexOf(u'/')) + 1);
#else
    return path.mid(path.lastIndexOf(kPathSeparator) + 1);
#endif
}

}  // namespace plinthor
