#include "cli/batch_sinks.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryFile>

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

WorkbookSink::WorkbookSink(bool removeDuplicates, QString path) : BatchSink(removeDuplicates), path_(std::move(path)) {}

WorkbookSink::~WorkbookSink() { Abandon(); }

void WorkbookSink::Start() {
    // The workbook is made in a private file and then written to its place
    // as any output is (a file replaced only once complete, a pipe or a
    // device written into), so a failed export leaves an earlier file as it
    // was.
    QTemporaryFile reserved(QDir::tempPath() + QStringLiteral("/plinthor-workbook-XXXXXX.xlsx"));
    if (!reserved.open()) throw OutputError(CannotWrite(path_, reserved.errorString()));
    reserved.setAutoRemove(false);
    temporary_ = reserved.fileName();
    reserved.close();
    writer_ = std::make_unique<output::WorkbookWriter>(temporary_, Headers());
}

bool WorkbookSink::Write(const QString& source, QStringView text) {
    if (!writer_) Start();
    return writer_->AddRow(ShowSource() ? QStringList{source, text.toString()} : QStringList{text.toString()});
}

void WorkbookSink::Finish() {
    if (!writer_) Start();
    const output::WorkbookOutcome written = writer_->Close();
    writer_.reset();
    if (!written.Written()) {
        QFile::remove(temporary_);
        throw OutputError(CannotWrite(path_, written.description));
    }
    QFile made(temporary_);
    platform::OutputFile out = platform::OutputFile::Open(path_);
    bool ok = made.open(QIODevice::ReadOnly) && out.IsOpen();
    while (ok && !made.atEnd()) {
        const QByteArray chunk = made.read(qint64{1} << 20);
        ok = !chunk.isEmpty() && out.Write(chunk);
    }
    ok = ok && out.Commit();
    const QString why = !out.ErrorDescription().isEmpty() ? out.ErrorDescription() : made.errorString();
    made.remove();
    temporary_.clear();
    if (!ok) throw OutputError(CannotWrite(path_, why));
}

void WorkbookSink::Abandon() {
    if (writer_) writer_->Cancel();
    writer_.reset();
    if (!temporary_.isEmpty()) QFile::remove(temporary_);
    temporary_.clear();
}

}  // namespace plinthor::cli
