// The window side of a run, for any of the three windows. RunLauncher runs
// one mode at a time with the roles a run needs:
//   WindowRunInput    FileList's rows, converted on a worker thread one file
//                     ahead; the window keeps handling events while it waits
//   ResultListSink    ResultList (extract/result_list_sink.h)
//   WindowRunReport   message boxes, and the error box for the handler
//   WindowRunDisplay  the busy pointer of the window that runs, the main
//                     window's progress bar, and yields
#pragma once

#include <QString>

#include <functional>

#include "app/window_setup.h"
#include "extract/background_converter.h"
#include "extract/run.h"
#include "platform/dialogs.h"
#include "platform/error_trap.h"
#include "platform/list_model.h"
#include "platform/window_status.h"

namespace plinthor::app {

class WindowRunInput final : public RunInput {
public:
    explicit WindowRunInput(const platform::ListModel& files) : files_(files) {}
    qsizetype FileCount() const override { return files_.Count(); }
    QString FilePath(qsizetype row) const override { return files_.Text(row); }
    ConversionOutcome Convert(qsizetype row, const QString& path, RunDisplay* display) override;

private:
    const platform::ListModel& files_;
    BackgroundConverter converter_;
};

class WindowRunReport final : public RunReport {
public:
    WindowRunReport(platform::Dialogs& dialogs, const QString& location, QString appTitle)
        : dialogs_(dialogs), trap_(dialogs, location), appTitle_(std::move(appTitle)) {}
    void Message(const QString& text) override { dialogs_.ShowMessage(text, appTitle_); }
    void FileFailed(const QString&, int line, const QString& description) override { trap_.Report(description, line); }
    // The box shows the description alone, as for any failed step.
    void BadNumber(int line, const QString&, const QString& description) override { trap_.Report(description, line); }

private:
    platform::Dialogs& dialogs_;
    platform::ErrorTrap trap_;
    QString appTitle_;
};

class WindowRunDisplay final : public RunDisplay {
public:
    WindowRunDisplay(WindowPointer& pointer, platform::WindowStatus& status) : pointer_(pointer), status_(status) {}
    void SetBusy(bool busy) override { pointer_.Set(busy ? Pointer::Hourglass : Pointer::Default); }
    void SetProgress(int position, const QString& text) override { status_.SetProgress(position, text); }
    bool Yield() override;

private:
    WindowPointer& pointer_;
    platform::WindowStatus& status_;
};

class RunLauncher {
public:
    struct Services {
        platform::ListModel& files;    // FileList
        platform::ListModel& results;  // ResultList
        platform::Dialogs& dialogs;
        platform::WindowStatus& status;  // the main window
        std::function<RunOptions()> options;  // the two options as they are now
        QString appTitle;
    };
    using Run = std::function<void(const RunParts&, const RunOptions&)>;

    explicit RunLauncher(Services services) : s_(std::move(services)) {}

    bool Running() const { return running_; }
    // Runs `run` for the handler `location` of the window whose busy pointer
    // is `pointer`. A click while another run goes on is ignored.
    void Launch(const QString& location, WindowPointer& pointer, const Run& run);
    // Called after every run.
    std::function<void()> onRunEnded;

private:
    Services s_;
    bool running_ = false;
};

}  // namespace plinthor::app
