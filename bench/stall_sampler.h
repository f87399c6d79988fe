// StallSampler: where the window thread is while its event loop is kept
// waiting. perf is not always usable (no hardware counters in a VM), so the
// window benchmark samples for itself: a watcher thread knows when the
// lateness probe last ticked on the window thread; once the window thread
// has missed its ticks for `afterMs`, the watcher interrupts it (SIGPROF)
// every `everyMs` and the signal handler records its stack. Only the stalls
// are sampled, so a command that keeps its event loop running costs nothing.
//
// Report() names the frames: dladdr for the shared libraries' exported
// functions, addr2line for the program's own (which include the project's
// static libraries). Each sample is filed under its key frame: the innermost
// frame of the project's code or of Qt's item views (the header, the view,
// the model, a paint event), which is what a stall is usually made of.
#pragma once

#include <cstdio>
#include <string>

namespace plinthor::bench {

class StallSampler {
public:
    // Call once, from the window thread.
    static void Start(int afterMs, int everyMs);
    // The probe ticked: the event loop is running.
    static void Ticked();
    // A measured phase starts: stalls are reported from here; those sampled
    // before are forgotten.
    static void PhaseStarted();
    // Writes the stalls sampled since the last Report() to `out`, under the
    // heading `phase`, and forgets them. Returns the number of samples.
    static int Report(std::FILE* out, const std::string& phase);
};

}  // namespace plinthor::bench
