/*
 * Turns each result of a batch run into one of three outputs: JSON lines flushed to the device in
 * slices of about a megabyte, aligned text held in compact rows until Finish knows every column's
 * width, or a workbook streamed row by row through a WorkbookWriter. The run calls Clear,
 * SetLayout and Add on the shared BatchSink base. The base keeps the headers and, with duplicates
 * removed, the set of texts seen, then hands each result to the format's Write. Finish must come
 * last and throws OutputError when the output cannot be written; Abandon drops a workbook that is
 * not to be kept.
 */
#include "cli/batch_sinks.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>
#include <limits>

#include "cli/json_lines.h"
#include "output/aligned_text.h"
#include "output/result_table.h"
#include "output/text_file_writer.h"
#include "platform/output_file.h"

namespace plinthor::cli {
namespace {

// Written in slices: ten million results must not wait in one buffer.
constexpr qsizetype kSliceBytes = qsizetype{1} << 20;

// Every write failure reads the same way, "cannot write " then the output's name, a colon and the
// reason, so the message names the output first.
QString CannotWrite(const QString& name, const QString& why) {
    return QStringLiteral("cannot write %1: %2").arg(name, why);
}

// The lines of a workbook's context cell.
QString JoinedLines(const QStringList* lines) { return lines ? lines->join(u'\n') : QString(); }

}  // namespace

// ------------------------------------------------------------ BatchSink

void BatchSink::Clear() {
    // Starts a fresh set of seen texts only when one exists, so a sink made without "Remove
    // duplicate results" never gets one here; SetLayout is where the set is first made.
    if (seen_) seen_ = std::make_unique<DistinctTexts>();
}

// Rebuilds the headers from the run's columns each time, since showing the source adds a column;
// the set of seen texts is made once and kept across later layouts.
void BatchSink::SetLayout(bool showSource) {
    showSource_ = showSource;
    headers_.clear();
    for (const ResultColumn& column : ResultColumns(showSource)) headers_ << column.header;
    if (options_.removeDuplicates && !seen_) seen_ = std::make_unique<DistinctTexts>();
}

void BatchSink::SetLookingAt(const QString&) {
    // The text-set run shows its progress in the first header and ends with
    // "Results" there; a batch writes the header only once, so it takes the
    // header the run ends with.
    if (!headers_.isEmpty()) headers_[0] = LookingAtHeader(QString());
}

// Returns nothing until SetLayout has given headers. Each insert goes just before the last header,
// the results', so the inserted ones keep their order: with {Source, Results}, line numbers on and
// one empty extra, this gives {Source, Line, "", Results}.
QStringList BatchSink::Headers(const QStringList& beforeResults) const {
    QStringList headers = headers_;
    if (headers.isEmpty()) return headers;
    QStringList inserted;
    if (options_.lineNumber) inserted << QStringLiteral("Line");
    inserted << beforeResults;
    for (qsizetype i = 0; i < inserted.size(); ++i) headers.insert(headers.size() - 1, inserted[i]);
    return headers;
}

// The text goes into the seen set before it is written, so Holds reports it for every later result
// of the run, even when Write fails.
bool BatchSink::Add(const QString& source, const Result& result) {
    if (seen_) seen_->Insert(result.text);
    return Write(source, result);
}

// ------------------------------------------------------------ JSON lines

bool JsonLinesSink::Write(const QString& source, const Result& result) {
    // With context lines the source goes too, shown or not: --merge tells
    // the files apart by it.
    AppendJsonLine(pending_, source, ShowSource() || Options().context.on, result, Options().context.on);
    // Results gather in pending_; once it reaches a megabyte the slice is written, and the result
    // is false if that write failed.
    return pending_.size() < kSliceBytes || Flush();
}

bool JsonLinesSink::Flush() {
    // An earlier failure stays: once error_ is set, every later flush fails without writing, and
    // Finish reports that first error.
    if (!error_.isNull()) return false;
    // A short write counts as a failure, with the device's own description kept for the message.
    if (!pending_.isEmpty() && out_.write(pending_) != pending_.size()) {
        error_ = out_.errorString();
        return false;
    }
    pending_.clear();
    return true;
}

void JsonLinesSink::Finish() {
    // Writes the last, partial slice; any failure, now or earlier, becomes an OutputError naming
    // the output.
    if (!Flush()) throw OutputError(CannotWrite(name_, error_));
}

// ------------------------------------------------------------ aligned text

// The kept rows as the aligned writers read them: the source (when shown),
// the line (when asked for), the mark (with context) and the text.
class AlignedSink::Stored final : public output::ResultTable {
public:
    // The columns follow the order Headers builds: the source, Line, then the mark (whose header
    // is the empty string Finish passes in), then the text.
    Stored(const AlignedSink& sink, QStringList headers) : sink_(sink), headers_(std::move(headers)) {
        const SinkOptions& o = sink.Options();
        if (sink.ShowSource()) columns_.push_back(Column::Source);
        if (o.lineNumber) columns_.push_back(Column::Line);
        if (o.context.on) columns_.push_back(Column::Mark);
        columns_.push_back(Column::Text);
    }
    int ColumnCount() const override { return static_cast<int>(columns_.size()); }
    // value() gives an empty header for a column past the headers.
    QString Header(int column) const override { return headers_.value(column); }
    qsizetype RowCount() const override { return sink_.rows_.RowCount(); }
    bool IsSeparator(qsizetype row) const override {
        // kinds_ holds entries only with context lines, so without them no row is a separator.
        return !sink_.kinds_.empty() && sink_.kinds_[static_cast<std::size_t>(row)] == Row::Separator;
    }
    QString Cell(qsizetype row, int column) const override {
        if (IsSeparator(row)) return {};
        switch (columns_[static_cast<std::size_t>(column)]) {
        case Column::Source: return sink_.rows_.Text(row, 0);
        case Column::Line: return QString::number(sink_.lines_[static_cast<std::size_t>(row)]);
        case Column::Mark:
            return sink_.kinds_[static_cast<std::size_t>(row)] == Row::Result ? QStringLiteral(":") : QStringLiteral("-");
        // With the source shown, each row holds two texts, the source first, so the text is the
        // second.
        case Column::Text: return sink_.rows_.Text(row, sink_.ShowSource() ? 1 : 0);
        }
        return {};
    }
    std::vector<qsizetype> Widths() const {
        std::vector<qsizetype> widths;
        // The widths are the longest cells AddRow saw, the mark always one character; headers are
        // not counted here.
        for (const Column c : columns_)
            widths.push_back(c == Column::Source ? sink_.sourceWidth_
                             : c == Column::Line ? sink_.lineWidth_
                             : c == Column::Mark ? 1
                                                 : sink_.textWidth_);
        return widths;
    }

private:
    enum class Column { Source, Line, Mark, Text };
    const AlignedSink& sink_;
    QStringList headers_;
    std::vector<Column> columns_;
};

// Empties every store and the context state, so the next result starts a new group with nothing
// waiting.
void AlignedSink::Clear() {
    BatchSink::Clear();
    rows_.Clear();
    lines_.release();
    kinds_.release();
    sourceWidth_ = lineWidth_ = textWidth_ = 0;
    group_ = lastWritten_ = waitingFrom_ = 0;
    waitingAfter_.clear();
}

// Keeps one row per line shown and tracks each column's widest cell as it goes, so Finish needs no
// second pass over the rows.
void AlignedSink::AddRow(const QString& source, qsizetype line, QStringView text, Row kind) {
    if (ShowSource()) {
        rows_.Append(source);
        rows_.SetLastSecond(text);
        sourceWidth_ = std::max(sourceWidth_, source.size());
    } else {
        rows_.Append(text);
    }
    textWidth_ = std::max(textWidth_, text.size());
    if (Options().lineNumber) {
        lines_.push_back(static_cast<std::uint32_t>(line));
        qsizetype digits = 1;
        for (qsizetype n = line; n >= 10; n /= 10) ++digits;
        lineWidth_ = std::max(lineWidth_, digits);
    }
    if (Options().context.on) kinds_.push_back(kind);
}

void AlignedSink::AddSeparator() {
    // A separator puts an entry in every store, so the row indexes of rows_, lines_ and kinds_
    // stay in step; Write calls it only with context lines on.
    rows_.Append(QStringView());
    if (ShowSource()) rows_.SetLastSecond(QStringView());
    if (Options().lineNumber) lines_.push_back(0);
    kinds_.push_back(Row::Separator);
}

void AlignedSink::WriteWaitingAfter(qsizetype before) {
    for (qsizetype i = 0; i < waitingAfter_.size(); ++i) {
        const qsizetype line = waitingFrom_ + i;
        if (line >= before) break;
        if (line > lastWritten_) {
            AddRow(waitingSource_, line, waitingAfter_[i], Row::Around);
            lastWritten_ = line;
        }
    }
    // The lines past `before` are dropped; the new result sets its own waiting lines.
    waitingAfter_.clear();
}

bool AlignedSink::Write(const QString& source, const Result& result) {
    if (!Options().context.on) {
        AddRow(source, result.line, result.text, Row::Result);
        return true;
    }
    // Each line once, in order: the lines after a result wait, since the next
    // result of its group may be one of them.
    if (result.group != group_) {
        // A new group first writes all the previous group's waiting lines, then a separator row
        // unless group_ is still 0 from Clear; lastWritten_ restarts at 0 so the new group's lines
        // are written again.
        WriteWaitingAfter(std::numeric_limits<qsizetype>::max());
        if (group_ != 0) AddSeparator();
        group_ = result.group;
        lastWritten_ = 0;
    } else {
        // In the same group only the waiting lines above this result are written, so no line comes
        // twice or out of order.
        WriteWaitingAfter(result.line);
    }
    const qsizetype beforeCount = result.before ? result.before->size() : 0;
    for (qsizetype i = 0; i < beforeCount; ++i) {
        const qsizetype line = result.line - beforeCount + i;
        if (line > lastWritten_) AddRow(source, line, (*result.before)[i], Row::Around);
    }
    AddRow(source, result.line, result.text, Row::Result);
    lastWritten_ = std::max(lastWritten_, result.line);
    waitingSource_ = source;
    waitingAfter_ = result.after ? *result.after : QStringList();
    // This result's after lines wait, numbered from the line below it, until the next result or
    // Finish.
    waitingFrom_ = result.line + 1;
    return true;
}

void AlignedSink::Finish() {
    // Writes the last group's waiting lines before the table is read.
    WriteWaitingAfter(std::numeric_limits<qsizetype>::max());
    // With context lines, an empty header goes before the results' header, for the mark column.
    const Stored table(*this, Headers(Options().context.on ? QStringList{QString()} : QStringList()));
    std::vector<qsizetype> widths = table.Widths();
    if (form_ == Form::TextFile) {
        // Only the text file widens columns to their headers.
        for (std::size_t k = 0; k < widths.size(); ++k)
            widths[k] = std::max(widths[k], table.Header(static_cast<int>(k)).size());
        NoDisplay nothingShown;
        const output::SaveOutcome saved = output::WriteAlignedText(table, widths, out_, name_, nothingShown);
        if (!saved.Saved()) throw OutputError(CannotWrite(name_, saved.description));
        return;
    }
    // The clipboard's text, line after line, in the system's encoding.
    QStringEncoder encode(QStringConverter::System);
    QString lines;
    // Each slice is encoded and written at once; the threshold counts UTF-16 units of the text,
    // not bytes, and a short write throws.
    const auto write = [&] {
        const QByteArray bytes = encode(lines);
        lines.clear();
        if (out_.write(bytes) != bytes.size()) throw OutputError(CannotWrite(name_, out_.errorString()));
    };
    for (qsizetype r = 0; r < table.RowCount(); ++r) {
        output::AppendClipboardLine(lines, table, r, widths);
        if (lines.size() >= kSliceBytes) write();
    }
    // The last slice, possibly empty.
    write();
}

// ------------------------------------------------------------ workbook

WorkbookSink::WorkbookSink(const SinkOptions& options, platform::OutputFile& out, QString name)
    : BatchSink(options), out_(out), name_(std::move(name)) {}

// A workbook that was not finished is cancelled on destruction.
WorkbookSink::~WorkbookSink() { Abandon(); }

void WorkbookSink::Start() {
    // An empty path means the output has no temporary file of its own.
    path_ = out_.TemporaryPath();
    if (path_.isEmpty()) {
        // A workbook is a zip file, put together with seeks: a pipe or a
        // device gets it once it is whole.
        scratch_ = platform::OutputFile::OpenWithNamedTemporary(QDir::tempPath() +
                                                                QStringLiteral("/plinthor-workbook.xlsx"));
        if (!scratch_.IsOpen())
            throw OutputError(CannotWrite(name_, QStringLiteral("no temporary file in %1: %2")
                                                     .arg(QDir::tempPath(), scratch_.ErrorDescription())));
        path_ = scratch_.TemporaryPath();
    }
    QStringList headers = Headers();
    if (Options().context.on) headers << QStringLiteral("Lines Before") << QStringLiteral("Lines After");
    // The workbook library opens the file by its name, for itself alone.
    platform::OutputFile& made = scratch_.IsOpen() ? scratch_ : out_;
    // Fails before any row when the file cannot be handed over to the writer.
    if (!made.ReleaseToWriterByName()) throw OutputError(CannotWrite(name_, made.ErrorDescription()));
    writer_ = std::make_unique<output::WorkbookWriter>(path_, headers);
}

bool WorkbookSink::Write(const QString& source, const Result& result) {
    // The workbook is begun with the first result, or by Finish when there is none, so an empty
    // run still gets a workbook with its headers.
    if (!writer_) Start();
    // Each text in UTF-8 once, straight into the writer; a file's path once
    // for all its results.
    QByteArrayView cells[5];
    // At most five cells: source, line, text, lines before, lines after. The views point into
    // members, so the bytes live until AddRow returns.
    std::size_t n = 0;
    if (ShowSource()) {
        // Consecutive results of one file reuse the converted path.
        if (source != source_) {
            source_ = source;
            sourceUtf8_ = source.toUtf8();
        }
        cells[n++] = sourceUtf8_;
    }
    if (Options().lineNumber) {
        line_.setNum(result.line);
        cells[n++] = line_;
    }
    text_ = result.text.toUtf8();
    cells[n++] = text_;
    if (Options().context.on) {
        before_ = JoinedLines(result.before).toUtf8();
        after_ = JoinedLines(result.after).toUtf8();
        cells[n++] = before_;
        cells[n++] = after_;
    }
    return writer_->AddRow(std::span(cells, n));
}

void WorkbookSink::Finish() {
    if (!writer_) Start();
    // The count of cells cut short is kept even when closing fails.
    const output::WorkbookOutcome written = writer_->Close();
    writer_.reset();
    cutCells_ = written.cutCells;
    if (!written.Written()) {
        scratch_.Cancel();
        throw OutputError(CannotWrite(name_, QStringLiteral("%1 (the workbook is put together in %2)")
                                                 .arg(written.description, QFileInfo(path_).absolutePath())));
    }
    if (!scratch_.IsOpen()) return;  // made in the output's own temporary file
    QFile made(path_);
    bool ok = made.open(QIODevice::ReadOnly);
    // Copies the workbook from the temporary folder in megabyte chunks; an empty read before the
    // end counts as a failure.
    while (ok && !made.atEnd()) {
        const QByteArray chunk = made.read(qint64{1} << 20);
        ok = !chunk.isEmpty() && out_.Write(chunk);
    }
    // The output's error is preferred; without one, the failure was in reading the scratch file.
    const QString why = !out_.ErrorDescription().isEmpty() ? out_.ErrorDescription() : made.errorString();
    made.close();
    // The scratch file is cancelled whether the copy worked or not.
    scratch_.Cancel();
    if (!ok) throw OutputError(CannotWrite(name_, why));
}

void WorkbookSink::Abandon() {
    // After Finish, writer_ is already empty and only the scratch file is cancelled.
    if (writer_) writer_->Cancel();
    writer_.reset();
    scratch_.Cancel();
}

}  // namespace plinthor::cli
