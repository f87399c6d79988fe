// The window side of a run, for any of the three windows. RunLauncher runs
// one mode at a time with the roles a run needs:
//   WindowRunInput    FileList's rows, converted ahead on worker threads in
//                     FileList order as plinthor-batch converts them; the
//                     window keeps handling events while it waits
//   ResultListSink    ResultList (extract/result_list_sink.h)
//   WindowRunReport   message boxes, and the error box for the handler
//   WindowRunDisplay  the busy pointer of the window that runs, the main
//                     window's progress bar (shown once per time slice, not
//                     at every file), yields, and Esc
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/window_setup.h"
#include "extract/run.h"
#include "extract/streaming_converter.h"
#include "platform/dialogs.h"
#include "platform/error_trap.h"
#include "platform/list_model.h"
#include "platform/window_status.h"

namespace plinthor::app {

class WindowRunInput final : public RunInput {
public:
    WindowRunInput(const platform::ListModel& files, int jobs) : files_(files), jobs_(jobs) {}
    qsizetype FileCount() const override { return files_.Count(); }
    QString FilePath(qsizetype row) const override { return files_.Text(row); }
    ConversionOutcome Convert(qsizetype row, const QString& path, RunDisplay* display) override;

private:
    const platform::ListModel& files_;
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
    WindowRunReport(platform::Dialogs& dialogs, const QString& location, QString appTitle)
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
    platform::Dialogs& dialogs_;
    QString location_;
    platform::ErrorTrap trap_;
    QString appTitle_;
    bool quiet_ = false;
    QStringList failures_;  // "path: description", in run order
};

class WindowRunDisplay final : public RunDisplay {
public:
    WindowRunDisplay(WindowPointer& pointer, platform::WindowStatus& status, const bool& stopRequested);
    ~WindowRunDisplay() override;
    void SetBusy(bool busy) override { pointer_.Set(busy ? Pointer::Hourglass : Pointer::Default); }
    void SetProgress(int position, const QString& text) override;
    bool Yield() override;
    bool StopRequested() const override { return stopRequested_; }

private:
    void Show();

    WindowPointer& pointer_;
    platform::WindowStatus& status_;
    const bool& stopRequested_;
    bool pending_ = false;
    int position_ = 0;
    QString text_;  // null: the bar keeps its text
};

class RunLauncher {
public:
    struct Services {
        platform::ListModel& files;    // FileList
        platform::ListModel& results;  // ResultList
        platform::WindowStatus& status;  // the main window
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
    void Launch(const QString& location, WindowPointer& pointer, platform::Dialogs& dialogs, const Run& run,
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
