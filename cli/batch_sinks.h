// Where plinthor-batch puts a run's results: each format has its sink, and
// each writes as results come, holding only what its format needs.
//   JsonLinesSink  streams one line per result at once
//   AlignedSink    keeps the results compactly (TextTable) until the run
//                  ends, because every column's width must be known before
//                  the first line; then writes the text file's or the
//                  clipboard's aligned text. With context lines it lays them
//                  out as grep does: each line once, a result marked ':' and
//                  a line around one '-', and a "--" row between groups
//   WorkbookSink   streams rows into a workbook (libxlsxwriter's constant
//                  memory mode)
// With "Remove duplicate results" a sink keeps the set of result texts
// (DistinctTexts) and nothing more. Beside the run's own columns a sink may
// add a line column (after the source, before the result) and, with context
// lines, what its format shows of them.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "extract/distinct_texts.h"
#include "extract/run.h"
#include "output/workbook_writer.h"
#include "platform/error.h"
#include "platform/output_file.h"
#include "platform/pod_array.h"
#include "platform/text_table.h"

namespace plinthor::cli {

// An output that could not be written; the description names the file.
class OutputError : public Error {
public:
    using Error::Error;
};

// What a sink writes beside the results.
struct SinkOptions {
    bool removeDuplicates = false;
    bool lineNumber = false;  // a line column in text, clipboard and workbook
    ContextLines context;     // the lines around each result, and its group
};

class BatchSink : public ResultSink {
public:
    explicit BatchSink(const SinkOptions& options) : options_(options) {}

    void Clear() override;
    void SetLayout(bool showSource) override;
    void SetLookingAt(const QString& path) override;
    bool Holds(QStringView text) override { return seen_ && seen_->Contains(text); }
    bool Add(const QString& source, const Result& result) override;

    // Writes what is still to write. Throws OutputError.
    virtual void Finish() = 0;
    // The run ended with a message instead of results: nothing is written.
    virtual void Abandon() {}
    // Results longer than the format holds, written cut short.
    virtual qsizetype CutCells() const { return 0; }

protected:
    virtual bool Write(const QString& source, const Result& result) = 0;
    bool ShowSource() const { return showSource_; }
    const SinkOptions& Options() const { return options_; }
    // The run's headers, with "Line" after the source (or before the
    // results) when line numbers are on, and `beforeResults` just before the
    // results' header.
    QStringList Headers(const QStringList& beforeResults = {}) const;

private:
    SinkOptions options_;
    bool showSource_ = false;
    QStringList headers_;  // the run's own
    std::unique_ptr<DistinctTexts> seen_;
};

class JsonLinesSink final : public BatchSink {
public:
    JsonLinesSink(const SinkOptions& options, QIODevice& out, QString name)
        : BatchSink(options), out_(out), name_(std::move(name)) {}
    void Finish() override;

protected:
    bool Write(const QString& source, const Result& result) override;

private:
    bool Flush();
    QIODevice& out_;
    QString name_;
    QByteArray pending_;
    QString error_;
};

class AlignedSink final : public BatchSink {
public:
    enum class Form { TextFile, Clipboard };
    AlignedSink(const SinkOptions& options, Form form, QIODevice& out, QString name)
        : BatchSink(options), form_(form), out_(out), name_(std::move(name)) {}
    void Clear() override;
    void Finish() override;

    // What a row is, with context lines.
    enum class Row : std::uint8_t { Result, Around, Separator };

protected:
    bool Write(const QString& source, const Result& result) override;

private:
    class Stored;
    void AddRow(const QString& source, qsizetype line, QStringView text, Row kind);
    void AddSeparator();
    // The lines after the last result not written yet, up to `before`.
    void WriteWaitingAfter(qsizetype before);

    Form form_;
    QIODevice& out_;
    QString name_;
    platform::TextTable rows_;       // the source (when shown) and the text
    platform::PodArray<std::uint32_t> lines_;  // with line numbers
    platform::PodArray<Row> kinds_;            // with context lines
    qsizetype sourceWidth_ = 0, lineWidth_ = 0, textWidth_ = 0;  // the longest cell of each
    // Context: the group being written, its last line written, and the lines
    // after its last result that wait for the next result of the group.
    qsizetype group_ = 0;
    qsizetype lastWritten_ = 0;
    QString waitingSource_;
    QStringList waitingAfter_;
    qsizetype waitingFrom_ = 0;
};

class WorkbookSink final : public BatchSink {
public:
    // Writes the workbook into `out`, opened before the run so that an
    // output that cannot be written fails before any conversion. A file is
    // put together in its temporary file beside it, with the library's own
    // scratch files, so one disk holds all of it; a pipe or a device gets the
    // bytes of a workbook put together in the temporary folder. `name` names
    // the output in messages.
    WorkbookSink(const SinkOptions& options, platform::OutputFile& out, QString name);
    ~WorkbookSink() override;
    void Finish() override;
    void Abandon() override;
    qsizetype CutCells() const override { return cutCells_; }

protected:
    bool Write(const QString& source, const Result& result) override;

private:
    void Start();
    platform::OutputFile& out_;
    QString name_;
    platform::OutputFile scratch_;  // for a pipe or a device
    QString path_;                  // where the workbook is put together
    std::unique_ptr<output::WorkbookWriter> writer_;
    qsizetype cutCells_ = 0;
};

}  // namespace plinthor::cli
