#include "cli/batch_run.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>

#include "cli/to_text.h"
#include "extract/modes.h"
#include "extract/ordered_converter.h"
#include "extract/rtf/rtf_to_text.h"
#include "extract/run.h"
#include "filelist/folder_scan.h"
#include "output/aligned_text.h"
#include "output/text_file_writer.h"
#include "output/workbook_writer.h"
#include "extract/result_list_sink.h"
#include "platform/system.h"
#include "platform/text_file.h"

namespace plinthor::cli {
namespace {

const QString kStdin = QStringLiteral("-");
const QString kFileNotFound = QStringLiteral("File not found");

int Jobs(const BatchOptions& options) {
    if (options.jobs > 0) return options.jobs;
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// The input list, converted on `jobs` threads a few files ahead of the run.
class BatchInput final : public RunInput {
public:
    BatchInput(const QStringList& files, int jobs, BatchIo& io) : files_(files), jobs_(jobs), io_(io) {}

    qsizetype FileCount() const override { return files_.size(); }
    QString FilePath(qsizetype row) const override { return files_.value(row); }
    ConversionOutcome Convert(qsizetype row, const QString& path, RunDisplay*) override {
        // Started on first use: a run that stops at its message converts nothing.
        if (!converter_) converter_ = std::make_unique<OrderedConverter>(files_, jobs_);
        const ConversionOutcome outcome = converter_->Take(row);
        if (io_.progress) io_.progress->FileDone(path, QFileInfo(path).size());
        return outcome;
    }

private:
    const QStringList& files_;
    const int jobs_;
    BatchIo& io_;
    std::unique_ptr<OrderedConverter> converter_;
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

// An output that could not be written; the description names the file.
class OutputError : public Error {
public:
    using Error::Error;
};

void WriteAll(QIODevice& device, const QByteArray& bytes, const QString& name) {
    if (device.write(bytes) != bytes.size())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(name, device.errorString()));
}

void WriteText(const output::ResultTable& table, QIODevice& device, const QString& name) {
    const std::optional<std::vector<qsizetype>> widths = output::ColumnWidths(table, output::Headers::Counted);
    const output::SaveOutcome saved = output::WriteAlignedText(table, *widths, device, name, {});
    if (!saved.Saved()) throw OutputError(QStringLiteral("cannot write %1: %2").arg(name, saved.description));
}

void WriteJsonLines(const output::ResultTable& table, QIODevice& device, const QString& name) {
    const bool withSource = table.ColumnCount() > 1;
    // Written in slices: a million rows must not wait in one buffer.
    constexpr qsizetype kSliceBytes = 1 << 20;
    QByteArray slice;
    for (qsizetype row = 0; row < table.RowCount(); ++row) {
        QJsonObject object;
        if (withSource) {
            object.insert(QStringLiteral("source"), table.Cell(row, 0));
            object.insert(QStringLiteral("text"), table.Cell(row, 1));
        } else {
            object.insert(QStringLiteral("text"), table.Cell(row, 0));
        }
        slice += QJsonDocument(object).toJson(QJsonDocument::Compact);
        slice += '\n';
        if (slice.size() >= kSliceBytes) {
            WriteAll(device, slice, name);
            slice.clear();
        }
    }
    WriteAll(device, slice, name);
}

void WriteToDevice(const output::ResultTable& table, Format format, QIODevice& device, const QString& name) {
    switch (format) {
    case Format::Text:
        WriteText(table, device, name);
        break;
    case Format::Clipboard:
        WriteAll(device, output::ClipboardText(table).value_or(QString()).toUtf8(), name);
        break;
    case Format::Jsonl:
        WriteJsonLines(table, device, name);
        break;
    case Format::Xlsx:
        throw OutputError(QStringLiteral("a workbook cannot go to %1").arg(name));
    }
}

// The workbook goes to a hidden file beside the target and takes its name
// only once complete, so a failed export leaves an earlier file untouched.
void WriteWorkbookFile(const output::ResultTable& table, const QString& path) {
    const QFileInfo target(path);
    QTemporaryFile reserved(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                            QStringLiteral(".XXXXXX"));
    if (!reserved.open())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(path, reserved.errorString()));
    const QString temporary = reserved.fileName();
    reserved.close();
    const output::WorkbookOutcome written = output::WriteWorkbook(table, temporary);
    if (!written.Written())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(path, written.description));
    // A temporary file is private; the workbook gets the mode of any new file.
    platform::GiveNewFilePermissions(temporary);
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    reserved.setAutoRemove(false);
}

void WriteResults(const platform::ListModel& results, const BatchOptions& options, BatchIo& io) {
    const output::ListModelTable table(results);
    if (options.format == Format::Xlsx) {
        WriteWorkbookFile(table, options.output);
        return;
    }
    if (options.output.isEmpty()) {
        WriteToDevice(table, options.format, *io.out, QStringLiteral("standard output"));
        return;
    }
    QSaveFile file(options.output);
    if (!file.open(QIODevice::WriteOnly))
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(options.output, file.errorString()));
    WriteToDevice(table, options.format, file, options.output);
    if (!file.commit())
        throw OutputError(QStringLiteral("cannot write %1: %2").arg(options.output, file.errorString()));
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
    int inputFailures = 0;
    QStringList items;
    if (options.mode == Mode::TextSet) items = GatherTextSetItems(options, io);
    const QStringList files = GatherInputs(options.inputs, io, inputFailures);
    if (io.progress) io.progress->SetTotal(files.size());
    if (options.mode == Mode::ToText) return RunToText(options, files, inputFailures, io);

    BatchInput input(files, Jobs(options), io);
    platform::ListModel results;
    ResultListSink sink(results);
    BatchReport report(io);
    const RunParts parts{input, sink, report, nullptr};
    RunOptions runOptions;
    runOptions.removeDuplicates = options.removeDuplicates;
    runOptions.showSource = options.showSource;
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
    if (io.progress) io.progress->Clear();
    if (report.MessageShown()) return kExitUsage;
    try {
        WriteResults(results, options, io);
    } catch (const OutputError& failure) {
        io.error(QStringLiteral("plinthor-batch: ") + failure.Description());
        return kExitCannotWrite;
    }
    return report.Failed() || inputFailures ? kExitSomeFailed : kExitOk;
}

}  // namespace plinthor::cli
