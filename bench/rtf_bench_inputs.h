// The inputs of plinthor_rtf_bench: the shared corpus and the generated big
// document read into memory, the sinks the converter writes to, and the
// figures around them (peak memory, tr's time, the byte pass).
#pragma once

#include <QString>
#include <QStringConverter>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "extract/rtf/rtf_converter.h"

namespace plinthor::bench {

using Clock = std::chrono::steady_clock;

// The generated document's size in MB when PLINTHOR_BENCH_BIG_MB sets none.
inline constexpr double kDefaultBigDocMB = 50;
// Timed runs of tr, the best taken.
inline constexpr int kTrRuns = 5;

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
    rtf::ConvertStatus status = rtf::ConvertStatus::Ok;
    long peakRssBeforeKiB = 0;
    long peakRssSinkKiB = 0;  // after converting it through Utf8FileSink
    long peakRssAfterKiB = 0;
    std::optional<double> trBestSeconds;
};

// Counts what it receives: the converter's own speed in pieces.
class CountingSink : public rtf::TextSink {
public:
    void Append(std::u16string_view piece) override { units += piece.size(); }
    std::size_t units = 0;
};

// Encodes the pieces as UTF-8 into one reused buffer and writes them to a
// file, as a --to-text run would.
class Utf8FileSink : public rtf::TextSink {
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

std::optional<std::string> ReadFile(const std::filesystem::path& path);
// `s` quoted for the shell.
std::string ShellQuote(const std::string& s);
long PeakRssKiB();
double SecondsSince(Clock::time_point start);
double Median(std::vector<double> v);
// PLINTHOR_BENCH_BIG_MB, or kDefaultBigDocMB.
double BigDocMB();
// The RTF files of `dir`, read, in name order, each marked whether it gives text.
std::vector<CorpusFile> LoadCorpus(const std::filesystem::path& dir);
// Writes the document with the shared generator, reads it back, then converts
// it through a sink that writes UTF-8 to /dev/null and once whole, taking the
// peak RSS after each: at this point the process holds only the libraries and
// the input, so the figures are those of one big conversion and not of the
// corpus or the byte pass's output buffer.
std::optional<BigDoc> PrepareBigDoc(const QTemporaryDir& tmp, double mb);
// The command a user would run for the same byte pass; its wall time includes
// starting the process, which is small next to 50 MB.
std::optional<double> TimeTr(const std::string& path);
// Without data-dependent branches, so its speed does not hang on how many
// braces a document holds: it is the reference, not a contestant.
std::size_t DropRtfSyntaxBytes(std::string_view in, char* out);

}  // namespace plinthor::bench
