// What plinthor-batch reads before it runs: the input files (paths as they
// are, folders walked as "Add All RTF Files In Folder" walks them, list files
// line by line) and the text-set items.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

#include "cli/batch_options.h"
#include "cli/batch_run.h"

namespace plinthor::cli {

// The name that stands for standard input, among lists, item files and shards.
inline const QString kStandardInput = QStringLiteral("-");

// The input files in the order given: paths as they are, folders walked as
// "Add All RTF Files In Folder" walks them, list files line by line (empty
// lines skipped). A list file that cannot be read, a list line that cannot
// be a path, and a file the walk or the command line cannot name are
// reported and counted in `failures`.
QStringList GatherInputs(const std::vector<BatchOptions::Input>& inputs, BatchIo& io, int& failures);

// The text-set items: those given one by one, then those of each item file.
// Throws UsageError when an item file cannot be read whole.
QStringList GatherTextSetItems(const BatchOptions& options, BatchIo& io);

}  // namespace plinthor::cli
