// Yield: how long work gives whoever waits on it a turn, and hears "stop".
// Every loop that can take long calls it between its steps: a run before
// each file and each line (and between the pieces of a long line), the
// folder walk once per folder, the writers and the filters once per row, a
// wait for a file being converted every few milliseconds. The window
// handles its events there and answers false once it is closing; the batch
// command passes kNoYield. False means stop now: the work ends at once and
// leaves nothing half-made.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace plinthor {

using Yield = std::function<bool()>;

// Never yields, never stops.
inline const Yield kNoYield = [] { return true; };

// Runs `work` (one long call that cannot be cut into steps, such as putting
// a workbook together or waiting for the disk) on another thread while the
// caller keeps calling `yield` every few milliseconds, and gives its result.
// It cannot be stopped halfway: what `yield` answers is not heard.
template <class Work>
auto RunBesideYielding(Work&& work, const Yield& yield) -> decltype(work()) {
    std::atomic<bool> done{false};
    decltype(work()) result{};
    std::thread beside([&] {
        result = work();
        done = true;
    });
    while (!done) {
        yield();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    beside.join();
    return result;
}

}  // namespace plinthor
