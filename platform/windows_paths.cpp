#include "platform/windows_paths.h"

#include <QStringList>

namespace plinthor::platform {
namespace {

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

// "\\?\", "\\.\" and their forward-slash spellings.
bool StartsWithNamespace(const QString& path, char16_t mark) {
    // The size check keeps the four index reads in range: a three-character "\\?" is not a
    // namespace path.
    return path.size() >= 4 && IsSeparator(path[0]) && IsSeparator(path[1]) && path[2] == mark &&
           IsSeparator(path[3]);
}

}  // namespace

bool IsExtendedPath(const QString& path) { return StartsWithNamespace(path, u'?') || StartsWithNamespace(path, u'.'); }

QString ExtendedLengthPath(const QString& fullPath) {
    if (IsExtendedPath(fullPath)) return fullPath;
    // Tested after IsExtendedPath, so "\\?\x" is not read as a UNC path; "\\srv\share" becomes
    // "\\?\UNC\srv\share".
    if (fullPath.startsWith(u"\\\\")) return u"\\\\?\\UNC\\"_qs + fullPath.mid(2);
    // Only a drive-rooted path such as "C:\a" gets the prefix; "C:a" and relative paths fall
    // through unchanged.
    if (fullPath.size() >= 3 && fullPath[0].isLetter() && fullPath[1] == u':' && fullPath[2] == u'\\')
        return u"\\\\?\\"_qs + fullPath;
    return fullPath;
}

QString PlainPath(const QString& path) {
    if (!StartsWithNamespace(path, u'?')) return path;
    const QString rest = path.mid(4);
    if (rest.startsWith(u"UNC\\", Qt::CaseInsensitive)) return u"\\\\"_qs + rest.mid(4);
    return rest;
}

bool IsDeviceName(const QString& path) {
    if (StartsWithNamespace(path, u'.')) return true;
    qsizetype start = path.size();
    while (start > 0 && !IsSeparator(path[start - 1]) && !(start == 2 && path[1] == u':')) --start;
    QString name = path.mid(start);
    // Cut at the first dot, then trailing spaces dropped: "nul .txt" gives "nul ", then "NUL";
    // "COM1.tar.gz" gives "COM1".
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    while (name.endsWith(u' ')) name.chop(1);
    name = name.toUpper();
    if (name == u"CON" || name == u"PRN" || name == u"AUX" || name == u"NUL" || name == u"CONIN$" ||
        name == u"CONOUT$")
        return true;
    // One digit from 1 to 9 only: "COM0" and "COM10" are ordinary names.
    return name.size() == 4 && (name.startsWith(u"COM") || name.startsWith(u"LPT")) && name[3] >= u'1' &&
           name[3] <= u'9';
}

}  // namespace plinthor::platform
