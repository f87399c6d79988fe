// Path rules shared by every way of adding files and by the runs. The
// separator is the platform's ('\' on Windows, '/' elsewhere).
#pragma once

#include <QChar>
#include <QString>

namespace plinthor {

#ifdef Q_OS_WIN
inline constexpr char16_t kPathSeparator = u'\\';
// A folder as users of this system write one, for examples in messages.
inline constexpr char16_t kExampleFolder[] = u"C:\\test\\";
#else
inline constexpr char16_t kPathSeparator = u'/';
inline constexpr char16_t kExampleFolder[] = u"/home/me/test/";
#endif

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
// separators becomes the platform's root: two on Windows (a network path),
// one elsewhere.
QString NormalizePath(const QString& path);

// The text after the last separator (on Windows "/" counts as one too);
// all of it when there is none; empty when the path ends with a separator.
QString FileNameOfPath(const QString& path);

}  // namespace plinthor
