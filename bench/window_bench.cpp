// window_bench: one measured run of the real main window over a list of
// files, for bench/window_bench.sh. The window is the program's own
// MainWindow with scripted dialogs, a clipboard and shell that keep what
// they are given, and settings in a scratch folder; it is shown, so the
// lists lay out and paint as they do for a user.
//
// What it measures, printed as key=value lines on standard output:
//   - the run's seconds, from the button's click to MainWindow::RunEnded
//   - the resident memory before and after the run, and its peak (VmHWM;
//     one run per process, so peaks do not mix)
//   - the longest wait of the event loop, seen from inside: a 5 ms precise
//     timer on the window thread records how late each tick comes
//   - with --ops, the same for each list command on the results afterwards
//
//   window_bench --list FILE (--all-lines | --containing TEXT) [options]
//     --ops TEXT          after the run: remove results containing TEXT,
//                         remove one row by double-click, save as text
//                         file, copy to the clipboard, export a workbook,
//                         clear; each measured on its own
//     --clear             after the run: clear the results, then memory
//     --add-row           after the run: repaint the results list, then add
//                         one row and repaint it (what one more batch of rows
//                         costs the view at the length the list has)
//     --expect-start S    tell whether row 0 as the view shows it starts
//                         with S
//     --document ROW      after the run: Enter on result row ROW, measured
//                         until the document window shows the row's line
//                         (under --x-sync the driver presses Enter, between
//                         DIR/document-ready and DIR/document-release)
//     --scratch DIR       where files are written (default: a temporary folder)
//     --export-limit S    give up the workbook export after S seconds
//                         (default 600) by closing the window, as a user would
//                         (the export notices at its next row)
//     --x-sync DIR        under X: wait for a real click (xdotool), and hold
//                         the window open after the run until DIR/release exists
//     --stalls FILE       write the window thread's stacks sampled during
//                         each wait over 30 ms to FILE (stall_sampler.h)
//     --sample-every MS   how often a stall is sampled (default 5 ms)
//     --sample-after MS   how long a wait must last to be sampled (default
//                         30 ms; 0 samples the window thread all the time,
//                         a profile of where it spends its time)
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/document_view.h"
#include "app/document_window.h"
#include "app/main_window.h"
#include "gui/dialogs.h"
#include "gui/list_model.h"
#include "gui/settings_store.h"
#include "stall_sampler.h"
#include "window_bench_dialogs.h"
#include "window_bench_measure.h"
#include "support/fake_platform.h"

namespace {

using namespace plinthor::bench;
using plinthor::app::MainWindow;

// --------------------------------------------------------------- options

struct Options {
    QString list;
    bool containing = false;
    QString text;
    QString opsText;
    bool clear = false;
    bool addRow = false;
    QString expectStart;
    qsizetype documentRow = -1;
    QString scratch;
    QString xSync;
    double exportLimitS = 600;
    double settleMs = 500;
    QString stalls;
    int sampleEveryMs = 5;
    int sampleAfterMs = 30;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr, "window_bench: %s\n", why);
    std::exit(2);
}

Options Parse(const QStringList& args) {
    Options o;
    bool mode = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const auto next = [&] {
            if (i + 1 >= args.size()) Usage("an option lacks its value");
            return args[++i];
        };
        if (a == QLatin1String("--list")) o.list = next();
        else if (a == QLatin1String("--all-lines")) mode = true;
        else if (a == QLatin1String("--containing")) mode = o.containing = true, o.text = next();
        else if (a == QLatin1String("--ops")) o.opsText = next();
        else if (a == QLatin1String("--clear")) o.clear = true;
        else if (a == QLatin1String("--add-row")) o.addRow = true;
        else if (a == QLatin1String("--expect-start")) o.expectStart = next();
        else if (a == QLatin1String("--document")) o.documentRow = next().toLongLong();
        else if (a == QLatin1String("--scratch")) o.scratch = next();
        else if (a == QLatin1String("--x-sync")) o.xSync = next();
        else if (a == QLatin1String("--export-limit")) o.exportLimitS = next().toDouble();
        else if (a == QLatin1String("--settle-ms")) o.settleMs = next().toDouble();
        else if (a == QLatin1String("--stalls")) o.stalls = next();
        else if (a == QLatin1String("--sample-every")) o.sampleEveryMs = next().toInt();
        else if (a == QLatin1String("--sample-after")) o.sampleAfterMs = next().toInt();
        else Usage("unknown option");
    }
    if (o.list.isEmpty() || !mode) Usage("--list FILE and --all-lines or --containing TEXT are needed");
    return o;
}

QStringList ReadList(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) Usage("cannot read the list");
    QStringList paths;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (!line.isEmpty()) paths << line;
    }
    return paths;
}

template <class W>
W* Find(MainWindow& window, const char* name) {
    W* w = window.findChild<W*>(QString::fromLatin1(name));
    if (!w) Usage(name);
    return w;
}

// Waits for the real click of the run's button under X and notes when it came.
class ClickWatch : public QObject {
public:
    Clock::time_point at;
    bool clicked = false;
    std::function<void()> onClick;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease && !clicked) {
            at = Clock::now();
            clicked = true;
            if (onClick) onClick();
        }
        return false;
    }
};

// Notes the first Enter pressed on the watched widget.
class KeyWatch : public QObject {
public:
    std::function<void()> onKey;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && !pressed_ && onKey) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                pressed_ = true;
                onKey();
            }
        }
        return false;
    }

private:
    bool pressed_ = false;
};

// --------------------------------------------------------------- commands

struct Bench {
    MainWindow& window;
    BenchDialogs& dialogs;
    LatenessProbe& probe;
    double settleMs;

    // Clicks `button` (or runs `op`) from the event loop, as a user's click
    // comes, and measures until the loop has run `settleMs` after it: what
    // the view does once the command has returned is part of the wait.
    void Command(const std::string& name, const std::function<void()>& op) {
        bool done = false;
        Clock::time_point start, end;
        ResetPeak();
        QTimer::singleShot(0, [&] {
            probe.Reset();
            start = Clock::now();
            op();
            end = Clock::now();
            done = true;
        });
        RunEvents(1e9, [&] { return done; });
        RunEvents(settleMs);
        PrintWaits(name, probe.Take());
        Print(name + ".seconds", Seconds(end - start));
        PrintCount(name + ".rows_after", window.ResultList().Count());
        PrintMemory(name, ReadMemory());
    }
    void Click(const std::string& name, const char* button) {
        QPushButton* b = Find<QPushButton>(window, button);
        Command(name, [b] { b->click(); });
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const Options o = Parse(QCoreApplication::arguments());

    QTemporaryDir own;
    const QString scratch = o.scratch.isEmpty() ? own.path() : o.scratch;
    QDir().mkpath(scratch);
    // The workbook export writes under the temporary folder.
    qputenv("TMPDIR", QFile::encodeName(scratch));
    plinthor::gui::SettingsStore settings(scratch + QStringLiteral("/settings.ini"));
    BenchDialogs dialogs;
    plinthor::testing::FakeClipboard clipboard;
    plinthor::testing::FakeShell shell;  // "a spreadsheet program is there"
    plinthor::app::Environment env;
    env.dialogs = &dialogs;
    env.settings = &settings;
    env.clipboard = &clipboard;
    env.shell = &shell;
    env.programFolder = scratch;
    env.endProcessNow = [] {};  // the export's time limit closes the window; the process goes on

    MainWindow window(env);
    window.show();
    RunEvents(300);
    Find<QCheckBox>(window, "Check1")->setChecked(false);   // Remove duplicate results
    Find<QCheckBox>(window, "Check14")->setChecked(false);  // Show source filename
    if (o.containing) Find<QLineEdit>(window, "Text1")->setText(o.text);

    const QStringList paths = ReadList(o.list);
    for (const QString& p : paths) window.FileList().AddRow(p);
    window.FileList().Flush();
    RunEvents(300);
    PrintCount("files", paths.size());
    Print("platform", QGuiApplication::platformName());

    if (!o.stalls.isEmpty()) WriteStallsTo(std::fopen(QFile::encodeName(o.stalls).constData(), "w"));
    LatenessProbe probe;
    probe.rows = [&window] { return static_cast<long long>(window.ResultList().Count()); };
    plinthor::bench::StallSampler::Start(o.sampleAfterMs, o.sampleEveryMs);
    // The probe itself: an idle loop, then a loop kept busy for 120 ms.
    RunEvents(300);
    PrintWaits("probe_idle", probe.Take());
    probe.Reset();
    QTimer::singleShot(0, [] {
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(120);
        while (Clock::now() < end) {
        }
    });
    RunEvents(300);
    PrintWaits("probe_blocked_120ms", probe.Take());

    QPushButton* runButton = Find<QPushButton>(window, o.containing ? "PushButton2" : "PushButton13");
    bool ended = false;
    Clock::time_point start, end;
    QObject::connect(&window, &MainWindow::RunEnded, [&] {
        end = Clock::now();
        ended = true;
        if (!o.xSync.isEmpty()) QFile(o.xSync + QStringLiteral("/ended")).open(QIODevice::WriteOnly);
    });

    malloc_trim(0);
    RunEvents(100);
    const Memory before = ReadMemory();
    PrintMemory("before", before);
    ClickWatch watch;
    double cpuBefore = 0, windowCpuBefore = 0;
    const auto clicked = [&] {
        probe.Reset();
        cpuBefore = CpuSeconds(RUSAGE_SELF);
        windowCpuBefore = CpuSeconds(RUSAGE_THREAD);
    };
    if (o.xSync.isEmpty()) {
        QTimer::singleShot(0, [&] {
            clicked();
            start = Clock::now();
            runButton->click();
        });
    } else {
        // The driver clicks the button's middle with xdotool.
        const QPoint middle = runButton->mapToGlobal(runButton->rect().center());
        watch.onClick = clicked;
        runButton->installEventFilter(&watch);
        QSaveFile ready(o.xSync + QStringLiteral("/ready"));
        if (ready.open(QIODevice::WriteOnly)) {
            ready.write(QByteArray::number(QCoreApplication::applicationPid()) + ' ' + QByteArray::number(middle.x()) +
                        ' ' + QByteArray::number(middle.y()) + '\n');
            ready.commit();
        }
    }
    RunEvents(1e9, [&] { return ended; });
    // Whether the window thread or the converting threads set the pace.
    Print("run.cpu_seconds", CpuSeconds(RUSAGE_SELF) - cpuBefore);
    Print("run.window_thread_cpu_seconds", CpuSeconds(RUSAGE_THREAD) - windowCpuBefore);
    if (!o.xSync.isEmpty()) start = watch.at;
    RunEvents(o.settleMs);
    const LatenessProbe::Figures runWaits = probe.Take();
    const Memory after = ReadMemory();
    const qsizetype rows = window.ResultList().Count();
    Print("run.seconds", Seconds(end - start));
    Print("run.ended_at_ms", Millis(end - start));
    PrintCount("run.rows", rows);
    PrintWaits("run", runWaits);
    PrintMemory("after", after);
    PrintCount("after.table_bytes", static_cast<long long>(window.ResultList().Table().MemoryUse()));
    if (rows > 0) Print("run.bytes_per_row", static_cast<double>(after.rssKb - before.rssKb) * 1024.0 / rows);

    if (!o.expectStart.isEmpty() && rows > 0) {
        const QString shown =
            window.ResultList().data(window.ResultList().index(0, 0), Qt::DisplayRole).toString();
        PrintCount("long.shown_chars", shown.size());
        Print("long.row_text_chars", QString::number(window.ResultList().Text(0).size()));
        Print("long.shows_beginning", shown.startsWith(o.expectStart) ? QStringLiteral("yes") : QStringLiteral("no"));
        Print("long.shown_start", shown.left(40));
    }

    if (!o.xSync.isEmpty()) {
        // The outside probe pings the window until the driver says it is done.
        const QString release = o.xSync + QStringLiteral("/release");
        RunEvents(1e9, [&] { return QFileInfo::exists(release); });
    }

    if (o.documentRow >= 0 && o.documentRow < rows) {
        // Enter on the row: the document window converts the file again and
        // shows the row's line. Measured from the key to the line on the
        // screen, and the event loop's longest wait over that time and the
        // settling after it.
        plinthor::app::DocumentWindow* shown = nullptr;
        KeyWatch keyWatch;
        const auto loaded = [&] {
            shown = window.Document();
            return shown && !shown->Loading() && shown->View()->Document();
        };
        window.ResultListView()->setFocus();
        window.ResultListView()->SelectRow(o.documentRow);
        window.ResultListView()->ScrollIntoView(o.documentRow);
        RunEvents(200);
        ResetPeak();
        const Memory docBefore = ReadMemory();
        Clock::time_point docStart;
        if (o.xSync.isEmpty()) {
            QTimer::singleShot(0, [&] {
                probe.Reset();
                docStart = Clock::now();
                QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                QCoreApplication::sendEvent(window.ResultListView(), &enter);
            });
        } else {
            // The driver's Enter: measured from the key press on.
            keyWatch.onKey = [&] {
                probe.Reset();
                docStart = Clock::now();
            };
            window.ResultListView()->installEventFilter(&keyWatch);
            QFile(o.xSync + QStringLiteral("/document-ready")).open(QIODevice::WriteOnly);
        }
        RunEvents(1e9, loaded);
        const Clock::time_point docEnd = Clock::now();
        if (!o.xSync.isEmpty()) QFile(o.xSync + QStringLiteral("/document-shown")).open(QIODevice::WriteOnly);
        RunEvents(o.settleMs);
        PrintWaits("document", probe.Take());
        Print("document.seconds", Seconds(docEnd - docStart));
        const plinthor::app::DocumentView& view = *shown->View();
        PrintCount("document.lines", view.Document()->LineCount());
        PrintCount("document.chars", view.Document()->text.size());
        PrintCount("document.longest_line", view.Document()->longestLine);
        PrintCount("document.hits", static_cast<long long>(view.Document()->hits.size()));
        PrintCount("document.marked", view.MarkedLine());
        PrintCount("document.row_line", window.ResultList().Origin(o.documentRow).line);
        Print("document.in_sight", view.LineInSight(view.MarkedLine()) ? QStringLiteral("yes") : QStringLiteral("no"));
        const Memory docAfter = ReadMemory();
        PrintMemory("document", docAfter);
        PrintCount("document.rss_growth_kb", docAfter.rssKb - docBefore.rssKb);
        if (!o.xSync.isEmpty()) {
            const QString release = o.xSync + QStringLiteral("/document-release");
            RunEvents(1e9, [&] { return QFileInfo::exists(release); });
        }
    }

    Bench bench{window, dialogs, probe, o.settleMs};
    if (o.addRow) {
        QWidget* viewport = window.ResultListView()->viewport();
        bench.Command("repaint", [viewport] { viewport->repaint(); });
        bench.Command("add_row", [&window, viewport] {
            window.ResultList().AddRow(u"one more row");
            window.ResultList().Flush();
            viewport->repaint();
        });
    }
    if (o.clear) bench.Click("clear", "PushButton9");

    if (!o.opsText.isEmpty()) {
        plinthor::gui::ListModel& results = window.ResultList();
        dialogs.inputs.push_back(o.opsText);
        bench.Click("filter", "PushButton19");  // Remove Results Containing X

        // A double-click on a row in the middle: the user scrolls there and
        // the press selects it; the double-click removes it.
        const qsizetype middle = results.Count() / 2;
        const QString removed = results.Text(middle);
        bench.Command("select", [&] {
            window.ResultListView()->ScrollIntoView(middle);
            window.ResultListView()->SelectRow(middle);
        });
        bench.Command("remove_row", [&] { window.RemoveSelectedResult(); });
        Print("remove_row.gone", results.Text(middle) != removed ? QStringLiteral("yes") : QStringLiteral("no"));

        const QString saved = scratch + QStringLiteral("/saved-results.txt");
        dialogs.saves.push_back(saved);
        bench.Click("save", "PushButton6");  // Save Results As Text File
        PrintCount("save.file_bytes", QFileInfo(saved).size());
        QFile::remove(saved);

        bench.Click("copy", "PushButton18");  // Copy Results To Clipboard
        PrintCount("copy.clipboard_chars", clipboard.text.size());

        // The export ends when the window closes; past the limit the user
        // closes it. The close is seen between rows: a step of the export that
        // never yields runs to its end first.
        QTimer limit;
        limit.setSingleShot(true);
        bool stopped = false;
        QObject::connect(&limit, &QTimer::timeout, [&] {
            stopped = true;
            window.close();
        });
        limit.start(static_cast<int>(o.exportLimitS * 1000));
        bench.Click("export", "PushButton12");  // Save Results As Excel File
        limit.stop();
        Print("export.stopped_at_limit", stopped ? QStringLiteral("yes") : QStringLiteral("no"));
        if (!shell.openedDocuments.isEmpty()) {
            PrintCount("export.file_bytes", QFileInfo(shell.openedDocuments.back()).size());
            QDir(QFileInfo(shell.openedDocuments.back()).absolutePath()).removeRecursively();
        }

        bench.Click("clear", "PushButton9");
        // The clipboard still holds the copy, as the real one would; without it:
        PrintCount("clear.clipboard_chars", clipboard.text.size());
        clipboard.text = QString();
        RunEvents(100);
        PrintMemory("clear_without_clipboard", ReadMemory());
    }

    for (const QString& s : dialogs.shown) Print("dialog", s);
    PrintCount("dialogs_unanswered", dialogs.unanswered);
    std::fflush(stdout);
    // The window's own teardown is not measured.
    std::_Exit(0);
}
