// The --to-text job of plinthor-batch: every input file converted on its own
// and written as UTF-8 text into one folder. Failures are reported per file;
// the job goes on with the next one.
#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>

namespace plinthor::cli {

// Picks the output file name for `inputPath`: its name without the last
// extension, plus ".txt"; a name already in `used` gets -2, -3, ... before
// ".txt". The chosen name is added to `used`. Names are compared the way the
// platform's file system compares them (case-insensitively on Windows and
// macOS).
QString TextFileNameFor(const QString& inputPath, QSet<QString>& used);

struct ToTextReport {
    int converted = 0;
    int failed = 0;
};

// Converts each input into `outputDir` (created when missing), `jobs` files
// at once, writing them in input order. `onError` receives "path:
// description" lines; `onFileDone` runs after each input. Throws
// std::runtime_error when the output folder cannot be created.
ToTextReport ConvertFilesToText(const QString& outputDir, const QStringList& inputs,
                                const std::function<void(const QString&)>& onError, int jobs = 1,
                                const std::function<void(const QString&)>& onFileDone = {});

}  // namespace plinthor::cli
