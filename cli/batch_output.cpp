/*
 * Builds the sink for the chosen format on top of an Output and makes the two checks a run or
 * merge makes of its output. Text and clipboard share one aligned sink in two forms, while the
 * workbook sink writes through the output file itself.
 */
#include "cli/batch_output.h"

#include <optional>

#include "output/workbook_writer.h"
#include "platform/system.h"

namespace plinthor::cli {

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
        // The workbook sink takes the OutputFile, not its device, since its library writes by
        // name.
        return std::make_unique<WorkbookSink>(sinkOptions, output.File(), output.Name());
    }
    return nullptr;
}

void RefuseOutputAmongInputs(const QString& output, const QStringList& inputs) {
    if (output.isEmpty()) return;
    const std::optional<platform::FileIdentity> out = platform::IdentityOf(output);
    if (!out) return;  // a new file is no input
    // Identities are compared, so differently spelled paths to one file match; an input with no
    // identity never equals `out`.
    for (const QString& input : inputs)
        if (platform::IdentityOf(input) == out) throw UsageError(QStringLiteral("output is one of the inputs: %1").arg(output));
}

bool WarnAboutCutCells(const BatchSink& sink, BatchIo& io) {
    const qsizetype cut = sink.CutCells();
    if (cut == 0) return false;
    // Prefixed with the program name, like the run's other lines on standard error.
    io.error(QStringLiteral("plinthor-batch: ") + output::CutCellsMessage(cut));
    return true;
}

}  // namespace plinthor::cli
