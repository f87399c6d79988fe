/*
 * Reads whole files, quotes shell arguments, times runs, takes medians and reads peak memory, then
 * builds the benchmark's two inputs from these pieces. LoadCorpus reads each .rtf file in a folder
 * and runs a full conversion to mark whether the file yields text. PrepareBigDoc has a Python
 * generator write the big document, reads it back and records peak RSS around two conversions of
 * it. TimeTr times the shell's tr over a file, and DropRtfSyntaxBytes is the in-process pass that
 * deletes the same bytes tr does.
 */
#include "rtf_bench_inputs.h"

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

namespace plinthor::bench {

// Opens at the end so tellg gives the size, then seeks back and reads everything in one call; if
// the file cannot be opened, measured or fully read, the result is nullopt, never a partial
// string.
std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return std::nullopt;
    const std::streamoff size = in.tellg();
    if (size < 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    if (!in.read(bytes.data(), size)) return std::nullopt;
    return bytes;
}

// Inside single quotes the shell expands nothing, so each embedded quote closes the quoted run,
// adds an escaped quote and reopens it: it's becomes 'it'\''s'.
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

// ru_maxrss is a high-water mark, so readings never fall and each one covers everything the
// process did before it.
long PeakRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;  // KiB on Linux
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Takes the vector by value so sorting leaves the caller's order alone, and expects at least one
// value. For {3, 1, 2} the result is 2; for {4, 1, 3, 2} it is (2 + 3) / 2 = 2.5.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t mid = v.size() / 2;
    return v.size() % 2 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// atof gives 0 for text that is not a number, so a non-numeric value, 0 and negative sizes all
// fall back to the default.
double BigDocMB() {
    const char* env = std::getenv("PLINTHOR_BENCH_BIG_MB");
    if (!env || !*env) return kDefaultBigDocMB;
    const double mb = std::atof(env);
    return mb > 0 ? mb : kDefaultBigDocMB;
}

std::vector<CorpusFile> LoadCorpus(const std::filesystem::path& dir) {
    std::vector<CorpusFile> files;
    std::error_code ec;
    // With the error_code form, a folder that cannot be listed gives an empty loop instead of an
    // exception, and the error is reported after the loop.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir, ec)) {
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
    // Directory order is unspecified, so sorting by name keeps the corpus in the same order from
    // run to run.
    std::sort(files.begin(), files.end(), [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    rtf::RtfConverter converter;
    // One converter serves every file; hasText comes from a full conversion, not from the file's
    // size.
    for (CorpusFile& f : files) f.hasText = converter.Convert(f.bytes).HasText();
    return files;
}

std::optional<BigDoc> PrepareBigDoc(const QTemporaryDir& tmp, double mb) {
    BigDoc doc;
    doc.path = (tmp.path() + QStringLiteral("/big.rtf")).toStdString();
    char size[32];
    // %g prints 50 as 50 and 0.5 as 0.5, and that string becomes the generator's size argument.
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

    // Because the reading is a high-water mark, the sink run comes first: converting into one
    // whole string afterwards can raise the peak but cannot hide what streaming needed.
    doc.peakRssBeforeKiB = PeakRssKiB();
    {
        // Each converter lives in its own block, so it is released before the next run is
        // measured.
        rtf::RtfConverter converter;
        Utf8FileSink sink("/dev/null");
        converter.Convert(doc.bytes, sink);
        if (!sink.Ok()) std::fprintf(stderr, "cannot write /dev/null\n");
        doc.peakRssSinkKiB = PeakRssKiB();
    }
    {
        rtf::RtfConverter converter;
        const rtf::ConvertResult result = converter.Convert(doc.bytes);
        doc.status = result.status;
        doc.textUnits = static_cast<qsizetype>(result.text.size());
        doc.peakRssAfterKiB = PeakRssKiB();
    }
    return doc;
}

// Runs the deletion through the shell kTrRuns times and keeps the fastest run; a single failing
// run discards them all. The shell passes tr -d '{}\\', which tr reads as both braces and a
// backslash.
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

// Writes every byte but moves n forward only past kept ones, so the next byte overwrites a dropped
// one. For a{b: 'a' lands at 0, '{' at 1, then 'b' over it at 1, and 2 is returned. out must hold
// in.size() bytes, since dropped bytes are still written.
std::size_t DropRtfSyntaxBytes(std::string_view in, char* out) {
    std::size_t n = 0;
    for (const char c : in) {
        out[n] = c;
        n += static_cast<std::size_t>((c != '{') & (c != '}') & (c != '\\'));
    }
    return n;
}

}  // namespace plinthor::bench
