#include "app/window_run.h"

#include "extract/result_list_sink.h"
#include "platform/yield.h"

namespace plinthor::app {

ConversionOutcome WindowRunInput::Convert(qsizetype row, const QString& path, RunDisplay* display) {
    converter_.Prefetch(path);
    if (row + 1 < files_.Count()) converter_.Prefetch(files_.Text(row + 1));
    if (!display) return converter_.Take(path, {});
    return converter_.Take(path, [display] { return display->Yield(); });
}

bool WindowRunDisplay::Yield() {
    platform::YieldToEvents();
    return !status_.Closing();
}

void RunLauncher::Launch(const QString& location, WindowPointer& pointer, const Run& run) {
    if (running_) return;
    running_ = true;
    {
        WindowRunInput input(s_.files);
        ResultListSink results(s_.results);
        WindowRunReport report(s_.dialogs, location, s_.appTitle);
        WindowRunDisplay display(pointer, s_.status);
        run(RunParts{input, results, report, &display}, s_.options());
    }
    s_.results.Flush();
    running_ = false;
    if (onRunEnded) onRunEnded();
}

}  // namespace plinthor::app
