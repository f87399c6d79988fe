#include "app/window_run.h"

#include <thread>

#include "extract/result_list_sink.h"
#include "platform/yield.h"

namespace plinthor::app {

ConversionOutcome WindowRunInput::Convert(qsizetype row, const QString& path, RunDisplay* display) {
    const qsizetype at = row - first_;
    if (!converter_ || at < 0 || at >= paths_.size() || paths_[at] != path) {
        // First use, or FileList changed under the run: convert ahead from
        // this row on, as FileList now is.
        converter_.reset();
        paths_.clear();
        for (qsizetype i = row; i < files_.Count(); ++i) paths_ << files_.Text(i);
        if (paths_.isEmpty() || paths_.front() != path) paths_.prepend(path);
        first_ = row;
        converter_ = std::make_unique<StreamingConverter>(paths_, jobs_);
    }
    if (!display) return converter_->Take(row - first_);
    return converter_->Take(row - first_, [display] { return display->Yield(); });
}

void WindowRunReport::Message(const QString& text) {
    // Rows added so far are on the screen while the box is open.
    platform::FlushAll();
    dialogs_.ShowMessage(text, appTitle_);
}

void WindowRunReport::FileFailed(const QString&, int line, const QString& description) {
    platform::FlushAll();
    trap_.Report(description, line);
}

void WindowRunReport::BadNumber(int line, const QString&, const QString& description) {
    platform::FlushAll();
    trap_.Report(description, line);
}

WindowRunDisplay::WindowRunDisplay(WindowPointer& pointer, platform::WindowStatus& status, const bool& stopRequested)
    : pointer_(pointer), status_(status), stopRequested_(stopRequested) {
    platform::RegisterFlush(this, [this] { Show(); });
}

WindowRunDisplay::~WindowRunDisplay() {
    platform::UnregisterFlush(this);
    Show();
}

void WindowRunDisplay::SetProgress(int position, const QString& text) {
    // Shown when the window next handles its events: a run over a hundred
    // thousand small files pays for the bar once per time slice.
    pending_ = true;
    position_ = position;
    if (!text.isNull()) text_ = text;
}

void WindowRunDisplay::Show() {
    if (!pending_) return;
    pending_ = false;
    status_.SetProgress(position_, text_);
    text_ = QString();
}

bool WindowRunDisplay::Yield() {
    platform::YieldToEvents();
    return !status_.Closing();
}

void RunLauncher::Launch(const QString& location, WindowPointer& pointer, const Run& run) {
    if (running_) return;
    running_ = true;
    stopRequested_ = false;
    if (onRunStarted) onRunStarted();
    {
        const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        WindowRunInput input(s_.files, jobs);
        ResultListSink results(s_.results);
        WindowRunReport report(s_.dialogs, location, s_.appTitle);
        WindowRunDisplay display(pointer, s_.status, stopRequested_);
        run(RunParts{input, results, report, &display}, s_.options());
    }
    s_.results.Flush();
    running_ = false;
    stopRequested_ = false;
    if (onRunEnded) onRunEnded();
}

}  // namespace plinthor::app
