// plinthor_scan_bench: the folder walk of "Add All RTF Files In Folder" on a
// wide tree (100,000 files in 1,000 folders, half of them RTF) and on a deep
// one (a chain of 1,000 nested folders), built in a scratch folder first.
// The walk must take time in proportion to the entries it sees.
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

#include "filelist/folder_scan.h"

namespace {

constexpr int kFolders = 1000;
constexpr int kFilesPerFolder = 100;
constexpr int kDepth = 1000;

bool Touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
}

bool BuildWide(const QString& root) {
    for (int d = 0; d < kFolders; ++d) {
        const QString folder = QStringLiteral("%1/g%2/f%3").arg(root).arg(d % 10).arg(d);
        if (!QDir().mkpath(folder)) return false;
        for (int i = 0; i < kFilesPerFolder; ++i)
            if (!Touch(QStringLiteral("%1/doc%2.%3").arg(folder).arg(i).arg(i % 2 ? "rtf" : "txt"))) return false;
    }
    return true;
}

bool BuildDeep(const QString& root) {
    QString folder = root;
    for (int d = 0; d < kDepth; ++d) {
        folder += QStringLiteral("/d");
        if (!QDir().mkdir(folder) || !Touch(folder + QStringLiteral("/x.rtf"))) return false;
    }
    return true;
}

void Walk(benchmark::State& state, const QString& root, qsizetype expected) {
    qsizetype taken = 0;
    for ([[maybe_unused]] auto _ : state) {
        taken = 0;
        plinthor::ForEachTakenFile(plinthor::FolderTree(root), QStringLiteral("*.rtf"), {},
                                   [&taken](const QString&) { ++taken; });
    }
    if (taken != expected) state.SkipWithError("the walk did not find every file");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * taken);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    QTemporaryDir wide, deep;
    if (!wide.isValid() || !deep.isValid() || !BuildWide(wide.path()) || !BuildDeep(deep.path())) {
        std::fprintf(stderr, "cannot build the trees in the temporary folder\n");
        return 1;
    }
    const QString widePath = wide.path(), deepPath = deep.path();
    benchmark::RegisterBenchmark("Walk/100000_files_1000_folders", [&](benchmark::State& s) {
        Walk(s, widePath, kFolders * kFilesPerFolder / 2);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RegisterBenchmark("Walk/chain_of_1000_folders", [&](benchmark::State& s) {
        Walk(s, deepPath, kDepth);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
