#include "cli/merge.h"

#include <QFile>

#include <memory>

#include "cli/batch_inputs.h"
#include "cli/batch_output.h"
#include "cli/json_lines.h"
#include "cli/line_reader.h"
#include "cli/terminal_text.h"
#include "extract/result_adder.h"
#include "filelist/folder_scan.h"

namespace plinthor::cli {
namespace {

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

}  // namespace

int RunMerge(const BatchOptions& options, BatchIo& io) {
    QStringList shards;
    for (const BatchOptions::Input& shard : options.inputs) {
        if (!shard.undecodable.isEmpty())
            throw UsageError(QStringLiteral("%1: %2").arg(EscapedName(shard.undecodable), kNameNotInEncoding));
        if (shard.path != kStandardInput) shards << shard.path;
    }
    RefuseOutputAmongInputs(options.output, shards);
    Output output(options, io);
    const std::unique_ptr<BatchSink> sink = MakeSink(options, output);
    ShardReader reader(*sink, options);
    try {
        for (const BatchOptions::Input& shard : options.inputs) {
            if (shard.path == kStandardInput) {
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

}  // namespace plinthor::cli
