#include "platform/paths.h"

#include <algorithm>

namespace plinthor {
namespace {

QString CollapseDoubled(QString text, char16_t separator) {
    const QString doubled(2, QChar(separator));
    return text.replace(doubled, QString(QChar(separator)));
}

}  // namespace

QString NormalizePath(const QString& path, const PathStyle& style) {
    if (path.isEmpty() || path.front() != style.separator) return CollapseDoubled(path, style.separator);
    qsizetype start = 1;
    while (start < path.size() && path[start] == style.separator) ++start;
    return QString(style.rootSeparators, QChar(style.separator)) + CollapseDoubled(path.mid(start), style.separator);
}

QString FileNameOfPath(const QString& path, const PathStyle& style) {
    qsizetype last = path.lastIndexOf(QChar(style.separator));
    if (style.alsoSeparator != 0) last = std::max(last, path.lastIndexOf(QChar(style.alsoSeparator)));
    return path.mid(last + 1);
}

}  // namespace plinthor
