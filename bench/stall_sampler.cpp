/*
 * Samples the window thread's stacks while it stalls and reports where the time went. Start
 * installs a SIGPROF handler and a detached watchdog thread. Once Ticked has not been called for
 * afterMs, the watchdog signals the window thread every everyMs, and each signal stores one
 * backtrace in a fixed array, stamped with the last tick before the stall. PhaseStarted sets the
 * time origin and empties the array. Report resolves the frames, through dladdr for libraries and
 * addr2line for this program, prints a profile of key frames, a summary per stall and every stack,
 * then empties the array again.
 */
#include "stall_sampler.h"

#include <QProcess>
#include <QStringList>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace plinthor::bench {
namespace {

// Once a phase holds this many samples, the handler drops further ones, since it cannot allocate.
constexpr int kMaxSamples = 8192;
constexpr int kMaxFrames = 64;

// One backtrace taken in the handler, with the time it was taken and its stall's start; all
// samples of one stall share stallStartNs.
struct Sample {
    long long atNs;
    long long stallStartNs;
    int depth;
    void* frames[kMaxFrames];
};

// Written by the signal handler on the window thread, read by Report() on the
// same thread once the stall is over.
std::array<Sample, kMaxSamples> samples;
// The handler uses a plain load and store rather than an increment, relying on signals reaching
// the one window thread. The release store publishes the filled sample to Report's acquire load.
std::atomic<int> sampleCount{0};
// The window thread's last sign of life, which the watchdog thread reads.
std::atomic<long long> lastTickNs{0};
// Set by the watchdog just before each signal, so the handler can stamp the sample with its
// stall's start.
std::atomic<long long> pendingStallNs{0};
// Origin for the offsets Report prints; only the window thread touches it.
long long phaseStartNs = 0;
pthread_t windowThread;

long long NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Saves and restores errno, so code interrupted mid-call does not see a value left by the clock
// read or the unwinder.
void OnSignal(int) {
    const int saved = errno;
    const int i = sampleCount.load(std::memory_order_relaxed);
    if (i < kMaxSamples) {
        Sample& s = samples[static_cast<std::size_t>(i)];
        s.atNs = NowNs();
        s.stallStartNs = pendingStallNs.load(std::memory_order_relaxed);
        s.depth = backtrace(s.frames, kMaxFrames);
        sampleCount.store(i + 1, std::memory_order_release);
    }
    errno = saved;
}

// __cxa_demangle returns a malloc'd string or null; C symbols and other names it rejects come back
// unchanged.
std::string Demangled(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    std::free(d);
    return out;
}

// Names over 150 characters, such as long template instantiations, are cut to 150 plus an
// ellipsis.
std::string Shorter(std::string name) {
    constexpr std::size_t kLongest = 150;
    if (name.size() > kLongest) name = name.substr(0, kLongest) + "...";
    return name;
}

// Names of the frames sampled, by address.
std::map<void*, std::string> NameFrames(const std::vector<void*>& addresses) {
    std::map<void*, std::string> names;
    // dladdr on a function of this file finds the object holding this code, with its path and load
    // base. Frames inside that object go to addr2line, because dladdr sees only dynamic symbols.
    Dl_info self{};
    dladdr(reinterpret_cast<void*>(&NowNs), &self);
    std::vector<void*> own;
    for (void* a : addresses) {
        Dl_info info{};
        // A return address points after its call: look up the call itself.
        void* at = static_cast<char*>(a) - 1;
        if (!dladdr(at, &info)) {
            // Addresses that no loaded object covers still get an entry, so Report's names.at
            // always finds one.
            names.emplace(a, std::string(1, '?'));
            continue;
        }
        if (info.dli_fname && self.dli_fname && std::strcmp(info.dli_fname, self.dli_fname) == 0) {
            own.push_back(a);
            continue;
        }
        // Library frames read as symbol [file], keeping only the file name after the last slash,
        // or just [file] when no symbol is found.
        const char* lib = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
        const std::string where = lib ? lib + 1 : "?";
        names[a] = info.dli_sname ? Shorter(Demangled(info.dli_sname)) + " [" + where + "]" : "[" + where + "]";
    }
    if (!own.empty()) {
        QStringList args{QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"),
                         QString::fromLocal8Bit(self.dli_fname)};
        for (void* a : own)
            args << QStringLiteral("0x") +
                        QString::number(static_cast<qulonglong>(static_cast<char*>(a) - 1 -
                                                                 static_cast<char*>(self.dli_fbase)),
                                        16);
        QProcess addr2line;
        addr2line.start(QStringLiteral("addr2line"), args);
        // Waits up to a minute; if addr2line is missing or its output runs short, the remaining
        // frames are named ?.
        addr2line.waitForFinished(60000);
        const QStringList lines = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split(u'\n');
        for (std::size_t i = 0; i < own.size(); ++i) {
            const qsizetype line = static_cast<qsizetype>(2 * i);
            names[own[i]] = line < lines.size() ? Shorter(lines[line].toStdString()) : "?";
        }
    }
    return names;
}

}  // namespace

// The first tick is stamped before the watchdog starts, so its first check does not take the
// initial zero for a stall. SA_RESTART lets system calls the signal interrupts resume instead of
// failing with EINTR.
void StallSampler::Start(int afterMs, int everyMs) {
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder now, not inside the handler
    windowThread = pthread_self();
    struct sigaction action {};
    action.sa_handler = OnSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPROF, &action, nullptr);
    Ticked();
    // The watchdog is detached and never stops. While the window thread stays silent, it signals
    // every everyMs: with afterMs 200 and everyMs 10, a 500 ms stall gets about 30 samples, all
    // carrying the same last tick.
    std::thread([afterMs, everyMs] {
        const long long after = afterMs * 1000000LL;
        for (;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
            const long long last = lastTickNs.load(std::memory_order_relaxed);
            if (NowNs() - last < after) continue;
            pendingStallNs.store(last, std::memory_order_relaxed);
            pthread_kill(windowThread, SIGPROF);
        }
    }).detach();
}

// Sets the origin for the printed offsets and drops any samples left from before the phase.
void StallSampler::PhaseStarted() {
    phaseStartNs = NowNs();
    sampleCount.store(0, std::memory_order_release);
}

void StallSampler::Ticked() { lastTickNs.store(NowNs(), std::memory_order_relaxed); }

// Gathers every frame of every sample, sorted and without duplicates, so each address is resolved
// once and NameFrames has an entry for every frame printed below.
int StallSampler::Report(std::FILE* out, const std::string& phase) {
    const int n = std::min(sampleCount.load(std::memory_order_acquire), kMaxSamples);
    std::vector<void*> addresses;
    for (int i = 0; i < n; ++i)
        for (int f = 0; f < samples[static_cast<std::size_t>(i)].depth; ++f)
            addresses.push_back(samples[static_cast<std::size_t>(i)].frames[f]);
    std::sort(addresses.begin(), addresses.end());
    addresses.erase(std::unique(addresses.begin(), addresses.end()), addresses.end());
    const std::map<void*, std::string> names = NameFrames(addresses);

    if (out) {
        std::fprintf(out, "=== %s: %d samples\n", phase.c_str(), n);
        // A flat profile first: the key frame of each sample (see the header),
        // then each stall with its own.
        const auto keyOf = [&names](const Sample& s) -> std::string {
            // Skips the handler and signal return, then takes the first frame from plinthor, from
            // Qt's item views and models, or from a paintEvent, cut before its argument list. If
            // no frame matches, the first frame past the signal stands for the sample.
            for (int f = 2; f < s.depth; ++f) {
                const std::string& name = names.at(s.frames[f]);
                if (name.rfind("plinthor::", 0) == 0 || name.find("QHeaderView::") != std::string::npos ||
                    name.find("QTableView::") != std::string::npos ||
                    name.find("QAbstractItemView::") != std::string::npos ||
                    name.find("QAbstractItemModel::") != std::string::npos ||
                    name.find("::paintEvent(") != std::string::npos)
                    return name.substr(0, name.find('('));
            }
            return s.depth > 2 ? names.at(s.frames[2]) : std::string("?");
        };
        // Orders by count, highest first, with ties broken by name in reverse: {a: 3, b: 1} prints
        // as 3x a, 1x b.
        const auto counted = [](const std::map<std::string, int>& counts) {
            std::vector<std::pair<int, std::string>> sorted;
            for (const auto& [name, count] : counts) sorted.emplace_back(count, name);
            std::sort(sorted.rbegin(), sorted.rend());
            std::string line;
            for (const auto& [count, name] : sorted)
                line += (line.empty() ? "" : ", ") + std::to_string(count) + "x " + name;
            return line;
        };
        std::map<std::string, int> all;
        for (int i = 0; i < n; ++i) ++all[keyOf(samples[static_cast<std::size_t>(i)])];
        std::fprintf(out, "key frames: %s\n", counted(all).c_str());
        // A new stall always brings a new last tick, so each run of samples with equal
        // stallStartNs is one stall. A stall that began 1.2 s into the phase and was last sampled
        // 350 ms into it prints +1200 ms and 350 ms.
        for (int i = 0; i < n;) {
            const long long stallStart = samples[static_cast<std::size_t>(i)].stallStartNs;
            std::map<std::string, int> keys;
            int j = i;
            for (; j < n && samples[static_cast<std::size_t>(j)].stallStartNs == stallStart; ++j)
                ++keys[keyOf(samples[static_cast<std::size_t>(j)])];
            const Sample& lastOfStall = samples[static_cast<std::size_t>(j - 1)];
            std::fprintf(out, "  stall at +%.0f ms, sampled to %.0f ms into it: %s\n",
                         static_cast<double>(stallStart - phaseStartNs) / 1e6,
                         static_cast<double>(lastOfStall.atNs - stallStart) / 1e6, counted(keys).c_str());
            i = j;
        }
        // Starts at -1 so the first sample always opens a stall header.
        long long stall = -1;
        for (int i = 0; i < n; ++i) {
            const Sample& s = samples[static_cast<std::size_t>(i)];
            if (s.stallStartNs != stall) {
                stall = s.stallStartNs;
                std::fprintf(out, "--- stall at +%.0f ms\n", static_cast<double>(stall - phaseStartNs) / 1e6);
            }
            std::fprintf(out, "sample %.0f ms into the stall:\n", static_cast<double>(s.atNs - s.stallStartNs) / 1e6);
            // The first two frames are the handler and the signal return; the
            // stack ends, for us, where the click or the harness's loop began.
            for (int f = 2; f < s.depth; ++f) {
                const std::string& name = names.at(s.frames[f]);
                std::fprintf(out, "    %s\n", name.c_str());
                // The matching frame is printed first, and the stack is cut below it.
                if (name.find("QAbstractButton::click()") != std::string::npos ||
                    name.find("RunEvents(") != std::string::npos || name.find("Bench::Command") != std::string::npos)
                    break;
            }
        }
        std::fflush(out);
    }
    // Clearing here lets the next phase start empty even without PhaseStarted; the returned count
    // is the number of samples printed.
    sampleCount.store(0, std::memory_order_release);
    return n;
}

}  // namespace plinthor::bench
