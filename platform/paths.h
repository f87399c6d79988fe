// Path rules shared by every way of adding files and by the runs. How a
// system writes paths is data (PathStyle), so the rules of both styles are
// tested on every system; kSystemPaths is this system's.
#pragma once

#include <QChar>
#include <QString>

namespace plinthor {

struct PathStyle {
    char16_t separator;        // what the system writes between names
    char16_t alsoSeparator;    // what it takes for a separator too; 0 for nothing
    qsizetype rootSeparators;  // a leading run of separators becomes this many
    const char16_t* exampleFolder;  // a folder as its users write one, for examples in messages
};

// '\', and '/' taken as one too (Qt hands paths out so); a leading "\\" is a
// network path.
inline constexpr PathStyle kWindowsPaths{u'\\', u'/', 2, u"C:\\test\\"};
inline constexpr PathStyle kPosixPaths{u'/', 0, 1, u"/home/me/test/"};
#ifdef Q_OS_WIN
inline constexpr PathStyle kSystemPaths = kWindowsPaths;
#else
inline constexpr PathStyle kSystemPaths = kPosixPaths;
#endif

inline constexpr char16_t kPathSeparator = kSystemPaths.separator;
inline constexpr const char16_t* kExampleFolder = kSystemPaths.exampleFolder;

// The system's limit on the length of a path: MAX_PATH on Windows (what
// the ANSI calls take), PATH_MAX elsewhere.
#ifdef Q_OS_WIN
inline constexpr qsizetype kMaxPathLength = 260;
#else
inline constexpr qsizetype kMaxPathLength = 4096;
#endif

// Whether names that differ only in letter case name the same file.
#if defined(Q_OS_WIN) || defined(Q_OS_MACOS)
inline constexpr bool kFileNamesIgnoreCase = true;
#else
inline constexpr bool kFileNamesIgnoreCase = false;
#endif

// Tidies a path built as folder + separator + name: doubled separators
// become one (one left-to-right pass, so three become two). A leading run of
// separators becomes the style's root: two on Windows (a network path), one
// elsewhere.
QString NormalizePath(const QString& path, const PathStyle& style = kSystemPaths);

// The text after the last separator (on Windows "/" counts as one too);
// all of it when there is none; empty when the path ends with a separator.
QString FileNameOfPath(const QString& path, const PathStyle& style = kSystemPaths);

}  // namespace plinthor
