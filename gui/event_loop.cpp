/*
 * Keeps one registry on the window thread, holding the flush callbacks and the time the event loop
 * last ran. YieldToEvents does nothing until the slice has passed since that time.
 * ProcessEventsNow runs each flush with whole false, then the Qt event loop, then records the
 * time. FlushAll runs the flushes with whole true and touches neither the loop nor the time.
 */
#include "gui/event_loop.h"

#include <QCoreApplication>

#include <chrono>
#include <utility>
#include <vector>

namespace plinthor::gui {
namespace {

using Clock = std::chrono::steady_clock;

struct Registry {
    std::vector<std::pair<const void*, std::function<void(bool)>>> flushes;
    Clock::time_point last = Clock::now();
    std::chrono::milliseconds slice{kYieldSliceMs};
};

// Everything here runs on the window thread.
Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

void RegisterFlush(const void* owner, std::function<void(bool)> flush) {
    TheRegistry().flushes.emplace_back(owner, std::move(flush));
}

void UnregisterFlush(const void* owner) {
    auto& f = TheRegistry().flushes;
    std::erase_if(f, [owner](const auto& e) { return e.first == owner; });
}

namespace {

void Flush(bool whole) {
    // Copy: a flush may not register or unregister, but be safe if it does.
    const auto flushes = TheRegistry().flushes;
    for (const auto& f : flushes) f.second(whole);
}

}  // namespace

void FlushAll() { Flush(true); }

void ProcessEventsNow() {
    Flush(false);
    // Without a QCoreApplication, as in a test, only the flushes run, and the time is still
    // recorded.
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
    TheRegistry().last = Clock::now();
}

void YieldToEvents() {
    // With the default 10 ms slice, a yield 4 ms after the last run returns at once; the first
    // yield 10 ms or more after it processes events.
    if (Clock::now() - TheRegistry().last < TheRegistry().slice) return;
    ProcessEventsNow();
}

void SetYieldSlice(int milliseconds) { TheRegistry().slice = std::chrono::milliseconds(milliseconds); }

}  // namespace plinthor::gui
