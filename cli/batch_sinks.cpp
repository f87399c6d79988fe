#include "cli/batch_sinks.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>

#include <algorithm>

#include "cli/json_lines.h"
#include "output/aligned_text.h"
#include "output/result_table.h"
#include "output/text_file_writer.h"
#include "platform/output_file.h"

namespace plinthor::cli {
namespace {

// Written in slices: ten million results must not wait in one buffer.
constexpr qsizetype kSliceBytes = qsizetype{1} << 20;

QString CannotWrite(const QString& name, const QString& why) {
    return QStringLiteral("cannot write %1: %2").arg(name, why);
}

// The kept results as the aligned writers read them.
class StoredTable final : public output::ResultTable {
public:
    StoredTable(const platform::TextTable& rows, const QStringList& headers) : rows_(rows), headers_(headers) {}
    int ColumnCount() const override { return static_cast<int>(std::max<qsizetype>(1, headers_.size())); }
    QString Header(int column) const override { return headers_.value(column); }
    qsizetype RowCount() const override { return rows_.RowCount(); }
    QString Cell(qsizetype row, int column) const override { return rows_.Text(row, column); }

private:
    const platform::TextTable& rows_;
    const QStringList& headers_;
};

}  // namespace

// ------------------------------------------------------------ BatchSink

void BatchSink::Clear() {
    if (seen_) seen_ = std::make_unique<DistinctTexts>();
}

void BatchSink::SetLayout(bool showSource) {
    showSource_ = showSource;
    headers_.clear();
    for (const ResultColumn& column : ResultColumns(showSource)) headers_ << column.header;
    if (removeDuplicates_ && !seen_) seen_ = std::make_unique<DistinctTexts>();
}

void BatchSink::SetLookingAt(const QString&) {
    // The text-set run shows its progress in the first header and ends with
    // "Results" there; a batch writes the header only once, so it takes the
    // header the run ends with.
    if (!headers_.isEmpty()) headers_[0] = LookingAtHeader(QString());
}

bool BatchSink::Add(const QString& source, QStringView text) {
    if (seen_) seen_->Insert(text);
    return Write(source, text);
}

// ------------------------------------------------------------ JSON lines

bool JsonLinesSink::Write(const QString& source, QStringView text) {
    AppendJsonLine(pending_, source, ShowSource(), text);
    return pending_.size() < kSliceBytes || Flush();
}

bool JsonLinesSink::Flush() {
    if (!error_.isNull()) return false;
    if (!pending_.isEmpty() && out_.write(pending_) != pending_.size()) {
        error_ = out_.errorString();
        return false;
    }
    pending_.clear();
    return true;
}

void JsonLinesSink::Finish() {
    if (!Flush()) throw OutputError(CannotWrite(name_, error_));
}

// ------------------------------------------------------------ aligned text

void AlignedSink::Clear() {
    BatchSink::Clear();
    rows_.Clear();
    widths_.clear();
}

bool AlignedSink::Write(const QString& source, QStringView text) {
    widths_.resize(ShowSource() ? 2 : 1, 0);
    if (ShowSource()) {
        rows_.Append(source);
        rows_.SetLastSecond(text);
        widths_[0] = std::max(widths_[0], source.size());
        widths_[1] = std::max(widths_[1], text.size());
    } else {
        rows_.Append(text);
        widths_[0] = std::max(widths_[0], text.size());
    }
    return true;
}

void AlignedSink::Finish() {
    const StoredTable table(rows_, Headers());
    std::vector<qsizetype> widths = widths_;
    widths.resize(static_cast<std::size_t>(table.ColumnCount()), 0);
    if (form_ == Form::TextFile) {
        for (std::size_t k = 0; k < widths.size(); ++k)
            widths[k] = std::max(widths[k], table.Header(static_cast<int>(k)).size());
        const output::SaveOutcome saved = output::WriteAlignedText(table, widths, out_, name_, {});
        if (!saved.Saved()) throw OutputError(CannotWrite(name_, saved.description));
        return;
    }
    // The clipboard's text, line after line, in the system's encoding.
    QStringEncoder encode(QStringConverter::System);
    QString lines;
    const auto write = [&] {
        const QByteArray bytes = encode(lines);
        lines.clear();
        if (out_.write(bytes) != bytes.size()) throw OutputError(CannotWrite(name_, out_.errorString()));
    };
    for (qsizetype r = 0; r < table.RowCount(); ++r) {
        output::AppendClipboardLine(lines, table, r, widths);
        if (lines.size() >= kSliceBytes) write();
    }
    write();
}

// ------------------------------------------------------------ workbook

WorkbookSink::WorkbookSink(bool removeDuplicates, platform::OutputFile& out, QString name)
    : BatchSink(removeDuplicates), out_(out), name_(std::move(name)) {}

WorkbookSink::~WorkbookSink() { Abandon(); }

void WorkbookSink::Start() {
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
    // The workbook library opens the file by its name, for itself alone.
    platform::OutputFile& made = scratch_.IsOpen() ? scratch_ : out_;
    if (!made.ReleaseToWriterByName()) throw OutputError(CannotWrite(name_, made.ErrorDescription()));
    writer_ = std::make_unique<output::WorkbookWriter>(path_, Headers());
}

bool WorkbookSink::Write(const QString& source, QStringView text) {
    if (!writer_) Start();
    return writer_->AddRow(ShowSource() ? QStringList{source, text.toString()} : QStringList{text.toString()});
}

void WorkbookSink::Finish() {
    if (!writer_) Start();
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
    while (ok && !made.atEnd()) {
        const QByteArray chunk = made.read(qint64{1} << 20);
        ok = !chunk.isEmpty() && out_.Write(chunk);
    }
    const QString why = !out_.ErrorDescription().isEmpty() ? out_.ErrorDescription() : made.errorString();
    made.close();
    scratch_.Cancel();
    if (!ok) throw OutputError(CannotWrite(name_, why));
}

void WorkbookSink::Abandon() {
    if (writer_) writer_->Cancel();
    writer_.reset();
    scratch_.Cancel();
}

}  // namespace plinthor::cli
