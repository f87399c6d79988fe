// WindowStatus: the main window as its commands see it while they work: its
// Display (the hourglass and the progress bar, at rest showing
// kIdleProgressText), whether it is closing and whether a run goes on. The
// main window implements it; tests use a plain fake.
#pragma once

#include <QString>

#include "gui/event_loop.h"
#include "platform/display.h"
#include "platform/yield.h"

namespace plinthor::gui {

// What the progress bar says when nothing is going on.
inline const QString kIdleProgressText = QStringLiteral("Progress Bar");

class WindowStatus : public Display {
public:
    // True once the main window is closing: long loops end at their next yield.
    virtual bool Closing() const = 0;
    // True while an extraction run goes on (a command started during a run
    // works on the results found so far); a window that runs nothing says no.
    virtual bool RunInProgress() const { return false; }
};

// The window's Yield: the event loop runs (once per time slice), and work
// stops once the main window is closing.
inline Yield WindowYield(const WindowStatus& status) {
    return [&status] {
        YieldToEvents();
        return !status.Closing();
    };
}

}  // namespace plinthor::gui
