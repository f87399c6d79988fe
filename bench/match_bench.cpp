// The match rule alone, without conversion: a million lines in memory
// ("Entry NNNNNNNN alpha beta", as bench/match_bench.sh converts them) tested
// with the rule the modes always had (lowered line and text, a substring
// search; written out here as it was) and with a Matcher of each kind. The
// lines a second tell what a run's window thread or the batch's reading
// thread spends per line on matching; a machine shared with other work moves
// these figures less than whole runs.
//
//   build/release/bench/plinthor_match_bench
#include <benchmark/benchmark.h>

#include <QString>

#include <vector>

#include "extract/matcher.h"
#include "extract/modes.h"

namespace {

using plinthor::LineForms;
using plinthor::MatchKind;
using plinthor::MatchOptions;
using plinthor::Matcher;

const std::vector<QString>& Lines() {
    static const std::vector<QString> lines = [] {
        std::vector<QString> v;
        v.reserve(1000000);
        for (int i = 0; i < 1000000; ++i) v.push_back(QStringLiteral("Entry %1 alpha beta").arg(i, 8, 10, QLatin1Char('0')));
        return v;
    }();
    return lines;
}

void TodaysRule(benchmark::State& state) {
    const QString lowered = QStringLiteral("1234").toLower();
    QString loweredLine;
    std::size_t found = 0;
    for (auto _ : state) {
        for (const QString& line : Lines()) {
            plinthor::LowerLine(line, loweredLine);
            found += plinthor::OccursInNonEmptyLine(loweredLine, lowered);
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Lines().size()));
    state.counters["hits"] = static_cast<double>(found / state.iterations());
}
BENCHMARK(TodaysRule)->Unit(benchmark::kMillisecond);

void WithMatcher(benchmark::State& state, const char* text, MatchOptions options) {
    const Matcher m = *Matcher::Compile(QString::fromUtf8(text), options);
    LineForms forms;
    std::size_t found = 0;
    for (auto _ : state) {
        for (const QString& line : Lines()) {
            forms.Reset(line);
            found += m.InLine(forms);
        }
    }
    benchmark::DoNotOptimize(found);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(Lines().size()));
    state.counters["hits"] = static_cast<double>(found / state.iterations());
}
BENCHMARK_CAPTURE(WithMatcher, plain, "1234", MatchOptions{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithMatcher, plain_case, "1234", (MatchOptions{MatchKind::Plain, true}))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithMatcher, words, "1234", (MatchOptions{MatchKind::WholeWords, false}))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithMatcher, words_case, "1234", (MatchOptions{MatchKind::WholeWords, true}))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithMatcher, regex_literal, "1234", (MatchOptions{MatchKind::Regex, false}))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithMatcher, regex_class, "Entry [0-9]*1234", (MatchOptions{MatchKind::Regex, false}))
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WithMatcher, regex_class_case, "Entry [0-9]*1234", (MatchOptions{MatchKind::Regex, true}))
    ->Unit(benchmark::kMillisecond);

// Patterns that take a backtracking engine exponential time, on one line of
// a megabyte of "a" that ends in "!".
void Pathological(benchmark::State& state, const char* pattern) {
    QString line(1 << 20, u'a');
    line += u'!';
    const Matcher m = *Matcher::Compile(QString::fromUtf8(pattern), MatchOptions{MatchKind::Regex, true});
    LineForms forms;
    bool found = false;
    for (auto _ : state) {
        forms.Reset(line);
        found = m.InLine(forms);
    }
    benchmark::DoNotOptimize(found);
    state.SetBytesProcessed(state.iterations() * (int64_t{1} << 20));
}
BENCHMARK_CAPTURE(Pathological, nested_plus, "(a+)+$")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pathological, same_twice, "(x|x)*y")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pathological, overlapping, "(a|aa)*b")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
