#include "platform/paths.h"

namespace plinthor {
namespace {

QString CollapseDoubled(QString text) {
    const QString doubled(2, QChar(kPathSeparator));
    return text.replace(doubled, QString(QChar(kPathSeparator)));
}

}  // namespace

QString NormalizePath(const QString& path) {
    if (path.isEmpty() || path.front() != kPathSeparator) return CollapseDoubled(path);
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
    return path.mid(path.lastIndexOf(kPathSeparator) + 1);
}

}  // namespace plinthor
