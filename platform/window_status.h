// WindowStatus: what a long command may do to the main window while it
// works, and what it may ask of it. The main window implements it; tests
// use a plain fake.
#pragma once

#include <QString>

namespace plinthor::platform {

// What the progress bar says when nothing is going on.
inline const QString kIdleProgressText = QStringLiteral("Progress Bar");

class WindowStatus {
public:
    virtual ~WindowStatus() = default;
    // The hourglass: the list-editing commands do nothing while it shows.
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    // The progress bar: position 0..100 and its text; a null text moves the
    // bar and keeps its text.
    virtual void SetProgress(int position, const QString& text) = 0;
    virtual void SetProgressText(const QString& text) = 0;
    // True once the main window is closing: long loops end at their next yield.
    virtual bool Closing() const = 0;
    // True while an extraction run goes on (a command started during a run
    // works on the results found so far); a window that runs nothing says no.
    virtual bool RunInProgress() const { return false; }
};

}  // namespace plinthor::platform
