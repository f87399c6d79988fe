// The event loop from inside long commands: the window's side of Yield
// (platform/yield.h, WindowYield in window_status.h). The program yields
// once per file and once per line of a run; YieldToEvents() makes that free
// by letting the event loop run at most once per time slice, so a run over
// millions of lines still repaints the window and takes clicks.
//
// Before the event loop runs, every registered flush callback runs: list
// models announce the rows added since the last yield in one batch.
#pragma once

#include <functional>

namespace plinthor::gui {

inline constexpr int kYieldSliceMs = 10;

// Runs the event loop if a time slice has passed since it last ran.
void YieldToEvents();
// The time slice (kYieldSliceMs unless set); 0 runs the event loop at every
// yield, which lets a test see each step a user could see.
void SetYieldSlice(int milliseconds);
// Runs the event loop now (flushing first).
void ProcessEventsNow();

// `flush(whole)`: `whole` is false before the event loop runs at a yield
// (the owner may put off work it did a moment ago) and true when everything
// must be on the screen now (a box is about to open).
void RegisterFlush(const void* owner, std::function<void(bool whole)> flush);
void UnregisterFlush(const void* owner);
// Runs every flush callback, whole (without running the event loop).
void FlushAll();

}  // namespace plinthor::gui
