#include "extract/run.h"

#include <cmath>

#include "extract/lines.h"
#include "filelist/paths.h"

namespace plinthor {

void SetUpResultColumns(ListModel& results, bool showSource) {
    results.ClearColumns();
    if (showSource)
        results.SetColumns({{QStringLiteral("Source Filename"), 3000}, {QStringLiteral("Extraction Results"), 4400}});
    else
        results.SetColumns({{QStringLiteral("Results"), 7000}});
}

void SetUpStartupResultColumns(ListModel& results) { results.SetColumns({{QStringLiteral("Results"), 7300}}); }

bool ResultAdder::Add(const QString& path, const QString& text) {
    if (options_.removeDuplicates) {
        const bool exists = options_.showSource ? results_.SubItemExists(text) : results_.RowExists(text);
        if (exists) return false;
    }
    if (options_.showSource) {
        results_.AddRow(path);
        results_.SetLastSubItem(text);
    } else {
        results_.AddRow(text);
    }
    return true;
}

int ProgressPosition(qsizetype i, qsizetype n) {
    if (n <= 0) return 100;
    return static_cast<int>(std::nearbyint(static_cast<double>(i) / static_cast<double>(n) * 100.0));
}

namespace {

// The line of "Extract All Lines" that its error box names when a file
// cannot be converted.
constexpr int kConvert = 132;

}  // namespace

void RunAllLines(RunHost& host, ListModel& results, const RunOptions& options) {
    results.Clear();
    if (host.FileCount() == 0) {
        host.ShowMessage(kNoFilesMessage);
        return;
    }
    SetUpResultColumns(results, options.showSource);
    ResultAdder adder(results, options);

    const qsizetype n = host.FileCount();
    for (qsizetype i = 0; i < n && !host.Abandoned(); ++i) {
        // Rows removed during the run leave nothing more to do.
        if (i >= host.FileCount()) break;
        const QString path = host.FileAt(i);
        host.SetProgress(ProgressPosition(i + 1, host.FileCount()), QStringLiteral("Processing: ") + FileNameOfPath(path));
        host.Yield();
        if (host.Abandoned()) return;
        host.SetBusy(true);
        const QString next = i + 1 < host.FileCount() ? host.FileAt(i + 1) : QString();
        const ConversionOutcome converted = host.Convert(path, next);
        if (converted.abandoned || host.Abandoned()) return;
        if (!converted.ok) {
            host.ReportError(kConvert, converted.error);
            continue;  // the file adds no rows
        }
        bool goOn = true;
        ForEachLine(converted.text, [&](QStringView line) {
            host.Yield();
            if (host.Abandoned()) return goOn = false;
            adder.Add(path, line.toString());
            return true;
        });
        if (!goOn) return;
    }
    host.SetBusy(false);
    host.SetProgress(0, kIdleProgressText);
}

}  // namespace plinthor
