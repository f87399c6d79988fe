// The window side of a run, for any of the three windows. RunLauncher runs
// one mode at a time with the roles a run needs:
//   WindowRunInput    FileList's rows, converted ahead on worker threads in
//                     FileList order as plinthor-batch converts them; the
//                     window keeps handling events while it waits
//   ResultListSink    ResultList (commands/result_list_sink.h)
//   WindowRunReport   message boxes, and the error box for the handler
//   WindowRunDisplay  the busy pointer of the window that runs, the main
//                     window's progress bar (shown once per time slice, not
//                     at every file), and Esc
// and the main window's Yield (gui::WindowYield).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/window_setup.h"
#include "extract/run.h"
#include "extract/streaming_converter.h"
#include "gui/dialogs.h"
#include "gui/error_trap.h"
#include "gui/list_model.h"
#include "gui/window_status.h"
#include "platform/display.h"

namespace plinthor::app {

class WindowRunInput final : public RunInput {
public:
    WindowRunInput(const gui::ListModel& files, int jobs) : files_(files), jobs_(jobs) {}
    qsizetype FileCount() const override { return files_.Count(); }
    QString FilePath(qsizetype row) const override { return files_.Text(row); }
    ConversionOutcome Convert(qsizetype row, const QString& path, const Yield& yield) override;

private:
    const gui::ListModel& files_;
    const int jobs_;
    // FileList from row `first_` on, as it was when the converter started;
    // made anew when the user changed FileList under the run.
    QStringList paths_;
    qsizetype first_ = 0;
    std::unique_ptr<StreamingConverter> converter_;
};

// A file that cannot be converted gets the error box, naming the file, with
// a check box "Do not show again during this run"; once it is ticked the run
// goes on without boxes, and one message at its end lists every file that
// failed, with a button that copies the list.
class WindowRunReport final : public RunReport {
public:
    WindowRunReport(gui::Dialogs& dialogs, const QString& location, QString appTitle)
        : dialogs_(dialogs), location_(location), trap_(dialogs, location), appTitle_(std::move(appTitle)) {}
    void Message(const QString& text) override;
    void FileFailed(const QString& path, int line, const QString& description) override;
    // The box shows the description alone, as for any failed step.
    void BadNumber(int line, const QString& piece, const QString& description) override;
    // The list of failures, when the user asked for no more boxes.
    void ShowSummary();

    // The list shows this many files; the others are counted.
    static constexpr qsizetype kListedFailures = 100;

private:
    gui::Dialogs& dialogs_;
    QString location_;
    gui::ErrorTrap trap_;
    QString appTitle_;
    bool quiet_ = false;
    QStringList failures_;  // "path: description", in run order
};

// The Display of a run: the hourglass of the window that runs, and the main
// window's progress bar.
class WindowRunDisplay final : public Display {
public:
    WindowRunDisplay(WindowPointer& pointer, gui::WindowStatus& status, const bool& stopRequested);
    ~WindowRunDisplay() override;
    bool Busy() const override { return pointer_.Busy(); }
    void SetBusy(bool busy) override { pointer_.Set(busy ? Pointer::Hourglass : Pointer::Default); }
    void SetProgress(int position, const QString& text) override;
    void SetProgressText(const QString& text) override { SetProgress(position_, text); }
    void SetIdle() override { SetProgress(0, gui::kIdleProgressText); }
    bool StopRequested() const override { return stopRequested_; }

private:
    void Show();

    WindowPointer& pointer_;
    gui::WindowStatus& status_;
    const bool& stopRequested_;
    bool pending_ = false;
    int position_ = 0;
    QString text_;  // null: the bar keeps its text
};

class RunLauncher {
public:
    struct Services {
        gui::ListModel& files;    // FileList
        gui::ListModel& results;  // ResultList
        gui::WindowStatus& status;  // the main window
        std::function<RunOptions()> options;  // the run options as they are now
        QString appTitle;
    };
    using Run = std::function<void(const RunParts&, const RunOptions&)>;
    // What a run looked for: its texts and how (the document window
    // highlights them).
    struct RunMatch {
        QStringList texts;
        MatchOptions options;
    };

    explicit RunLauncher(Services services) : s_(std::move(services)) {}

    bool Running() const { return running_; }
    // Runs `run` for the handler `location` of the window whose busy pointer
    // is `pointer` and whose boxes are `dialogs`; `matchTexts` are what it
    // looks for. A click while another run goes on starts nothing:
    // onStartIgnored tells the user so.
    void Launch(const QString& location, WindowPointer& pointer, gui::Dialogs& dialogs, const Run& run,
                const QStringList& matchTexts = {});
    // The last run's match.
    const RunMatch& LastMatch() const { return lastMatch_; }
    // Esc: the run in progress stops after the file it is reading.
    void RequestStop() {
        if (running_) stopRequested_ = true;
    }
    // Called when a run starts, after it ends, and when a start was ignored.
    std::function<void()> onRunStarted;
    std::function<void()> onRunEnded;
    std::function<void()> onStartIgnored;

private:
    Services s_;
    RunMatch lastMatch_;
    bool running_ = false;
    bool stopRequested_ = false;
};

}  // namespace plinthor::app
