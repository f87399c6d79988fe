#include "app/window_run_host.h"

#include "platform/yield.h"

namespace plinthor::app {

WindowRunHost::WindowRunHost(platform::CommandContext& context, const QString& location,
                             std::function<void(bool)> setBusy, std::function<void(bool)> setResultsEnabled)
    : context_(context),
      trap_(context.dialogs, location),
      setBusy_(std::move(setBusy)),
      setResultsEnabled_(std::move(setResultsEnabled)) {}

void WindowRunHost::SetProgress(int position, const QString& text) {
    // A null text moves the bar only (the between-X-and-Y run keeps the text).
    context_.setProgress(position, text);
}

void WindowRunHost::Yield() {
    // ResultList is disabled only while a line is tested, which never spans a
    // yield; apply the state the user could see before handing over.
    if (setResultsEnabled_ && shownEnabled_ != resultsEnabled_) {
        shownEnabled_ = resultsEnabled_;
        setResultsEnabled_(resultsEnabled_);
    }
    platform::YieldToEvents();
}

void WindowRunHost::SetResultsEnabled(bool enabled) { resultsEnabled_ = enabled; }

ConversionOutcome WindowRunHost::Convert(const QString& path, const QString& next, bool yieldWhileWaiting) {
    converter_.Prefetch(path);
    if (!next.isEmpty()) converter_.Prefetch(next);
    if (!yieldWhileWaiting) return converter_.Take(path, [] { return true; });
    return converter_.Take(path, [this] {
        platform::ProcessEventsNow();
        return !context_.closing();
    });
}

void WindowRunHost::ShowMessage(const QString& text) { context_.dialogs.ShowMessage(text, context_.appTitle); }

}  // namespace plinthor::app
