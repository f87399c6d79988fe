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

// The input files in the order given: paths as they are, folders walked as
// "Add All RTF Files In Folder" walks them, list files line by line (empty
// lines skipped). A list file that cannot be read, a list line that cannot
// be a path, and a file the walk or the command line cannot name are
// reported and counted in `failures`.
QStringList GatherInputs(const std::vector<BatchOptions::Input>& inputs, BatchIo& io, int& failures);

// The text-set items: those given one by one, then those of each item file.
// Throws UsageError when an item file cannot be read whole.
QStringList GatherTextSetItems(const BatchOptions& options, BatchIo& io);

// The whole run; returns the exit status.
int RunBatch(const BatchOptions& options, BatchIo& io);

}  // namespace plinthor::cli
