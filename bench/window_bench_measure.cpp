/*
 * Measures for the bench: key=value lines on standard output, resident and peak memory from
 * /proc/self/status, malloc's split of the heap from mallinfo2, CPU seconds from getrusage, and a
 * way to run the event loop for a while. WriteStallsTo sets a file-level sink that PrintWaits
 * later passes to StallSampler::Report. It must therefore be called before the first PrintWaits
 * for that call to get it.
 */
#include "window_bench_measure.h"

#include <QCoreApplication>
#include <QFile>

#include <malloc.h>
#include <sys/resource.h>

namespace plinthor::bench {
namespace {

// Null until WriteStallsTo is called; PrintWaits passes it on as it is.
std::FILE* stallFile = nullptr;

}  // namespace

void WriteStallsTo(std::FILE* file) { stallFile = file; }

void Print(const std::string& key, const QString& value) {
    std::printf("%s=%s\n", key.c_str(), value.toUtf8().constData());
    // Flushing after each line lets a reader on a pipe see each figure at once, even if the
    // process dies later.
    std::fflush(stdout);
}
// Six decimals, e.g. 1.5 prints as 1.500000.
void Print(const std::string& key, double value) { Print(key, QString::number(value, 'f', 6)); }
void PrintCount(const std::string& key, long long value) { Print(key, QString::number(value)); }

Memory ReadMemory() {
    Memory m;
    QFile f(QStringLiteral("/proc/self/status"));
    // When the status file cannot be read, both figures stay 0.
    if (!f.open(QIODevice::ReadOnly)) return m;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // "VmRSS:" and "VmHWM:" are both 6 bytes long. The rest, trimmed, starts with the number,
        // e.g. "VmRSS:\t  123456 kB" gives 123456.
        const auto value = [&line] { return line.mid(6).trimmed().split(' ').front().toLongLong(); };
        if (line.startsWith("VmRSS:")) m.rssKb = value();
        if (line.startsWith("VmHWM:")) m.hwmKb = value();
    }
    return m;
}

void ResetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    // A failure to open is ignored; the peak then keeps counting from before.
    if (f.open(QIODevice::WriteOnly)) f.write("5");
}

void PrintMemory(const std::string& prefix, const Memory& m) {
    PrintCount(prefix + ".rss_kb", m.rssKb);
    PrintCount(prefix + ".hwm_kb", m.hwmKb);
    // Where the resident memory sits: the heap in use and free, and the large
    // blocks malloc maps on their own.
    const struct mallinfo2 mi = mallinfo2();
    // mallinfo2 reports bytes, and the integer division drops any partial KiB.
    PrintCount(prefix + ".heap_used_kb", static_cast<long long>(mi.uordblks / 1024));
    PrintCount(prefix + ".heap_free_kb", static_cast<long long>(mi.fordblks / 1024));
    PrintCount(prefix + ".mmapped_kb", static_cast<long long>(mi.hblkhd / 1024));
}

double CpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    const auto s = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return s(u.ru_utime) + s(u.ru_stime);
}

void PrintWaits(const std::string& prefix, const LatenessProbe::Figures& f) {
    PrintCount(prefix + ".stall_samples", StallSampler::Report(stallFile, prefix));
    Print(prefix + ".long_waits", f.longWaits);
    Print(prefix + ".wait_max_ms", f.maxMs);
    Print(prefix + ".wait_p99_ms", f.p99Ms);
    PrintCount(prefix + ".waits_over_50ms", f.over50);
    PrintCount(prefix + ".waits_over_100ms", f.over100);
    PrintCount(prefix + ".ticks", f.ticks);
}

// `until` is tested before each round; an empty function means run until the deadline. Each
// processEvents waits at most 5 ms for events, so the deadline is checked at least that often,
// plus whatever time the handlers take. The `ms` value is truncated to whole microseconds.
void RunEvents(double ms, const std::function<bool()>& until) {
    const Clock::time_point end = Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * 1000));
    while (Clock::now() < end && !(until && until())) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

}  // namespace plinthor::bench
