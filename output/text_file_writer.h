// Writing a results list as an aligned text file (see aligned_text.h) in
// the system's encoding (UTF-8 here), showing its progress on a Display.
//
// The file is written through platform::OutputFile: a regular file is
// replaced atomically (the text goes to a temporary file beside it, which
// takes the file's name only once everything is written), so a save that
// fails or is stopped leaves an earlier file of that name as it was; a named
// pipe or a device is written into and stays what it is.
#pragma once

#include <QIODevice>
#include <QString>

#include <vector>

#include "output/result_table.h"
#include "platform/display.h"
#include "platform/yield.h"

namespace plinthor::output {

// Labels of the writer's steps, named by the error box when a step fails.
namespace save_step {
inline constexpr int kStart = 100;
inline constexpr int kWidths = 102;
inline constexpr int kCreate = 106;
inline constexpr int kHeader = 108;
inline constexpr int kRows = 112;
inline constexpr int kDone = 114;
inline constexpr int kClose = 116;
inline constexpr int kIdle = 118;
}  // namespace save_step

inline const QString kDoneProgressText = QStringLiteral("Done.");

struct SaveOutcome {
    enum class Status { Saved, Failed, Stopped };
    Status status = Status::Saved;
    int line = 0;  // the step that failed
    QString description;
    bool Saved() const { return status == Status::Saved; }
};

// "Writing file: results.txt", and every 1000 rows " (1000)" after it.
QString WritingText(const QString& fileName, qsizetype row = 0);
// The bar's position after row `row` (1-based) of `rowCount`.
int RowProgress(qsizetype row, qsizetype rowCount);

// Writes the header line and the rows to `device` (already open), showing
// the rows' progress for the file `fileName` on `display` and yielding
// between rows.
SaveOutcome WriteAlignedText(const ResultTable& table, const std::vector<qsizetype>& widths, QIODevice& device,
                             const QString& fileName, Display& display, const Yield& yield = kNoYield);

// The whole save to `path`: widths, the file, progress from "Writing
// file: ..." to "Done." and back to the bar at rest. After a failure or a
// stop the bar goes back to rest without showing "Done.".
SaveOutcome SaveAlignedText(const ResultTable& table, const QString& path, Display& display,
                            const Yield& yield = kNoYield);
// The same, showing nothing.
SaveOutcome SaveAlignedText(const ResultTable& table, const QString& path, const Yield& yield = kNoYield);

}  // namespace plinthor::output
