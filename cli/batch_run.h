// What plinthor-batch does once its command line is read: gather the input
// files, run the chosen mode with the window's own run, and write the
// results in the chosen format.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>

#include "cli/batch_options.h"
#include "cli/progress.h"

namespace plinthor::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitCannotWrite = 3;

// The outside world of a batch run.
struct BatchIo {
    // One message line for standard error.
    std::function<void(const QString&)> error;
    // Standard input, open for reading (a list, an item file or a shard "-").
    QIODevice* in = nullptr;
    // Standard input was closed when the program started: "-" has nothing.
    bool inClosed = false;
    // Standard output, open for writing.
    QIODevice* out = nullptr;
    // The terminal's progress line; none when quiet or not a terminal.
    ProgressLine* progress = nullptr;
};

// The whole run; returns the exit status.
int RunBatch(const BatchOptions& options, BatchIo& io);

}  // namespace plinthor::cli
