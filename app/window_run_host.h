// WindowRunHost: the window side of a run, for any of the three windows. It
// reads FileList, shows progress on the main window, converts files on a
// worker thread (handling events while it waits, unless the mode never
// yields) and reports failures with the handler's location.
#pragma once

#include <QString>

#include <functional>

#include "extract/background_converter.h"
#include "extract/run.h"
#include "platform/command_context.h"
#include "platform/error_trap.h"

namespace plinthor::app {

class WindowRunHost : public plinthor::RunHost {
public:
    // `setBusy` shows or takes away the hourglass of the window that runs;
    // `setResultsEnabled` enables ResultList.
    WindowRunHost(platform::CommandContext& context, const QString& location, std::function<void(bool)> setBusy,
                  std::function<void(bool)> setResultsEnabled = {});

    qsizetype FileCount() const override { return context_.fileList.Count(); }
    QString FileAt(qsizetype row) const override { return context_.fileList.Text(row); }
    void SetProgress(int position, const QString& text) override;
    void SetBusy(bool busy) override { setBusy_(busy); }
    void Yield() override;
    bool Abandoned() const override { return context_.closing(); }
    ConversionOutcome Convert(const QString& path, const QString& next, bool yieldWhileWaiting) override;
    void SetResultsEnabled(bool enabled) override;
    void ReportError(int line, const QString& description) override { trap_.Report(description, line); }
    void ShowMessage(const QString& text) override;

private:
    platform::CommandContext& context_;
    platform::ErrorTrap trap_;
    std::function<void(bool)> setBusy_;
    std::function<void(bool)> setResultsEnabled_;
    bool resultsEnabled_ = true;
    bool shownEnabled_ = true;
    BackgroundConverter converter_;
};

}  // namespace plinthor::app
