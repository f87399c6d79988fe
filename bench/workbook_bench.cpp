// The window's "Save Results As Excel File" on a million results: the rows
// in the window's own list model (ResultList), written by WriteWorkbook
// through ListModelTable while the writer yields as the window's does (the
// event loop once per time slice). Both layouts: the results alone, and each
// beside its source. Prints the best wall time and the best CPU time (all
// threads) of RUNS (default 3), the writer's yields and the file's size.
//
//   workbook_bench [ROWS] [FOLDER]     defaults: 1000000, a temporary folder
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "commands/list_model_table.h"
#include "commands/result_list_sink.h"
#include "extract/run.h"
#include "gui/event_loop.h"
#include "gui/list_model.h"
#include "output/workbook_writer.h"

using namespace plinthor;

namespace {

// A run's results as Extract All Lines leaves them: a source repeated for
// each of its files' lines, and lines with a letter beyond ASCII.
void Fill(gui::ListModel& list, qsizetype rows, bool showSource) {
    list.SetColumns(commands::ModelColumns(ResultColumns(showSource)));
    for (qsizetype i = 0; i < rows; ++i) {
        const QString text = QStringLiteral("Entry %1 alpha beta \u00fc").arg(i, 8, 10, QLatin1Char('0'));
        if (showSource) {
            list.AddRow(QStringLiteral("/srv/archive/documents/report-%1.rtf").arg(i / 1000, 4, 10, QLatin1Char('0')));
            list.SetLastSubItem(text);
        } else {
            list.AddRow(text);
        }
    }
    list.Flush();
}

// The CPU seconds of the process so far, every thread's.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const qsizetype rows = argc > 1 ? std::atoll(argv[1]) : 1000000;
    QTemporaryDir scratch;
    const QString folder = argc > 2 ? QString::fromLocal8Bit(argv[2]) : scratch.path();
    const int runs = std::max(1, qEnvironmentVariableIntValue("RUNS") ? qEnvironmentVariableIntValue("RUNS") : 3);
    std::printf("%lld rows, best of %d runs\n", static_cast<long long>(rows), runs);
    for (const bool showSource : {false, true}) {
        gui::ListModel list;
        Fill(list, rows, showSource);
        const QString path = folder + (showSource ? QStringLiteral("/with-source.xlsx") : QStringLiteral("/results.xlsx"));
        double best = 0, bestCpu = 0;
        long long yields = 0;
        for (int r = 0; r < runs; ++r) {
            long long calls = 0;
            const Yield yield = [&calls] {
                ++calls;
                gui::YieldToEvents();
                return true;
            };
            QElapsedTimer timer;
            const double cpuBefore = CpuSeconds();
            timer.start();
            const output::WorkbookOutcome outcome = output::WriteWorkbook(commands::ListModelTable(list), path, yield);
            const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
            const double cpu = CpuSeconds() - cpuBefore;
            if (!outcome.Written()) {
                std::fprintf(stderr, "workbook_bench: %s\n", qPrintable(outcome.description));
                return 1;
            }
            if (r == 0 || seconds < best) best = seconds;
            if (r == 0 || cpu < bestCpu) bestCpu = cpu;
            yields = calls;
        }
        std::printf("%-32s %6.2f s wall %6.2f s CPU %10lld yields %7.1f MB\n",
                    showSource ? "source and result (2 columns)" : "result (1 column)", best, bestCpu, yields,
                    static_cast<double>(QFileInfo(path).size()) / 1e6);
    }
    return 0;
}
