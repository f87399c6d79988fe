// plinthor_rtf_bench: how fast RtfConverter turns RTF bytes into text, on the
// shared corpus and on one generated 50 MB document, next to a pass that only
// drops '{', '}' and '\' (the least work any converter does per byte) and next
// to `tr` doing the same. Everything is read into memory before timing, so the
// disk is not measured, except by the RtfFileConverter runs over the corpus
// files (from the page cache), which compare its three forms: the whole text
// as a QString, as a view of its own buffer, and in pieces to a sink. After
// Google Benchmark's table it prints a summary: per-file speeds (as timed
// inside the corpus run, and once more with each file converted repeatedly on
// its own), the converter / byte pass ratio and the peak memory of one big
// conversion, whole and through a sink that writes UTF-8; bench/RESULTS-*.md
// keep the figures.
//
// Environment: PLINTHOR_BENCH_BIG_MB sets the generated document's size
// (default 50), e.g. a smaller one under a profiler.
#include <benchmark/benchmark.h>

#include <QString>
#include <QStringConverter>
#include <QTemporaryDir>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/rtf/rtf_converter.h"
#include "extract/rtf_to_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using plinthor::rtf::ConvertStatus;
using plinthor::rtf::RtfConverter;

// Decimal megabytes, as file managers and the comparison script count them.
constexpr double kMB = 1e6;
constexpr double kDefaultBigDocMB = 50;
constexpr double kGoalFileMBps = 50;
constexpr double kGoalBytePassRatio = 0.5;
// Below this a file's time is mostly the converter's fixed cost per document.
constexpr std::size_t kSmallFile = 4 * 1024;
constexpr std::size_t kLargeFile = 64 * 1024;
constexpr int kCorpusRepetitions = 3;
constexpr int kBigDocRepetitions = 5;
constexpr int kTrRuns = 5;
constexpr int kWarmRounds = 5;
constexpr double kWarmBatchSeconds = 500e-6;
constexpr int kSlowestShown = 5;

struct CorpusFile {
    std::string name;
    QString path;
    std::string bytes;
    bool hasText = false;
    // Seconds of each conversion in the corpus benchmark, between its
    // neighbours in the folder; the median is the file's figure, so one
    // interrupt does not mark a small file slow.
    std::vector<double> seconds;
    // Seconds per conversion when the file is converted again and again on
    // its own: the converter's speed without the caches its neighbours
    // emptied and without the clock reads, which cost as much as a tiny file.
    double warmSeconds = 0;
};

struct BigDoc {
    std::string path;
    std::string bytes;
    qsizetype textUnits = 0;
    ConvertStatus status = ConvertStatus::Ok;
    long peakRssBeforeKiB = 0;
    long peakRssSinkKiB = 0;  // after converting it through Utf8FileSink
    long peakRssAfterKiB = 0;
    std::optional<double> trBestSeconds;
};

std::optional<std::string> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

std::string ShellQuote(const std::string& s) {
    std::string quoted = "'";
    for (const char c : s) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

double BigDocMB() {
    const char* env = std::getenv("PLINTHOR_BENCH_BIG_MB");
    if (!env || !*env) return kDefaultBigDocMB;
    const double mb = std::atof(env);
    return mb > 0 ? mb : kDefaultBigDocMB;
}

std::vector<CorpusFile> LoadCorpus(const fs::path& dir) {
    std::vector<CorpusFile> files;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".rtf") continue;
        std::optional<std::string> bytes = ReadFile(entry.path());
        if (!bytes) {
            std::fprintf(stderr, "cannot read %s\n", entry.path().c_str());
            continue;
        }
        files.push_back({entry.path().filename().string(), QString::fromStdString(entry.path().string()),
                         std::move(*bytes), false, {}});
    }
    if (ec) std::fprintf(stderr, "cannot list %s: %s\n", dir.c_str(), ec.message().c_str());
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    RtfConverter converter;
    for (CorpusFile& f : files) f.hasText = converter.Convert(f.bytes).HasText();
    return files;
}

// Counts what it receives: the converter's own speed in pieces.
class CountingSink : public plinthor::rtf::TextSink {
public:
    void Append(std::u16string_view piece) override { units += piece.size(); }
    std::size_t units = 0;
};

// Encodes the pieces as UTF-8 into one reused buffer and writes them to a
// file, as a --to-text run would.
class Utf8FileSink : public plinthor::rtf::TextSink {
public:
    explicit Utf8FileSink(const char* path) : file_(std::fopen(path, "wb")) {}
    ~Utf8FileSink() override {
        if (file_) std::fclose(file_);
    }
    Utf8FileSink(const Utf8FileSink&) = delete;
    Utf8FileSink& operator=(const Utf8FileSink&) = delete;

    void Append(std::u16string_view piece) override {
        const QStringView view(piece);
        buffer_.resize(static_cast<std::size_t>(encoder_.requiredSpace(view.size())));
        char* end = encoder_.appendToBuffer(buffer_.data(), view);
        const auto n = static_cast<std::size_t>(end - buffer_.data());
        if (file_ && std::fwrite(buffer_.data(), 1, n, file_) != n) failed = true;
        bytes += n;
    }
    bool Ok() const { return file_ && !failed; }
    std::size_t bytes = 0;
    bool failed = false;

private:
    std::FILE* file_;
    QStringEncoder encoder_{QStringEncoder::Utf8};
    std::vector<char> buffer_;
};

// Writes the document with the shared generator, reads it back, then converts
// it through a sink that writes UTF-8 to /dev/null and once whole, taking the
// peak RSS after each: at this point the process holds only the libraries and
// the input, so the figures are those of one big conversion and not of the
// corpus or the byte pass's output buffer.
std::optional<BigDoc> PrepareBigDoc(const QTemporaryDir& tmp, double mb) {
    BigDoc doc;
    doc.path = (tmp.path() + QStringLiteral("/big.rtf")).toStdString();
    char size[32];
    std::snprintf(size, sizeof size, "%g", mb);
    const std::string command =
        "python3 " + ShellQuote(PLINTHOR_BENCH_GEN_BIG_RTF) + " " + ShellQuote(doc.path) + " " + size;
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "cannot generate the big document: %s failed\n", command.c_str());
        return std::nullopt;
    }
    std::optional<std::string> bytes = ReadFile(doc.path);
    if (!bytes) {
        std::fprintf(stderr, "cannot read %s\n", doc.path.c_str());
        return std::nullopt;
    }
    doc.bytes = std::move(*bytes);

    doc.peakRssBeforeKiB = PeakRssKiB();
    {
        RtfConverter converter;
        Utf8FileSink sink("/dev/null");
        converter.Convert(doc.bytes, sink);
        if (!sink.Ok()) std::fprintf(stderr, "cannot write /dev/null\n");
        doc.peakRssSinkKiB = PeakRssKiB();
    }
    {
        RtfConverter converter;
        const plinthor::rtf::ConvertResult result = converter.Convert(doc.bytes);
        doc.status = result.status;
        doc.textUnits = static_cast<qsizetype>(result.text.size());
        doc.peakRssAfterKiB = PeakRssKiB();
    }
    return doc;
}

// The command a user would run for the same byte pass; its wall time includes
// starting the process, which is small next to 50 MB.
std::optional<double> TimeTr(const std::string& path) {
    const std::string command = "LC_ALL=C tr -d '{}\\\\' < " + ShellQuote(path) + " > /dev/null";
    std::optional<double> best;
    for (int i = 0; i < kTrRuns; ++i) {
        const Clock::time_point start = Clock::now();
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "%s failed\n", command.c_str());
            return std::nullopt;
        }
        const double seconds = SecondsSince(start);
        if (!best || seconds < *best) best = seconds;
    }
    return best;
}

// Without data-dependent branches, so its speed does not hang on how many
// braces a document holds: it is the reference, not a contestant.
std::size_t DropRtfSyntaxBytes(std::string_view in, char* out) {
    std::size_t n = 0;
    for (const char c : in) {
        out[n] = c;
        n += static_cast<std::size_t>((c != '{') & (c != '}') & (c != '\\'));
    }
    return n;
}

// Keeps the bytes/s of every repetition while the console shows the runs, so
// the summary can set the converter against the byte pass.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    using benchmark::ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("bytes_per_second");
            if (it != run.counters.end()) bytesPerSecond_[run.run_name.function_name].push_back(it->second.value);
        }
        benchmark::ConsoleReporter::ReportRuns(runs);
    }

    // Other programs on the machine only ever slow a repetition down, so the
    // best one is the closest to the converter's own speed; the median shows
    // how much the machine disturbed the run.
    std::optional<double> BestBytesPerSecond(const std::string& name) const {
        const auto it = bytesPerSecond_.find(name);
        if (it == bytesPerSecond_.end()) return std::nullopt;
        return *std::max_element(it->second.begin(), it->second.end());
    }
    std::optional<double> MedianBytesPerSecond(const std::string& name) const {
        const auto it = bytesPerSecond_.find(name);
        if (it == bytesPerSecond_.end()) return std::nullopt;
        return Median(it->second);
    }
    std::size_t Repetitions(const std::string& name) const {
        const auto it = bytesPerSecond_.find(name);
        return it == bytesPerSecond_.end() ? 0 : it->second.size();
    }

private:
    std::map<std::string, std::vector<double>> bytesPerSecond_;
};

const char kCorpusBench[] = "Corpus/converter";
const char kCorpusSinkBench[] = "Corpus/converter_to_sink";
const char kFileQStringBench[] = "CorpusFiles/qstring";
const char kFileViewBench[] = "CorpusFiles/view";
const char kFileSinkBench[] = "CorpusFiles/sink";
const char kBigConverterBench[] = "BigDoc/converter";
const char kBigSinkBench[] = "BigDoc/converter_to_sink";
const char kBigUtf8Bench[] = "BigDoc/converter_to_utf8";
const char kBigBytePassBench[] = "BigDoc/byte_pass";

void RegisterCorpus(std::vector<CorpusFile>& corpus) {
    std::int64_t totalBytes = 0;
    for (const CorpusFile& f : corpus) totalBytes += static_cast<std::int64_t>(f.bytes.size());
    benchmark::RegisterBenchmark(kCorpusBench, [&corpus, totalBytes](benchmark::State& state) {
        RtfConverter converter;
        for ([[maybe_unused]] auto _ : state) {
            for (CorpusFile& f : corpus) {
                const Clock::time_point start = Clock::now();
                {
                    plinthor::rtf::ConvertResult result = converter.Convert(f.bytes);
                    benchmark::DoNotOptimize(result);
                }
                f.seconds.push_back(SecondsSince(start));
            }
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * totalBytes);
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(corpus.size()));
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.4)->Repetitions(kCorpusRepetitions);

    benchmark::RegisterBenchmark(kCorpusSinkBench, [&corpus, totalBytes](benchmark::State& state) {
        RtfConverter converter;
        CountingSink sink;
        for ([[maybe_unused]] auto _ : state)
            for (const CorpusFile& f : corpus) benchmark::DoNotOptimize(converter.Convert(f.bytes, sink));
        benchmark::DoNotOptimize(sink.units);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * totalBytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.4)->Repetitions(kCorpusRepetitions);

    // The files as a run reads them; those that are not RTF throw, as in a run.
    enum class Form { QString, View, Sink };
    const auto registerFiles = [&corpus, totalBytes](const char* name, Form form) {
        benchmark::RegisterBenchmark(name, [&corpus, totalBytes, form](benchmark::State& state) {
            plinthor::RtfFileConverter converter;
            CountingSink sink;
            std::size_t units = 0;
            for ([[maybe_unused]] auto _ : state) {
                for (const CorpusFile& f : corpus) {
                    try {
                        switch (form) {
                        case Form::QString: units += static_cast<std::size_t>(converter.Convert(f.path).size()); break;
                        case Form::View: units += converter.ConvertToView(f.path).size(); break;
                        case Form::Sink: converter.Convert(f.path, sink); break;
                        }
                    } catch (const plinthor::ConversionError&) {
                    }
                }
            }
            benchmark::DoNotOptimize(units + sink.units);
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * totalBytes);
            state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) *
                                    static_cast<std::int64_t>(corpus.size()));
        })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.4)->Repetitions(kCorpusRepetitions);
    };
    registerFiles(kFileQStringBench, Form::QString);
    registerFiles(kFileViewBench, Form::View);
    registerFiles(kFileSinkBench, Form::Sink);
}

void RegisterBigDoc(const BigDoc& doc) {
    const auto bytes = static_cast<std::int64_t>(doc.bytes.size());
    benchmark::RegisterBenchmark(kBigConverterBench, [&doc, bytes](benchmark::State& state) {
        RtfConverter converter;
        for ([[maybe_unused]] auto _ : state) {
            plinthor::rtf::ConvertResult result = converter.Convert(doc.bytes);
            benchmark::DoNotOptimize(result);
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(kBigDocRepetitions);

    benchmark::RegisterBenchmark(kBigSinkBench, [&doc, bytes](benchmark::State& state) {
        RtfConverter converter;
        CountingSink sink;
        for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(converter.Convert(doc.bytes, sink));
        benchmark::DoNotOptimize(sink.units);
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(kBigDocRepetitions);

    benchmark::RegisterBenchmark(kBigUtf8Bench, [&doc, bytes](benchmark::State& state) {
        RtfConverter converter;
        Utf8FileSink sink("/dev/null");
        for ([[maybe_unused]] auto _ : state) benchmark::DoNotOptimize(converter.Convert(doc.bytes, sink));
        if (!sink.Ok()) state.SkipWithError("cannot write /dev/null");
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(kBigDocRepetitions);

    benchmark::RegisterBenchmark(kBigBytePassBench, [&doc, bytes](benchmark::State& state) {
        const std::unique_ptr<char[]> out(new char[doc.bytes.size()]);
        for ([[maybe_unused]] auto _ : state) {
            std::size_t kept = DropRtfSyntaxBytes(doc.bytes, out.get());
            benchmark::DoNotOptimize(kept);
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * bytes);
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(kBigDocRepetitions);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// "label: N MB/s (best of R; median M)" for a benchmark that ran.
void PrintSpeed(const SummaryReporter& reporter, const char* label, const char* bench) {
    const std::optional<double> best = reporter.BestBytesPerSecond(bench);
    if (!best) return;
    std::printf("  %-27s%8.1f MB/s (best of %zu repetitions; median %.1f)\n", label, *best / kMB,
                reporter.Repetitions(bench), *reporter.MedianBytesPerSecond(bench) / kMB);
}

void MeasureWarm(std::vector<CorpusFile>& corpus) {
    RtfConverter converter;
    const auto convert = [&converter](const std::string& bytes) {
        plinthor::rtf::ConvertResult result = converter.Convert(bytes);
        benchmark::DoNotOptimize(result);
    };
    const auto batch = [&convert](const std::string& bytes, long reps) {
        const Clock::time_point start = Clock::now();
        for (long i = 0; i < reps; ++i) convert(bytes);
        return SecondsSince(start);
    };
    // The first conversion is cold and would make the batches too short.
    std::vector<long> reps(corpus.size(), 1);
    for (std::size_t i = 0; i < corpus.size(); ++i)
        while (batch(corpus[i].bytes, reps[i]) < kWarmBatchSeconds) reps[i] *= 2;
    // Rounds over the whole corpus rather than batches back to back: another
    // program that wakes up for a few milliseconds then spoils one batch of
    // several files, not the median of one.
    std::vector<std::vector<double>> perConversion(corpus.size());
    for (int round = 0; round < kWarmRounds; ++round)
        for (std::size_t i = 0; i < corpus.size(); ++i)
            perConversion[i].push_back(batch(corpus[i].bytes, reps[i]) / static_cast<double>(reps[i]));
    for (std::size_t i = 0; i < corpus.size(); ++i) corpus[i].warmSeconds = Median(perConversion[i]);
}

struct FileSpeed {
    const CorpusFile* file;
    double mbps;
};

std::vector<FileSpeed> SlowestFirst(const std::vector<CorpusFile>& corpus, double (*seconds)(const CorpusFile&)) {
    std::vector<FileSpeed> speeds;
    for (const CorpusFile& f : corpus) {
        if (f.bytes.empty()) continue;  // a rate needs bytes
        speeds.push_back({&f, static_cast<double>(f.bytes.size()) / seconds(f) / kMB});
    }
    std::sort(speeds.begin(), speeds.end(), [](const FileSpeed& a, const FileSpeed& b) { return a.mbps < b.mbps; });
    return speeds;
}

void PrintSlowest(const char* label, const std::vector<FileSpeed>& speeds, std::size_t minSize) {
    std::vector<FileSpeed> chosen;
    for (const FileSpeed& s : speeds)
        if (s.file->bytes.size() >= minSize) chosen.push_back(s);
    if (chosen.empty()) return;
    std::size_t below = 0;
    for (const FileSpeed& s : chosen) below += s.mbps < kGoalFileMBps;
    const FileSpeed& slowest = chosen.front();
    std::printf("%s: %s %.1f MB/s (%zu bytes); %zu of %zu files below %.0f MB/s\n", label,
                slowest.file->name.c_str(), slowest.mbps, slowest.file->bytes.size(), below, chosen.size(),
                kGoalFileMBps);
    for (std::size_t i = 1; i < chosen.size() && i < kSlowestShown; ++i)
        std::printf("    next: %s %.1f MB/s (%zu bytes)\n", chosen[i].file->name.c_str(), chosen[i].mbps,
                    chosen[i].file->bytes.size());
}

void PrintCorpusSummary(const std::vector<CorpusFile>& corpus, const SummaryReporter& reporter) {
    std::size_t total = 0;
    std::size_t withText = 0;
    for (const CorpusFile& f : corpus) {
        total += f.bytes.size();
        withText += f.hasText;
    }
    std::printf("corpus: %zu files, %.2f MB; %zu give text, %zu are empty or not RTF (timed all the same)\n",
                corpus.size(), static_cast<double>(total) / kMB, withText, corpus.size() - withText);
    if (const std::optional<double> best = reporter.BestBytesPerSecond(kCorpusBench))
        std::printf("corpus throughput: %.1f MB/s (best of %zu repetitions; median %.1f MB/s)\n", *best / kMB,
                    reporter.Repetitions(kCorpusBench), *reporter.MedianBytesPerSecond(kCorpusBench) / kMB);
    PrintSpeed(reporter, "in pieces to a sink:", kCorpusSinkBench);
    std::printf("corpus files through RtfFileConverter (read from the page cache):\n");
    PrintSpeed(reporter, "whole text as a QString:", kFileQStringBench);
    PrintSpeed(reporter, "whole text as a view:", kFileViewBench);
    PrintSpeed(reporter, "in pieces to a sink:", kFileSinkBench);

    if (corpus.front().seconds.empty()) return;  // the corpus benchmark was filtered out

    std::printf("per-file speed in the corpus run (median of %zu conversions, each timed between its neighbours;"
                " empty files left out):\n",
                corpus.front().seconds.size());
    const std::vector<FileSpeed> stream =
        SlowestFirst(corpus, [](const CorpusFile& f) { return Median(f.seconds); });
    PrintSlowest("slowest corpus file", stream, 1);
    PrintSlowest("slowest corpus file >= 4 KB", stream, kSmallFile);
    PrintSlowest("slowest corpus file >= 64 KB", stream, kLargeFile);

    std::printf("per-file speed, each file converted repeatedly on its own (median of %d rounds):\n",
                kWarmRounds);
    const std::vector<FileSpeed> warm = SlowestFirst(corpus, [](const CorpusFile& f) { return f.warmSeconds; });
    PrintSlowest("slowest corpus file, warm", warm, 1);
    PrintSlowest("slowest corpus file >= 4 KB, warm", warm, kSmallFile);
    PrintSlowest("slowest corpus file >= 64 KB, warm", warm, kLargeFile);
}

void PrintBigDocSummary(const BigDoc& doc, const SummaryReporter& reporter) {
    const double inMB = static_cast<double>(doc.bytes.size()) / kMB;
    const double outMB = static_cast<double>(doc.textUnits) * 2 / kMB;
    std::printf("big document: %.2f MB of RTF -> %lld UTF-16 units of text (%.2f MB)%s\n", inMB,
                static_cast<long long>(doc.textUnits), outMB,
                doc.status == ConvertStatus::Ok ? "" : " [converter did not report Ok]");

    const std::optional<double> converter = reporter.BestBytesPerSecond(kBigConverterBench);
    const std::optional<double> bytePass = reporter.BestBytesPerSecond(kBigBytePassBench);
    if (converter)
        std::printf("  converter:                 %8.1f MB/s (best of %zu repetitions; median %.1f)\n",
                    *converter / kMB, reporter.Repetitions(kBigConverterBench),
                    *reporter.MedianBytesPerSecond(kBigConverterBench) / kMB);
    if (bytePass)
        std::printf("  byte pass (drop { } \\):    %8.1f MB/s (best of %zu repetitions; median %.1f)\n",
                    *bytePass / kMB, reporter.Repetitions(kBigBytePassBench),
                    *reporter.MedianBytesPerSecond(kBigBytePassBench) / kMB);
    if (doc.trBestSeconds)
        std::printf("  LC_ALL=C tr -d '{}\\\\':     %8.1f MB/s (wall, best of %d, with process start)\n",
                    inMB / *doc.trBestSeconds, kTrRuns);
    if (converter && bytePass) {
        const double ratio = *converter / *bytePass;
        std::printf("  converter / byte pass:     %8.2f (best / best; medians give %.2f; goal >= %.1f: %s)\n", ratio,
                    *reporter.MedianBytesPerSecond(kBigConverterBench) /
                        *reporter.MedianBytesPerSecond(kBigBytePassBench),
                    kGoalBytePassRatio, Verdict(ratio >= kGoalBytePassRatio));
    }
    if (converter && doc.trBestSeconds)
        std::printf("  converter / tr:            %8.2f\n", *converter / kMB / (inMB / *doc.trBestSeconds));
    PrintSpeed(reporter, "in pieces to a sink:", kBigSinkBench);
    PrintSpeed(reporter, "as UTF-8 to /dev/null:", kBigUtf8Bench);

    constexpr double kGoalSinkExtraMB = 8;
    const double sinkExtraMB = static_cast<double>(doc.peakRssSinkKiB - doc.peakRssBeforeKiB) * 1024 / kMB;
    std::printf("peak RSS after converting the big document as UTF-8 to /dev/null through a sink: %.1f MB, "
                "%.1f MB over the libraries and the input (goal: at most %.0f MB: %s)\n",
                static_cast<double>(doc.peakRssSinkKiB) * 1024 / kMB, sinkExtraMB, kGoalSinkExtraMB,
                Verdict(sinkExtraMB <= kGoalSinkExtraMB));

    const double peakMB = static_cast<double>(doc.peakRssAfterKiB) * 1024 / kMB;
    const double limitMB = 3 * inMB + outMB;
    std::printf("peak RSS after converting the big document whole: %.1f MB (%.1f MB before, input already read); "
                "input %.1f MB, output %.1f MB; 3 x input + output = %.1f MB (goal: %s)\n",
                peakMB, static_cast<double>(doc.peakRssBeforeKiB) * 1024 / kMB, inMB, outMB, limitMB,
                Verdict(peakMB <= limitMB));
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

    // The big document comes first so its peak RSS is not inflated by the rest.
    QTemporaryDir tmp;
    std::optional<BigDoc> big;
    if (tmp.isValid())
        big = PrepareBigDoc(tmp, BigDocMB());
    else
        std::fprintf(stderr, "cannot create a temporary folder: %s\n", qPrintable(tmp.errorString()));

    std::vector<CorpusFile> corpus = LoadCorpus(PLINTHOR_BENCH_CORPUS_DIR);
    if (corpus.empty()) std::fprintf(stderr, "no .rtf files in %s\n", PLINTHOR_BENCH_CORPUS_DIR);
    if (!corpus.empty()) RegisterCorpus(corpus);
    if (big) {
        RegisterBigDoc(*big);
        big->trBestSeconds = TimeTr(big->path);
    }

    SummaryReporter reporter(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                   : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (!corpus.empty() && !corpus.front().seconds.empty()) MeasureWarm(corpus);

    std::printf("\n== summary (MB = 10^6 bytes; the table above counts 2^20 as M) ==\n");
    if (!corpus.empty()) PrintCorpusSummary(corpus, reporter);
    if (big) PrintBigDocSummary(*big, reporter);
    benchmark::Shutdown();
    return corpus.empty() || !big ? 1 : 0;
}
