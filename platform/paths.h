// Path rules shared by every way of adding files and by the runs. How a
// system writes paths is data (PathStyle), so the rules of both styles are
// tested on every system; kSystemPaths is this system's.
#pragma once

#include <QChar>
#include <QString>

namespace plinthor {

struct PathStyle {
    char16_t separator;       // what the system writes between names
    char16_t alsoSeparator;   // what it takes for a separator too; 0 for nothing
    qsizetype rootSeparators;  // a leading run of separators becomes this many
};

// '\', and '/' taken as one too; a leading "\\" is a network path.
inline constexpr PathStyle kWindowsPaths{u'\\', u'/', 2};
inline constexpr PathStyle kPosixPaths{u'/', 0, 1};
#ifdef Q_OS_WIN
inline constexpr PathStyle kSystemPaths = kWindowsPaths;
#else
inline constexpr PathStyle kSystemPaths = kPosixPaths;
#endif

inline constexpr char16_t kPathSeparator = kSystemPaths.separator;

// Tidies a path built as folder + separator + name: doubled separators
// become one (one left-to-right pass, so three become two). A leading run of
// separators becomes the style's root: two on Windows (a network path), one
// elsewhere.
QString NormalizePath(const QString& path, const PathStyle& style = kSystemPaths);

// The text after the last separator; all of it when there is none; empty
// when the path ends with a separator.
QString FileNameOfPath(const QString& path, const PathStyle& style = kSystemPaths);

}  // namespace plinthor
