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
#include "platform/dialogs.h"
#include "platform/list_model.h"
#include "platform/settings_store.h"
#include "stall_sampler.h"
#include "support/fake_platform.h"

namespace {

using Clock = std::chrono::steady_clock;
using plinthor::app::MainWindow;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Print(const std::string& key, const QString& value) {
    std::printf("%s=%s\n", key.c_str(), value.toUtf8().constData());
    std::fflush(stdout);
}
void Print(const std::string& key, double value) { Print(key, QString::number(value, 'f', 6)); }
void PrintCount(const std::string& key, long long value) { Print(key, QString::number(value)); }

// --------------------------------------------------------------- memory

struct Memory {
    long long rssKb = 0;
    long long hwmKb = 0;
};

Memory ReadMemory() {
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const auto value = [&line] { return line.mid(6).trimmed().split(' ').front().toLongLong(); };
        if (line.startsWith("VmRSS:")) m.rssKb = value();
        if (line.startsWith("VmHWM:")) m.hwmKb = value();
    }
    return m;
}

// The peak (VmHWM) starts again from the present resident size, so each
// command's own peak can be told apart.
void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void PrintMemory(const std::string& prefix, const Memory& m) {
    PrintCount(prefix + ".rss_kb", m.rssKb);
    PrintCount(prefix + ".hwm_kb", m.hwmKb);
    // Where the resident memory sits: the heap in use and free, and the large
    // blocks malloc maps on their own.
    const struct mallinfo2 mi = mallinfo2();
    PrintCount(prefix + ".heap_used_kb", static_cast<long long>(mi.uordblks / 1024));
    PrintCount(prefix + ".heap_free_kb", static_cast<long long>(mi.fordblks / 1024));
    PrintCount(prefix + ".mmapped_kb", static_cast<long long>(mi.hblkhd / 1024));
}

// CPU seconds of the whole process, and of the calling (window) thread.
double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

// --------------------------------------------------------------- probe

// Ticks every 5 ms on the window thread; a tick that comes late tells how
// long the event loop was kept from running.
class LatenessProbe {
public:
    static constexpr double kPeriodMs = 5;

    // The results list's length, noted with each wait over 50 ms.
    std::function<long long()> rows;

    LatenessProbe() {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(static_cast<int>(kPeriodMs));
        QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
        timer_.start();
        Reset();
    }
    void Reset() {
        plinthor::bench::StallSampler::PhaseStarted();  // forgets what came before
        last_ = start_ = Clock::now();
        waits_.clear();
        long_.clear();
    }
    void Tick() {
        const Clock::time_point now = Clock::now();
        const double wait = std::max(0.0, Millis(now - last_) - kPeriodMs);
        waits_.push_back(wait);
        if (wait > 50) long_.push_back({Millis(last_ - start_), wait, rows ? rows() : -1});
        last_ = now;
        plinthor::bench::StallSampler::Ticked();
    }
    // The waits since Reset(), the one still open counted as if it ended now.
    struct Figures {
        double maxMs = 0, p99Ms = 0;
        long long ticks = 0, over50 = 0, over100 = 0;
        QString longWaits;  // "at +T ms: W ms" for each wait over 50 ms, T from Reset()
    };
    Figures Take() {
        Tick();
        Figures f;
        std::vector<double> w = waits_;
        std::sort(w.begin(), w.end());
        f.ticks = static_cast<long long>(w.size());
        if (!w.empty()) {
            f.maxMs = w.back();
            f.p99Ms = w[std::min(w.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(w.size())))];
        }
        for (double x : w) {
            f.over50 += x > 50;
            f.over100 += x > 100;
        }
        for (const LongWait& l : long_)
            f.longWaits += QStringLiteral("%1at +%2 ms: %3 ms (then %4 rows)")
                               .arg(f.longWaits.isEmpty() ? QString() : QStringLiteral("; "))
                               .arg(l.at, 0, 'f', 0)
                               .arg(l.wait, 0, 'f', 1)
                               .arg(l.rows);
        return f;
    }

private:
    QTimer timer_;
    struct LongWait {
        double at, wait;
        long long rows;
    };
    Clock::time_point last_, start_;
    std::vector<double> waits_;
    std::vector<LongWait> long_;
};

std::FILE* stallFile = nullptr;

void PrintWaits(const std::string& prefix, const LatenessProbe::Figures& f) {
    PrintCount(prefix + ".stall_samples", plinthor::bench::StallSampler::Report(stallFile, prefix));
    Print(prefix + ".long_waits", f.longWaits);
    Print(prefix + ".wait_max_ms", f.maxMs);
    Print(prefix + ".wait_p99_ms", f.p99Ms);
    PrintCount(prefix + ".waits_over_50ms", f.over50);
    PrintCount(prefix + ".waits_over_100ms", f.over100);
    PrintCount(prefix + ".ticks", f.ticks);
}

// Runs the event loop for `ms`, or until `until` holds.
void RunEvents(double ms, const std::function<bool()>& until = {}) {
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
    while (Clock::now() < end && !(until && until())) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// --------------------------------------------------------------- dialogs

// Scripted answers; every box is recorded and printed at the end, so the
// figures can be checked against what the commands told the user.
class BenchDialogs : public plinthor::platform::Dialogs {
public:
    std::deque<QString> inputs;
    std::deque<QString> saves;
    QStringList shown;
    int unanswered = 0;

    void ShowMessage(const QString& text, const QString&, plinthor::platform::MessageIcon) override {
        shown << QStringLiteral("message: ") + text.left(80);
    }
    bool ShowMessageWithCheckBox(const QString& text, const QString&, plinthor::platform::MessageIcon,
                                 const QString&) override {
        shown << QStringLiteral("message: ") + text.left(80);
        return false;
    }
    void ShowMessageWithCopy(const QString& text, const QString&, plinthor::platform::MessageIcon,
                             const QString&) override {
        shown << QStringLiteral("message: ") + text.left(80);
    }
    bool AskYesNo(const QString& text, const QString&, plinthor::platform::MessageIcon) override {
        shown << QStringLiteral("question (yes): ") + text.left(80);
        return true;
    }
    QString InputBox(const QString& prompt, const QString&) override { return Take(inputs, prompt); }
    QStringList OpenFiles(const plinthor::platform::OpenFileRequest& request) override {
        Take(saves, request.title);
        return {};
    }
    QString SaveFile(const plinthor::platform::SaveFileRequest& request) override { return Take(saves, request.title); }
    QString PickFolder(const QString& instruction, const QString&) override {
        std::deque<QString> none;
        return Take(none, instruction);
    }
    // The secondary windows' boxes are scripted and recorded with these.
    std::unique_ptr<plinthor::platform::Dialogs> Over(QWidget*) override;

private:
    QString Take(std::deque<QString>& answers, const QString& asked) {
        shown << QStringLiteral("asked: ") + asked.left(80);
        if (answers.empty()) {
            ++unanswered;
            return {};
        }
        QString a = answers.front();
        answers.pop_front();
        return a;
    }
};

class BenchDialogsOver final : public plinthor::platform::Dialogs {
public:
    explicit BenchDialogsOver(BenchDialogs& all) : all_(all) {}
    void ShowMessage(const QString& t, const QString& ti, plinthor::platform::MessageIcon i) override {
        all_.ShowMessage(t, ti, i);
    }
    bool ShowMessageWithCheckBox(const QString& t, const QString& ti, plinthor::platform::MessageIcon i,
                                 const QString& c) override {
        return all_.ShowMessageWithCheckBox(t, ti, i, c);
    }
    void ShowMessageWithCopy(const QString& t, const QString& ti, plinthor::platform::MessageIcon i,
                             const QString& c) override {
        all_.ShowMessageWithCopy(t, ti, i, c);
    }
    bool AskYesNo(const QString& t, const QString& ti, plinthor::platform::MessageIcon i) override {
        return all_.AskYesNo(t, ti, i);
    }
    QString InputBox(const QString& p, const QString& ti) override { return all_.InputBox(p, ti); }
    QStringList OpenFiles(const plinthor::platform::OpenFileRequest& r) override { return all_.OpenFiles(r); }
    QString SaveFile(const plinthor::platform::SaveFileRequest& r) override { return all_.SaveFile(r); }
    QString PickFolder(const QString& in, const QString& start) override { return all_.PickFolder(in, start); }
    std::unique_ptr<plinthor::platform::Dialogs> Over(QWidget* w) override { return all_.Over(w); }

private:
    BenchDialogs& all_;
};

std::unique_ptr<plinthor::platform::Dialogs> BenchDialogs::Over(QWidget*) {
    return std::make_unique<BenchDialogsOver>(*this);
}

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
    plinthor::platform::SettingsStore settings(scratch + QStringLiteral("/settings.ini"));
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

    if (!o.stalls.isEmpty()) stallFile = std::fopen(QFile::encodeName(o.stalls).constData(), "w");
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
        plinthor::platform::ListModel& results = window.ResultList();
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
