#include "cli/batch_run.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include "cli/batch_sinks.h"
#include "cli/json_lines.h"
#include "cli/line_reader.h"
#include "cli/terminal_text.h"
#include "cli/to_text.h"
#include "extract/modes.h"
#include "extract/result_adder.h"
#include "extract/run.h"
#include "extract/streaming_converter.h"
#include "filelist/folder_scan.h"
#include "platform/output_file.h"
#include "platform/system.h"
#include "platform/text_file.h"

namespace plinthor::cli {
namespace {

const QString kStdin = QStringLiteral("-");
const QString kFileNotFound = QStringLiteral("File not found");

// An output that is one of the inputs would replace it with the results.
// Same file means the same file on the disk, however the paths are spelled.
// Throws UsageError before anything is read or written.
void RefuseOutputAmongInputs(const QString& output, const QStringList& inputs) {
    if (output.isEmpty()) return;
    const std::optional<platform::FileIdentity> out = platform::IdentityOf(output);
    if (!out) return;  // a new file is no input
    for (const QString& input : inputs)
        if (platform::IdentityOf(input) == out) throw UsageError(QStringLiteral("output is one of the inputs: %1").arg(output));
}

// Says what a workbook could not hold; true when something was said.
bool WarnAboutCutCells(const BatchSink& sink, BatchIo& io) {
    const qsizetype cut = sink.CutCells();
    if (cut == 0) return false;
    io.error(QStringLiteral("plinthor-batch: ") + output::CutCellsMessage(cut));
    return true;
}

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

// Where the results go: standard output, or a file replaced only once it is
// complete.
class Output {
public:
    Output(const BatchOptions& options, BatchIo& io) {
        if (options.output.isEmpty()) {
            device_ = io.out;
            name_ = QStringLiteral("standard output");
            return;
        }
        name_ = options.output;
        // A workbook is put together by a library that writes only by name.
        file_ = options.format == Format::Xlsx ? platform::OutputFile::OpenWithNamedTemporary(options.output)
                                               : platform::OutputFile::Open(options.output);
        if (!file_.IsOpen())
            throw OutputError(QStringLiteral("cannot write %1: %2").arg(name_, file_.ErrorDescription()));
        fileDevice_ = std::make_unique<platform::OutputDevice>(file_);
        device_ = fileDevice_.get();
    }
    QIODevice& Device() { return *device_; }
    platform::OutputFile& File() { return file_; }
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
        return std::make_unique<WorkbookSink>(sinkOptions, output.File(), output.Name());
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
// UsageError naming the shard and line of anything that is not ours, at its
// first byte, and Error when a shard cannot be read.
//
// With context lines, every line carries its source (the runs write it
// then, shown or not) and the groups are found again from the results kept,
// by the run's own rule: the shards may come as one stream, and results
// dropped as duplicates of an earlier shard's may have joined two groups.
class ShardReader {
public:
    ShardReader(BatchSink& sink, const BatchOptions& options) : sink_(sink), options_(options) {}

    // False when the sink stopped taking results.
    bool Read(const QString& name, QIODevice& device) {
        ShardLineReader lines(device);
        while (lines.Next(name, result_)) {
            const auto refuse = [&](const QString& why) {
                return UsageError(QStringLiteral("%1:%2: %3").arg(name).arg(lines.LineNumber()).arg(why));
            };
            if (options_.context.on && !result_.withSource)
                throw refuse(QStringLiteral("a result without its source: context lines need it (run the parts "
                                            "with the same --context)"));
            if (!laidOut_) {
                LayOut(options_.context.on ? options_.showSource : result_.withSource);
                carrySource_ = result_.withSource;
            } else if (result_.withSource != carrySource_) {
                throw refuse(carrySource_ ? QStringLiteral("a result without the source the lines before carry")
                                          : QStringLiteral("a result with a source the lines before do not carry"));
            }
            if (options_.removeDuplicates && sink_.Holds(result_.text)) continue;
            Result result{result_.text, result_.line};
            if (options_.context.on) {
                result.before = &result_.before;
                result.after = &result_.after;
                result.group = groups_.Of(result_.source, result_.line, result_.before.size(), result_.after.size());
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
        sink_.SetLayout(withSource);
        // The text-set run ends with its own first header.
        if (options_.mode == Mode::TextSet) sink_.SetLookingAt(QString());
    }

    BatchSink& sink_;
    const BatchOptions& options_;
    JsonLine result_;
    bool laidOut_ = false;
    bool carrySource_ = false;  // the lines read so far carry a source
    ContextGroups groups_;
};

int RunMerge(const BatchOptions& options, BatchIo& io) {
    QStringList shards;
    for (const BatchOptions::Input& shard : options.inputs) {
        if (!shard.undecodable.isEmpty())
            throw UsageError(QStringLiteral("%1: %2").arg(EscapedName(shard.undecodable), kNameNotInEncoding));
        if (shard.path != kStdin) shards << shard.path;
    }
    RefuseOutputAmongInputs(options.output, shards);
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
    } catch (const Error& e) {
        sink->Abandon();
        output.Cancel();
        // A shard that cannot be read is a problem of the input, not of the
        // results: the usage status, as for a shard that cannot be opened.
        if (dynamic_cast<const OutputError*>(&e) || dynamic_cast<const UsageError*>(&e)) throw;
        throw UsageError(e.Description());
    } catch (...) {
        // Nothing half-made stays behind, whatever stopped the merge.
        sink->Abandon();
        output.Cancel();
        throw;
    }
    return WarnAboutCutCells(*sink, io) ? kExitSomeFailed : kExitOk;
}

}  // namespace

namespace {

// Opens a list or item file for bounded reading: standard input for "-".
// Empty `error` when opened.
std::unique_ptr<QIODevice> OpenListFile(const QString& path, BatchIo& io, QString& error) {
    if (path == kStdin) {
        // Not owned: a non-owning view would be simpler, but QIODevice has none.
        struct Borrowed final : QIODevice {
            explicit Borrowed(QIODevice& in) : in_(in) { open(QIODevice::ReadOnly); }
            bool isSequential() const override { return true; }
            qint64 readData(char* data, qint64 size) override {
                const qint64 got = in_.read(data, size);
                if (got < 0) setErrorString(in_.errorString());
                return got;
            }
            qint64 writeData(const char*, qint64) override { return -1; }
            QIODevice& in_;
        };
        return std::make_unique<Borrowed>(*io.in);
    }
    if (!platform::FileIsPresent(path)) {
        error = kFileNotFound;
        return nullptr;
    }
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The file cannot be read: %1").arg(file->errorString());
        return nullptr;
    }
    return file;
}

QString ListName(const QString& path) { return path == kStdin ? QStringLiteral("standard input") : path; }

// The lines of a list or item file, decoded, each with its number; stops
// with `stop` set at a line that ends the reading. A line that is not
// valid in the system's encoding is handed to `undecodable` and left out.
struct ListLines {
    QStringList lines;
    QString stop;  // "FILE:LINE: why" when the reading stopped early
};
ListLines ReadListLines(QIODevice& device, const QString& name, qsizetype maxLineBytes,
                        const std::function<void(qint64 line, const QByteArray& bytes)>& undecodable) {
    ListLines out;
    LineReader reader(device, maxLineBytes);
    QByteArray bytes;
    for (;;) {
        const LineReader::Status status = reader.Next(bytes);
        if (status == LineReader::Status::End) break;
        if (status != LineReader::Status::Line) {
            out.stop = QStringLiteral("%1:%2: %3")
                           .arg(name)
                           .arg(reader.LineNumber())
                           .arg(LineReaderStop(status, maxLineBytes, reader.ErrorString()));
            break;
        }
        QStringDecoder decode(QStringConverter::System, QStringConverter::Flag::Stateless);
        QString line = decode(bytes);
        if (decode.hasError()) {
            undecodable(reader.LineNumber(), bytes);
            continue;
        }
        out.lines << std::move(line);
    }
    return out;
}

}  // namespace

QStringList GatherInputs(const std::vector<BatchOptions::Input>& inputs, BatchIo& io, int& failures) {
    QStringList files;
    const auto report = [&](const QString& line) {
        io.error(line);
        ++failures;
    };
    ScanHooks hooks;
    hooks.skipped = [&](const QByteArray& path, const QString& reason) { report(EscapedName(path) + QStringLiteral(": ") + reason); };
    for (const BatchOptions::Input& input : inputs) {
        if (!input.undecodable.isEmpty()) {
            report(EscapedName(input.undecodable) + QStringLiteral(": ") + kNameNotInEncoding);
            continue;
        }
        if (!input.fromList) {
            if (IsFolder(input.path))
                ForEachTakenFile(FolderTree(input.path, hooks), QStringLiteral("*.rtf"), hooks,
                                 [&files](const QString& path) { files << path; });
            else
                files << input.path;
            continue;
        }
        QString error;
        const std::unique_ptr<QIODevice> device = OpenListFile(input.path, io, error);
        if (!device) {
            report(input.path + QStringLiteral(": ") + error);
            continue;
        }
        const QString name = ListName(input.path);
        const ListLines list =
            ReadListLines(*device, name, platform::LongestPathBytes(), [&](qint64 line, const QByteArray& bytes) {
                report(QStringLiteral("%1:%2: %3: %4").arg(name).arg(line).arg(EscapedName(bytes), kNameNotInEncoding));
            });
        for (const QString& line : list.lines)
            if (!line.isEmpty()) files << line;
        if (!list.stop.isEmpty()) report(list.stop);
    }
    return files;
}

QStringList GatherTextSetItems(const BatchOptions& options, BatchIo& io) {
    QStringList items = options.textSetItems;
    for (const QString& file : options.textSetFiles) {
        QString error;
        const std::unique_ptr<QIODevice> device = OpenListFile(file, io, error);
        if (!device) throw UsageError(file + QStringLiteral(": ") + error);
        const QString name = ListName(file);
        const ListLines list = ReadListLines(*device, name, kLongestItemBytes, [&](qint64 line, const QByteArray&) {
            throw UsageError(QStringLiteral("%1:%2: the line is not valid in the system's encoding (UTF-8)").arg(name).arg(line));
        });
        if (!list.stop.isEmpty()) throw UsageError(list.stop);
        items << TextSetItemsFromLines(list.lines);
    }
    return items;
}

int RunBatch(const BatchOptions& options, BatchIo& io) {
    if (io.inClosed) {
        bool fromStdin = false;
        for (const BatchOptions::Input& in : options.inputs) fromStdin |= (in.fromList || options.merge) && in.path == kStdin;
        for (const QString& f : options.textSetFiles) fromStdin |= f == kStdin;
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
        if (in.fromList && in.path != kStdin) inputs << in.path;
    for (const QString& f : options.textSetFiles)
        if (f != kStdin) inputs << f;
    RefuseOutputAmongInputs(options.output, inputs);

    BatchReport report(io);
    bool warned = false;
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
