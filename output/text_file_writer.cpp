/*
 * Saves a results table as a column-aligned text file. SaveAlignedText measures column widths and
 * opens the output file. WriteAlignedText then appends the header and each row to a buffer that is
 * encoded and written in chunks. Finally the file is committed on another thread while the caller
 * keeps yielding. A stop or a write failure cancels the file instead. Progress forwards only
 * changed bar positions and texts to the display, and is put back to idle on every return. A false
 * answer from `yield` ends the save as Stopped.
 */
#include "output/text_file_writer.h"

#include <QStringEncoder>

#include <algorithm>
#include <cmath>

#include "output/aligned_text.h"
#include "platform/output_file.h"
#include "platform/paths.h"

namespace plinthor::output {
namespace {

using Status = SaveOutcome::Status;

SaveOutcome Stopped() { return {Status::Stopped, 0, {}}; }

SaveOutcome Failed(int line, const QString& description, const QString& fallback) {
    // An empty error description from the device or file falls back to the caller's own message.
    return {Status::Failed, line, description.isEmpty() ? fallback : description};
}

// Passes only changes on: a million rows move the bar a hundred times, and
// the window need not hear about the rest.
class Progress {
public:
    Progress(Display& display, const Yield& yield) : display_(display), yield_(yield) {}
    void Set(int position, const QString& text) {
        // RowProgress rounds to whole percents, so most rows repeat the last value and are dropped
        // here.
        if (position == position_ && text == text_) return;
        position_ = position;
        text_ = text;
        display_.SetProgress(position, text);
    }
    // The bar's own steps yield before and after they move it.
    bool Step(int position, const QString& text) {
        if (!yield_()) return false;
        Set(position, text);
        return yield_();
    }
    void Idle() {
        display_.SetIdle();
        // Forgetting the last position and text makes the next Set after Idle always reach the
        // display.
        position_ = -1;
        text_.clear();
    }

private:
    Display& display_;
    const Yield& yield_;
    int position_ = -1;
    QString text_;
};

// Encodes and writes in chunks, so a million rows cost a few hundred writes.
class ChunkedWriter {
public:
    explicit ChunkedWriter(QIODevice& device) : device_(device) {}
    QString& Buffer() { return pending_; }
    // The device is touched only once the pending text reaches 64 Ki characters (1 << 16); below
    // that this reports success.
    bool FlushIfFull() { return pending_.size() < kChunk || Flush(); }
    bool Flush() {
        if (pending_.isEmpty()) return true;
        // The whole chunk is encoded at once. A write shorter than the encoded bytes counts as a
        // failure.
        const QByteArray bytes = encoder_(pending_);
        pending_.clear();
        return device_.write(bytes) == bytes.size();
    }

private:
    static constexpr qsizetype kChunk = 1 << 16;
    QIODevice& device_;
    // The locale's encoding, without a byte-order mark.
    QStringEncoder encoder_{QStringConverter::System};
    QString pending_;
};

}  // namespace

QString WritingText(const QString& fileName, qsizetype row) {
    QString text = QStringLiteral("Writing file: ") + fileName;
    // Row 0 gives the bare text; row 3000 gives "Writing file: name (3000)".
    if (row > 0) text += QStringLiteral(" (") + QString::number(row) + u')';
    return text;
}

int RowProgress(qsizetype row, qsizetype rowCount) {
    if (rowCount <= 0) return 100;
    // The bar runs a little ahead on long lists; it never passes 100.
    const double percent = static_cast<double>(row + rowCount / 2000) / static_cast<double>(rowCount) * 100.0;
    return std::min(100, static_cast<int>(std::nearbyint(percent)));
}

SaveOutcome WriteAlignedText(const ResultTable& table, const std::vector<qsizetype>& widths, QIODevice& device,
                             const QString& fileName, Display& display, const Yield& yield) {
    const QString cannotWrite = QStringLiteral("Cannot write the file ") + fileName;
    Progress progress(display, yield);
    ChunkedWriter out(device);

    // Yields once per column before the header; a false answer stops before anything is buffered.
    for (std::size_t k = 0; k < widths.size(); ++k)
        if (!yield()) return Stopped();
    out.Buffer() += HeaderLine(table, widths);
    if (!out.FlushIfFull()) return Failed(save_step::kHeader, device.errorString(), cannotWrite);
    QString text = WritingText(fileName);
    if (!progress.Step(20, text)) return Stopped();

    const qsizetype n = table.RowCount();
    // Rows removed during a yield shrink the table, so the loop stops at the smaller of the
    // starting and the live row count.
    for (qsizetype r = 0; r < n && r < table.RowCount(); ++r) {
        if (!yield() || !AppendRowLine(out.Buffer(), table, r, widths, yield)) return Stopped();
        // The row number in the text changes only every 1000 rows, so Progress sees the same text
        // in between.
        if ((r + 1) % 1000 == 0) text = WritingText(fileName, r + 1);
        // The percentage uses the live row count, so a shrinking list moves the bar forward.
        progress.Set(RowProgress(r + 1, table.RowCount()), text);
        if (!out.FlushIfFull()) return Failed(save_step::kRows, device.errorString(), cannotWrite);
    }
    // Writes the remainder left under a full chunk.
    if (!out.Flush()) return Failed(save_step::kRows, device.errorString(), cannotWrite);
    return {};
}

SaveOutcome SaveAlignedText(const ResultTable& table, const QString& path, Display& display, const Yield& yield) {
    const QString fileName = FileNameOfPath(path);
    Progress progress(display, yield);
    // Every return goes through `finish`, so the bar is put back to idle whatever the outcome.
    const auto finish = [&progress](SaveOutcome outcome) {
        progress.Idle();
        return outcome;
    };

    if (!progress.Step(1, WritingText(fileName))) return finish(Stopped());
    // Widths are measured with the headers counted; no widths means `yield` stopped the measuring.
    const auto widths = ColumnWidths(table, Headers::Counted, yield);
    if (!widths) return finish(Stopped());
    if (!progress.Step(10, WritingText(fileName))) return finish(Stopped());

    platform::OutputFile file = platform::OutputFile::Open(path);
    if (!file.IsOpen())
        return finish(Failed(save_step::kCreate, file.ErrorDescription(), QStringLiteral("Cannot create the file ") + path));
    platform::OutputDevice device(file);
    const SaveOutcome written = WriteAlignedText(table, *widths, device, fileName, display, yield);
    if (!written.Saved()) {
        // A stopped or failed write discards the file instead of committing it.
        file.Cancel();
        return finish(written);
    }
    // The disk may take a while to hold a large file (it is synced before it
    // takes its name).
    if (!RunBesideYielding([&file] { return file.Commit(); }, yield))
        return finish(Failed(save_step::kClose, file.ErrorDescription(), QStringLiteral("Cannot write the file ") + path));
    // Shows the done text at 100 just before `finish` idles the bar.
    progress.Set(100, kDoneProgressText);
    return finish({});
}

SaveOutcome SaveAlignedText(const ResultTable& table, const QString& path, const Yield& yield) {
    // Progress calls go to NoDisplay here, so only `yield` has any effect.
    NoDisplay nothingShown;
    return SaveAlignedText(table, path, nothingShown, yield);
}

}  // namespace plinthor::output
