// Where plinthor-batch puts a run's results: each format has its sink, and
// each writes as results come, holding only what its format needs.
//   JsonLinesSink  streams one line per result at once
//   AlignedSink    keeps the results compactly (TextTable) until the run
//                  ends, because every column's width must be known before
//                  the first line; then writes the text file's or the
//                  clipboard's aligned text
//   WorkbookSink   streams rows into a workbook (libxlsxwriter's constant
//                  memory mode)
// With "Remove duplicate results" a sink keeps the set of result texts
// (DistinctTexts) and nothing more.
#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

#include "extract/distinct_texts.h"
#include "extract/run.h"
#include "output/workbook_writer.h"
#include "platform/error.h"
#include "platform/output_file.h"
#include "platform/text_table.h"

namespace plinthor::cli {

// An output that could not be written; the description names the file.
class OutputError : public Error {
public:
    using Error::Error;
};

class BatchSink : public ResultSink {
public:
    explicit BatchSink(bool removeDuplicates) : removeDuplicates_(removeDuplicates) {}

    void Clear() override;
    void SetLayout(bool showSource) override;
    void SetLookingAt(const QString& path) override;
    bool Holds(QStringView text) override { return seen_ && seen_->Contains(text); }
    bool Add(const QString& source, QStringView text) override;

    // Writes what is still to write. Throws OutputError.
    virtual void Finish() = 0;
    // The run ended with a message instead of results: nothing is written.
    virtual void Abandon() {}
    // Results longer than the format holds, written cut short.
    virtual qsizetype CutCells() const { return 0; }

protected:
    virtual bool Write(const QString& source, QStringView text) = 0;
    bool ShowSource() const { return showSource_; }
    const QStringList& Headers() const { return headers_; }

private:
    bool removeDuplicates_;
    bool showSource_ = false;
    QStringList headers_;
    std::unique_ptr<DistinctTexts> seen_;
};

class JsonLinesSink final : public BatchSink {
public:
    JsonLinesSink(bool removeDuplicates, QIODevice& out, QString name)
        : BatchSink(removeDuplicates), out_(out), name_(std::move(name)) {}
    void Finish() override;

protected:
    bool Write(const QString& source, QStringView text) override;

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
    AlignedSink(bool removeDuplicates, Form form, QIODevice& out, QString name)
        : BatchSink(removeDuplicates), form_(form), out_(out), name_(std::move(name)) {}
    void Clear() override;
    void Finish() override;

protected:
    bool Write(const QString& source, QStringView text) override;

private:
    Form form_;
    QIODevice& out_;
    QString name_;
    platform::TextTable rows_;
    std::vector<qsizetype> widths_;  // the longest cell of each column
};

class WorkbookSink final : public BatchSink {
public:
    // Writes the workbook into `out`, opened before the run so that an
    // output that cannot be written fails before any conversion. A file is
    // put together in its temporary file beside it, with the library's own
    // scratch files, so one disk holds all of it; a pipe or a device gets the
    // bytes of a workbook put together in the temporary folder. `name` names
    // the output in messages.
    WorkbookSink(bool removeDuplicates, platform::OutputFile& out, QString name);
    ~WorkbookSink() override;
    void Finish() override;
    void Abandon() override;
    qsizetype CutCells() const override { return cutCells_; }

protected:
    bool Write(const QString& source, QStringView text) override;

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
