// What window_bench measures: resident memory and CPU seconds, and how late
// the event loop comes back (LatenessProbe); its figures are printed as
// key=value lines on standard output.
#pragma once

#include <QString>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "stall_sampler.h"

namespace plinthor::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
inline double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

void Print(const std::string& key, const QString& value);
void Print(const std::string& key, double value);
void PrintCount(const std::string& key, long long value);

struct Memory {
    long long rssKb = 0;
    long long hwmKb = 0;
};
Memory ReadMemory();
// The peak (VmHWM) starts again from the present resident size, so each
// command's own peak can be told apart.
void ResetPeak();
void PrintMemory(const std::string& prefix, const Memory& m);
// CPU seconds of the whole process (RUSAGE_SELF), or of the calling (window)
// thread (RUSAGE_THREAD).
double CpuSeconds(int who);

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
        StallSampler::PhaseStarted();  // forgets what came before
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
        StallSampler::Ticked();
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

// Where the stall sampler's stacks go (none: nowhere).
void WriteStallsTo(std::FILE* file);
// The probe's figures, and the stacks sampled meanwhile.
void PrintWaits(const std::string& prefix, const LatenessProbe::Figures& f);

// Runs the event loop for `ms`, or until `until` holds.
void RunEvents(double ms, const std::function<bool()>& until = {});

}  // namespace plinthor::bench
