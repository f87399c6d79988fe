// Path rules shared by every way of adding files and by the runs. The
// separator is the platform's ('\' on Windows, '/' elsewhere).
#pragma once

#include <QChar>
#include <QString>

namespace plinthor {

#ifdef Q_OS_WIN
inline constexpr char16_t kPathSeparator = u'\\';
#else
inline constexpr char16_t kPathSeparator = u'/';
#endif

// Tidies a path built as folder + separator + name: doubled separators
// become one (one left-to-right pass, so three become two). A leading run of
// separators becomes the platform's root: two on Windows (a network path),
// one elsewhere.
QString NormalizePath(const QString& path);

// The text after the last separator; all of it when there is none; empty
// when the path ends with a separator.
QString FileNameOfPath(const QString& path);

}  // namespace plinthor
