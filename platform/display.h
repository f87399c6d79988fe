// Display: what long work shows of itself while it goes (the busy pointer
// and the progress bar), and whether the user asked it to stop after the
// step it is in (Esc). A run, a save and the window's commands show
// themselves through it; the main window and the window that runs implement
// it, and the batch command's NoDisplay shows nothing and is never asked to
// stop. Letting the caller handle its events is not the display's business:
// that is Yield (platform/yield.h).
#pragma once

#include <QString>

namespace plinthor {

class Display {
public:
    virtual ~Display() = default;
    // The busy pointer (hourglass).
    virtual bool Busy() const = 0;
    virtual void SetBusy(bool busy) = 0;
    // The progress bar: position 0..100 and its text; a null text moves the
    // bar and keeps its text.
    virtual void SetProgress(int position, const QString& text) = 0;
    // The bar's text alone.
    virtual void SetProgressText(const QString& text) = 0;
    // The bar at rest: position 0 and the text it has when nothing goes on.
    virtual void SetIdle() = 0;
    // True once the user asked the work to stop after the step it is in.
    virtual bool StopRequested() const { return false; }
};

// Shows nothing: the batch command's display.
class NoDisplay final : public Display {
public:
    bool Busy() const override { return false; }
    void SetBusy(bool) override {}
    void SetProgress(int, const QString&) override {}
    void SetProgressText(const QString&) override {}
    void SetIdle() override {}
};

// Shows the hourglass for its lifetime, then puts back what was there: a
// command started while a run shows the hourglass must not take it away.
class BusyWhile {
public:
    explicit BusyWhile(Display& display) : display_(display), was_(display.Busy()) { display_.SetBusy(true); }
    ~BusyWhile() { display_.SetBusy(was_); }
    BusyWhile(const BusyWhile&) = delete;
    BusyWhile& operator=(const BusyWhile&) = delete;

private:
    Display& display_;
    bool was_;
};

}  // namespace plinthor
