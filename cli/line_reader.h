// Reading what plinthor-batch is handed as lists (--files-from, --text-set-
// file) and shards (--merge) with a bound, so that no input can make it
// read for ever or hold more than a line: /dev/zero, a list of one line of
// a gigabyte, a shard that is not ours. Each stops at the first byte that
// cannot belong to what it reads and names the file and line.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "cli/json_lines.h"

namespace plinthor::cli {

// The lines of a text, one at a time: a line ends at CR LF, CR or LF (in
// any mix); a final line end gives no empty line after it; a UTF-8 byte-
// order mark at the start is dropped. A line longer than `maxLineBytes`
// or holding a NUL (no text file has one) ends the reading.
class LineReader {
public:
    enum class Status { Line, End, TooLong, HasNul, Failed };

    LineReader(QIODevice& device, qsizetype maxLineBytes) : device_(device), maxLineBytes_(maxLineBytes) {}

    // The next line, without its end, in `line`.
    Status Next(QByteArray& line);
    // The number of the line Next() last looked at (from 1).
    qint64 LineNumber() const { return lineNumber_; }
    // Why the reading failed (Status::Failed).
    QString ErrorString() const { return device_.errorString(); }

private:
    bool Fill();

    QIODevice& device_;
    const qsizetype maxLineBytes_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    qint64 lineNumber_ = 0;
    bool started_ = false;
    bool skipLineFeed_ = false;  // a CR ended the last line; an LF right after belongs to it
    bool failed_ = false;
};

// The longest line of a file of text-set items.
inline constexpr qsizetype kLongestItemBytes = qsizetype{1} << 20;

// What a LineReader's stop means, for a message after "FILE:LINE: ".
QString LineReaderStop(LineReader::Status status, qsizetype maxLineBytes, const QString& readError);

// The lines of a --format jsonl shard, one at a time, each checked byte by
// byte as it comes: a byte that cannot continue one of our lines stops the
// reading at once, however long the line would have been.
class ShardLineReader {
public:
    explicit ShardLineReader(QIODevice& device) : device_(device) {}

    // The next result in `result`. False at the end; throws UsageError for
    // anything that is not ours, and Error when the device fails, naming
    // `name` and the line.
    bool Next(const QString& name, JsonLine& result);
    qint64 LineNumber() const { return lineNumber_; }

private:
    QIODevice& device_;
    QByteArray buffer_;
    qsizetype at_ = 0;
    QByteArray line_;
    qint64 lineNumber_ = 0;
    bool ended_ = false;
};

}  // namespace plinthor::cli
