#include "cli/batch_run.h"

#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <thread>

#include "cli/batch_inputs.h"
#include "cli/batch_output.h"
#include "cli/batch_sinks.h"
#include "cli/merge.h"
#include "cli/to_text.h"
#include "extract/run.h"
#include "extract/streaming_converter.h"

namespace plinthor::cli {
namespace {

int Jobs(const BatchOptions& options) {
    if (options.jobs > 0) return options.jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The input list, converted on `jobs` threads a few files ahead of the run,
// each file's text handed over as it is converted.
class BatchInput final : public RunInput {
public:
    BatchInput(const QStringList& files, int jobs, BatchIo& io) : files_(files), jobs_(jobs), io_(io) {}

    qsizetype FileCount() const override { return files_.size(); }
    QString FilePath(qsizetype row) const override { return files_.value(row); }
    // Nothing to yield to: the wait for a file blocks.
    ConversionOutcome Convert(qsizetype row, const QString& path, const Yield&) override {
        // Started on first use: a run that stops at its message converts nothing.
        if (!converter_) converter_ = std::make_unique<StreamingConverter>(files_, jobs_);
        ConversionOutcome outcome = converter_->Take(row);
        if (io_.progress) io_.progress->FileDone(path, QFileInfo(path).size());
        return outcome;
    }

private:
    const QStringList& files_;
    const int jobs_;
    BatchIo& io_;
    std::unique_ptr<StreamingConverter> converter_;
};

// Boxes become lines on standard error; a file that failed is named.
class BatchReport final : public RunReport {
public:
    explicit BatchReport(BatchIo& io) : io_(io) {}
    void Message(const QString& text) override {
        io_.error(text);
        messageShown_ = true;
    }
    void FileFailed(const QString& path, int, const QString& description) override {
        io_.error(path + QStringLiteral(": ") + description);
        ++failed_;
    }
    void BadNumber(int, const QString& piece, const QString& description) override {
        io_.error(QStringLiteral("plinthor-batch: --line-numbers: '%1': %2").arg(piece, description));
        ++reported_;
    }
    int Failed() const { return failed_; }
    // Problems said that were no file's: the run's results are the window's,
    // and the exit status says that something was reported.
    int Reported() const { return reported_; }
    bool MessageShown() const { return messageShown_; }

private:
    BatchIo& io_;
    int failed_ = 0;
    int reported_ = 0;
    bool messageShown_ = false;
};

int RunToText(const BatchOptions& options, const QStringList& files, int inputFailures, BatchIo& io) {
    if (files.isEmpty()) {
        io.error(kNoFilesMessage);
        return kExitUsage;
    }
    ToTextReport report;
    try {
        report = ConvertFilesToText(options.toTextDir, files, io.error, Jobs(options), [&io](const QString& path) {
            if (io.progress) io.progress->FileDone(path, QFileInfo(path).size());
        });
    } catch (const std::exception& e) {
        io.error(QStringLiteral("plinthor-batch: ") + DescriptionOf(e));
        return kExitCannotWrite;
    }
    return report.failed || inputFailures ? kExitSomeFailed : kExitOk;
}

void RunMode(const BatchOptions& options, const QStringList& items, const RunParts& parts) {
    RunOptions runOptions;
    runOptions.removeDuplicates = options.removeDuplicates;
    runOptions.showSource = options.showSource;
    runOptions.match = options.match;
    runOptions.context = options.context;
    switch (options.mode) {
    case Mode::AllLines:
        RunAllLines(parts, runOptions);
        break;
    case Mode::Containing:
    case Mode::NotContaining:
        RunContaining(parts, runOptions, options.mode == Mode::Containing, [&options] { return options.text; });
        break;
    case Mode::LineNumbers:
        RunByNumber(parts, runOptions, options.text);
        break;
    case Mode::Between:
        RunBetween(parts, runOptions, options.x, options.y);
        break;
    case Mode::TextSet:
        RunTextSet(parts, runOptions, [&items] { return items; });
        break;
    case Mode::ToText:
        break;
    }
}

}  // namespace

int RunBatch(const BatchOptions& options, BatchIo& io) {
    if (io.inClosed) {
        bool fromStdin = false;
        for (const BatchOptions::Input& in : options.inputs) fromStdin |= (in.fromList || options.merge) && in.path == kStandardInput;
        for (const QString& f : options.textSetFiles) fromStdin |= f == kStandardInput;
        if (fromStdin) throw UsageError(QStringLiteral("standard input is closed: there is nothing to read from -"));
    }
    try {
        if (options.merge) return RunMerge(options, io);
    } catch (const OutputError& failure) {
        io.error(QStringLiteral("plinthor-batch: ") + failure.Description());
        return kExitCannotWrite;
    }
    int inputFailures = 0;
    QStringList items;
    if (options.mode == Mode::TextSet) items = GatherTextSetItems(options, io);
    const QStringList files = GatherInputs(options.inputs, io, inputFailures);
    if (io.progress) io.progress->SetTotal(files.size());
    if (options.mode == Mode::ToText) return RunToText(options, files, inputFailures, io);

    QStringList inputs = files;
    for (const BatchOptions::Input& in : options.inputs)
        if (in.fromList && in.path != kStandardInput) inputs << in.path;
    for (const QString& f : options.textSetFiles)
        if (f != kStandardInput) inputs << f;
    RefuseOutputAmongInputs(options.output, inputs);

    BatchReport report(io);
    bool warned = false;
    try {
        Output output(options, io);
        const std::unique_ptr<BatchSink> sink = MakeSink(options, output);
        BatchInput input(files, Jobs(options), io);
        NoDisplay display;
        RunMode(options, items, RunParts{input, *sink, report, display});
        if (io.progress) io.progress->Clear();
        if (report.MessageShown()) {
            sink->Abandon();
            output.Cancel();
            return kExitUsage;
        }
        try {
            sink->Finish();
        } catch (...) {
            sink->Abandon();
            output.Cancel();
            throw;
        }
        output.Commit();
        warned = WarnAboutCutCells(*sink, io);
    } catch (const OutputError& failure) {
        if (io.progress) io.progress->Clear();
        io.error(QStringLiteral("plinthor-batch: ") + failure.Description());
        return kExitCannotWrite;
    }
    return report.Failed() || inputFailures || report.Reported() || warned ? kExitSomeFailed : kExitOk;
}

}  // namespace plinthor::cli
