// plinthor-batch --merge: the JSON lines of runs over consecutive parts of
// one list, read in order and written as one run would have written them.
#pragma once

#include "cli/batch_options.h"
#include "cli/batch_run.h"

namespace plinthor::cli {

// The whole merge; returns the exit status. Throws UsageError for a shard
// that is not ours or cannot be read, OutputError when the results cannot be
// written.
int RunMerge(const BatchOptions& options, BatchIo& io);

}  // namespace plinthor::cli
