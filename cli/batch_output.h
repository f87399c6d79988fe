// Where plinthor-batch's results go: standard output, or a file replaced
// only once it is complete (platform::OutputFile), with the sink of the
// chosen format; and the two checks every run and merge makes of its output.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

#include "cli/batch_options.h"
#include "cli/batch_run.h"
#include "cli/batch_sinks.h"
#include "platform/output_file.h"

namespace plinthor::cli {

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

// The sink of the chosen format, writing to `output`.
std::unique_ptr<BatchSink> MakeSink(const BatchOptions& options, Output& output);

// An output that is one of the inputs would replace it with the results.
// Same file means the same file on the disk, however the paths are spelled.
// Throws UsageError before anything is read or written.
void RefuseOutputAmongInputs(const QString& output, const QStringList& inputs);

// Says what a workbook could not hold; true when something was said.
bool WarnAboutCutCells(const BatchSink& sink, BatchIo& io);

}  // namespace plinthor::cli
