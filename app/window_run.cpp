/*
 * Runs one mode for a window. Launch builds a WindowRunInput over FileList, a ResultListSink, a
 * WindowRunReport and a WindowRunDisplay, hands them to the run, then flushes ResultList. The
 * input converts ahead on a StreamingConverter and yields to events while it waits. Before each
 * box, FlushAll makes the display draw its pending progress, and the display reads the launcher's
 * stopRequested_ by reference.
 */
#include "app/window_run.h"

#include <thread>

#include "extract/result_list_sink.h"
#include "platform/yield.h"

namespace plinthor::app {

ConversionOutcome WindowRunInput::Convert(qsizetype row, const QString& path, RunDisplay* display) {
    const qsizetype at = row - first_;
    // The cached list must still hold `path` at this row. With first_ 5 and row 7, paths_[2] is
    // compared; a shortened, shifted or edited FileList fails the test and restarts conversion
    // from row 7.
    if (!converter_ || at < 0 || at >= paths_.size() || paths_[at] != path) {
        // First use, or FileList changed under the run: convert ahead from
        // this row on, as FileList now is.
        converter_.reset();
        paths_.clear();
        paths_ << path;
        for (qsizetype i = row + 1; i < files_.Count(); ++i) paths_ << files_.Text(i);
        first_ = row;
        converter_ = std::make_unique<StreamingConverter>(paths_, jobs_);
    }
    if (!display) return converter_->Take(row - first_);
    // The wait ends when the callback returns false, which Yield does once the main window is
    // closing.
    return converter_->Take(row - first_, [display] { return display->Yield(); });
}

void WindowRunReport::Message(const QString& text) {
    // Rows added so far are on the screen while the box is open.
    platform::FlushAll();
    dialogs_.ShowMessage(text, appTitle_);
}

const QString kDoNotShowAgain = QStringLiteral("Do not show again during this run");

void WindowRunReport::FileFailed(const QString& path, int line, const QString& description) {
    // Kept even while boxes show, so the summary lists every failure of the run.
    failures_ << path + QStringLiteral(": ") + description;
    if (quiet_) return;
    platform::FlushAll();
    const QString text = platform::ErrorBoxText(FailureNamingFile(description, path),
                                                QString::fromLatin1(platform::kHandlerPrefix), location_, line);
    // One tick of the check box silences every later failure of this run.
    quiet_ = dialogs_.ShowMessageWithCheckBox(text, QStringLiteral("Application Error"),
                                              platform::MessageIcon::Exclamation, kDoNotShowAgain);
}

void WindowRunReport::ShowSummary() {
    if (!quiet_ || failures_.isEmpty()) return;
    platform::FlushAll();
    const qsizetype n = failures_.size();
    // With 130 failures the box lists the first 100, one per carriage return, then "... and 30
    // more."; the copy button gets all 130, one per line.
    QString text = n == 1 ? QStringLiteral("1 file could not be converted:\r\r")
                          : QStringLiteral("%1 files could not be converted:\r\r").arg(n);
    text += failures_.mid(0, kListedFailures).join(u'\r');
    if (n > kListedFailures) text += QStringLiteral("\r... and %1 more.").arg(n - kListedFailures);
    dialogs_.ShowMessageWithCopy(text, appTitle_, platform::MessageIcon::Exclamation, failures_.join(u'\n') + u'\n');
}

void WindowRunReport::BadNumber(int line, const QString&, const QString& description) {
    platform::FlushAll();
    trap_.Report(description, line);
}

WindowRunDisplay::WindowRunDisplay(WindowPointer& pointer, platform::WindowStatus& status, const bool& stopRequested)
    : pointer_(pointer), status_(status), stopRequested_(stopRequested) {
    // Each FlushAll draws the progress still pending.
    platform::RegisterFlush(this, [this](bool) { Show(); });
}

WindowRunDisplay::~WindowRunDisplay() {
    platform::UnregisterFlush(this);
    // Unregistered first, so no flush reaches a destroyed display; Show then draws progress set
    // since the last yield.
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
    // Reset to null, so a later SetProgress with a null text moves the bar but keeps the shown
    // text.
    text_ = QString();
}

bool WindowRunDisplay::Yield() {
    platform::YieldToEvents();
    return !status_.Closing();
}

void RunLauncher::Launch(const QString& location, WindowPointer& pointer, platform::Dialogs& dialogs,
                         const Run& run, const QStringList& matchTexts) {
    // The run yields to events, so a click can reach Launch during it.
    if (running_) {
        if (onStartIgnored) onStartIgnored();
        return;
    }
    running_ = true;
    lastMatch_ = {matchTexts, s_.options().match};
    stopRequested_ = false;
    if (onRunStarted) onRunStarted();
    {
        // hardware_concurrency may return 0; at least one worker is asked for.
        const int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        WindowRunInput input(s_.files, jobs);
        ResultListSink results(s_.results);
        WindowRunReport report(dialogs, location, s_.appTitle);
        WindowRunDisplay display(pointer, s_.status, stopRequested_);
        run(RunParts{input, results, report, &display}, s_.options());
        // No summary box over a closing window.
        if (!s_.status.Closing()) report.ShowSummary();
    }
    // Runs only after the run's parts are destroyed and the display has drawn its last progress.
    s_.results.Flush();
    running_ = false;
    stopRequested_ = false;
    if (onRunEnded) onRunEnded();
}

}  // namespace plinthor::app
