#include "cli/batch_run.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <thread>

#include "cli/batch_sinks.h"
#include "cli/json_lines.h"
#include "cli/to_text.h"
#include "extract/modes.h"
#include "extract/run.h"
#include "extract/streaming_converter.h"
#include "filelist/folder_scan.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

namespace plinthor::cli {
namespace {

const QString kStdin = QStringLiteral("-");
const QString kFileNotFound = QStringLiteral("File not found");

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
    ConversionOutcome Convert(qsizetype row, const QString& path, RunDisplay*) override {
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
    }
    int Failed() const { return failed_; }
    bool MessageShown() const { return messageShown_; }

private:
    BatchIo& io_;
    int failed_ = 0;
    bool messageShown_ = false;
};

// Where the results go: standard output, or a file replaced only once it is
// complete.
class Output {
public:
    Output(const BatchOptions& options, BatchIo& io) {
        if (options.format == Format::Xlsx) return;  // the workbook sink writes its own file
        if (options.output.isEmpty()) {
            device_ = io.out;
            name_ = QStringLiteral("standard output");
            return;
        }
        name_ = options.output;
        file_ = platform::OutputFile::Open(options.output);
        if (!file_.IsOpen())
            throw OutputError(QStringLiteral("cannot write %1: %2").arg(name_, file_.ErrorDescription()));
        fileDevice_ = std::make_unique<platform::OutputDevice>(file_);
        device_ = fileDevice_.get();
    }
    QIODevice& Device() { return *device_; }
    const QString& Name() const { return name_; }
    void Commit() {
        if (file_.IsOpen() && !file_.Commit())
            throw OutputError(QStringLiteral("cannot write %1: %2").arg(name_, file_.ErrorDescription()));
    }
    // Nothing was meant to be written: an earlier file stays as it was.
    void Cancel() { file_.Cancel(); }

private:
    platform::OutputFile file_;
    std::unique_ptr<platform::OutputDevice> fileDevice_;
    QIODevice* device_ = nullptr;
    QString name_;
};

std::unique_ptr<BatchSink> MakeSink(const BatchOptions& options, Output& output) {
    const SinkOptions sinkOptions{options.removeDuplicates, options.lineNumber, options.context};
    switch (options.format) {
    case Format::Text:
        return std::make_unique<AlignedSink>(sinkOptions, AlignedSink::Form::TextFile, output.Device(), output.Name());
    case Format::Clipboard:
        return std::make_unique<AlignedSink>(sinkOptions, AlignedSink::Form::Clipboard, output.Device(), output.Name());
    case Format::Jsonl:
        return std::make_unique<JsonLinesSink>(sinkOptions, output.Device(), output.Name());
    case Format::Xlsx:
        return std::make_unique<WorkbookSink>(sinkOptions, options.output);
    }
    return nullptr;
}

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

// Reads the JSON lines of one shard, line by line, into `sink`. Throws
// UsageError naming the shard and line of anything that is not ours.
//
// Shards are runs over consecutive parts of one list, so no group of context
// lines spans two of them; within a shard the groups are found again, since
// results dropped as duplicates of an earlier shard's may have joined two.
class ShardReader {
public:
    ShardReader(BatchSink& sink, const BatchOptions& options) : sink_(sink), options_(options) {}

    // False when the sink stopped taking results.
    bool Read(const QString& name, QIODevice& device) {
        qint64 lineNumber = 0;
        QByteArray line;
        lastShardGroup_ = -1;
        while (true) {
            line = device.readLine();
            if (line.isEmpty()) {
                if (device.atEnd() || !device.isOpen()) break;
                throw Error(QStringLiteral("cannot read %1: %2").arg(name, device.errorString()));
            }
            ++lineNumber;
            if (line.endsWith('\n')) line.chop(1);
            if (line.endsWith('\r')) line.chop(1);
            QString why;
            if (!ParseJsonLine(line, result_, why))
                throw UsageError(QStringLiteral("%1:%2: not a line of --format jsonl: %3").arg(name).arg(lineNumber).arg(why));
            if (!laidOut_) {
                LayOut(result_.withSource);
            } else if (result_.withSource != withSource_) {
                throw UsageError(QStringLiteral("%1:%2: %3").arg(name).arg(lineNumber).arg(
                    withSource_ ? QStringLiteral("a result without the source the lines before carry")
                                : QStringLiteral("a result with a source the lines before do not carry")));
            }
            if (options_.removeDuplicates && sink_.Holds(result_.text)) continue;
            Result result{result_.text, result_.line};
            if (options_.context.on) {
                result.before = &result_.before;
                result.after = &result_.after;
                const qsizetype first = result_.line - result_.before.size();
                if (result_.group != lastShardGroup_ || first > lastLine_ + lastAfter_ + 1) ++group_;
                lastShardGroup_ = result_.group;
                lastLine_ = result_.line;
                lastAfter_ = result_.after.size();
                result.group = group_;
            }
            if (!sink_.Add(result_.source, result)) return false;
        }
        return true;
    }

    // The layout of shards without a single result: the one the run would
    // have had.
    void Finish() {
        if (!laidOut_) LayOut(options_.showSource);
    }

private:
    void LayOut(bool withSource) {
        laidOut_ = true;
        withSource_ = withSource;
        sink_.SetLayout(withSource);
        // The text-set run ends with its own first header.
        if (options_.mode == Mode::TextSet) sink_.SetLookingAt(QString());
    }

    BatchSink& sink_;
    const BatchOptions& options_;
    JsonLine result_;
    bool laidOut_ = false;
    bool withSource_ = false;
    // The groups: the shard's group of the last result kept, its line and
    // lines after it, and the group number written.
    qsizetype lastShardGroup_ = -1;
    qsizetype lastLine_ = 0;
    qsizetype lastAfter_ = 0;
    qsizetype group_ = 0;
};

int RunMerge(const BatchOptions& options, BatchIo& io) {
    Output output(options, io);
    const std::unique_ptr<BatchSink> sink = MakeSink(options, output);
    ShardReader reader(*sink, options);
    try {
        for (const BatchOptions::Input& shard : options.inputs) {
            if (shard.path == kStdin) {
                if (!reader.Read(QStringLiteral("standard input"), *io.in)) break;
                continue;
            }
            QFile file(shard.path);
            if (!file.open(QIODevice::ReadOnly))
                throw UsageError(QStringLiteral("%1: %2").arg(shard.path, file.errorString()));
            if (!reader.Read(shard.path, file)) break;
        }
        reader.Finish();
        sink->Finish();
        output.Commit();
    } catch (...) {
        // Nothing half-made stays behind, whatever stopped the merge.
        sink->Abandon();
        output.Cancel();
        throw;
    }
    return kExitOk;
}

}  // namespace

QStringList GatherInputs(const std::vector<BatchOptions::Input>& inputs, BatchIo& io, int& failures) {
    QStringList files;
    for (const BatchOptions::Input& input : inputs) {
        if (!input.fromList) {
            if (IsFolder(input.path))
                ForEachTakenFile(FolderTree(input.path), QStringLiteral("*.rtf"), {},
                                 [&files](const QString& path) { files << path; });
            else
                files << input.path;
            continue;
        }
        QStringList lines;
        if (input.path == kStdin) {
            lines = platform::TextLines(io.readStdin());
        } else if (!platform::FileIsPresent(input.path)) {
            io.error(input.path + QStringLiteral(": ") + kFileNotFound);
            ++failures;
            continue;
        } else {
            try {
                lines = platform::ReadTextFileLines(input.path);
            } catch (const Error& e) {
                io.error(input.path + QStringLiteral(": ") + e.Description());
                ++failures;
                continue;
            }
        }
        for (const QString& line : lines)
            if (!line.isEmpty()) files << line;
    }
    return files;
}

QStringList GatherTextSetItems(const BatchOptions& options, BatchIo& io) {
    QStringList items = options.textSetItems;
    for (const QString& file : options.textSetFiles) {
        if (file == kStdin) {
            items << TextSetItemsFromLines(platform::TextLines(io.readStdin()));
            continue;
        }
        if (!platform::FileIsPresent(file)) throw UsageError(file + QStringLiteral(": ") + kFileNotFound);
        try {
            items << TextSetItemsFromLines(platform::ReadTextFileLines(file));
        } catch (const Error& e) {
            throw UsageError(file + QStringLiteral(": ") + e.Description());
        }
    }
    return items;
}

int RunBatch(const BatchOptions& options, BatchIo& io) {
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

    BatchReport report(io);
    try {
        Output output(options, io);
        const std::unique_ptr<BatchSink> sink = MakeSink(options, output);
        BatchInput input(files, Jobs(options), io);
        RunMode(options, items, RunParts{input, *sink, report, nullptr});
        if (io.progress) io.progress->Clear();
        if (report.MessageShown()) {
            sink->Abandon();
            output.Cancel();
            return kExitUsage;
        }
        sink->Finish();
        output.Commit();
    } catch (const OutputError& failure) {
        if (io.progress) io.progress->Clear();
        io.error(QStringLiteral("plinthor-batch: ") + failure.Description());
        return kExitCannotWrite;
    }
    return report.Failed() || inputFailures ? kExitSomeFailed : kExitOk;
}

}  // namespace plinthor::cli
