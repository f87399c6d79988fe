/*
 * Splits a device's bytes into lines under a length bound, and checks merge-shard JSON lines byte
 * by byte as they arrive. LineReader keeps one buffer that is consumed up to at_; Fill compacts it
 * and appends a chunk, and Next scans it for CR, LF or NUL. ShardLineReader overwrites its buffer
 * with each chunk, collects the current line in line_, and feeds every byte to a JsonLinePrefix
 * that lives for one line before parsing it.
 */
#include "cli/line_reader.h"

#include "cli/batch_options.h"
#include "platform/system.h"

namespace plinthor::cli {
namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

}  // namespace

// Compacting moves the unread bytes to the front, so any offset into buffer_ held across this call
// goes stale; after a read error no further read is tried.
bool LineReader::Fill() {
    if (failed_) return false;
    buffer_.remove(0, at_);
    at_ = 0;
    const qsizetype kept = buffer_.size();
    buffer_.resize(kept + kChunkBytes);
    const qint64 got = device_.read(buffer_.data() + kept, kChunkBytes);
    buffer_.resize(kept + std::max<qint64>(got, 0));
    if (got < 0) failed_ = true;
    return got > 0;
}

LineReader::Status LineReader::Next(QByteArray& line) {
    if (!started_) {
        started_ = true;
        // Three bytes are gathered first so that a byte-order mark split across reads is still
        // seen.
        while (buffer_.size() < 3 && Fill()) {}
        if (buffer_.startsWith("\xEF\xBB\xBF")) at_ = 3;
    }
    qsizetype scanned = at_;  // bytes before this are known to hold no line end
    for (;;) {
        // The LF after a CR ending one buffer may arrive only with the next read, so the skip
        // waits until a byte is there.
        if (skipLineFeed_ && at_ < buffer_.size()) {
            skipLineFeed_ = false;
            if (buffer_[at_] == '\n') ++at_;
            scanned = at_;
        }
        for (; scanned < buffer_.size(); ++scanned) {
            const char c = buffer_[scanned];
            if (c == '\0') {
                ++lineNumber_;
                return Status::HasNul;
            }
            if (c != '\r' && c != '\n') continue;
            ++lineNumber_;
            // Exactly maxLineBytes_ bytes still pass; with a bound of 5, "abcdef\n" gives TooLong.
            if (scanned - at_ > maxLineBytes_) return Status::TooLong;
            line = buffer_.mid(at_, scanned - at_);
            at_ = scanned + 1;
            skipLineFeed_ = c == '\r';
            return Status::Line;
        }
        // Checked before reading more, so the buffer never holds much beyond the bound plus one
        // chunk, however long the line runs.
        if (scanned - at_ > maxLineBytes_) {
            ++lineNumber_;
            return Status::TooLong;
        }
        // Kept relative to at_ because Fill moves the bytes down to the start.
        const qsizetype offset = scanned - at_;
        if (!Fill()) {
            if (failed_) {
                ++lineNumber_;
                return Status::Failed;
            }
            // "a\n" gives "a" and then End, not an extra empty line.
            if (at_ >= buffer_.size()) return Status::End;
            ++lineNumber_;
            line = buffer_.mid(at_);
            at_ = buffer_.size();
            return Status::Line;
        }
        scanned = at_ + offset;
    }
}

QString LineReaderStop(LineReader::Status status, qsizetype maxLineBytes, const QString& readError) {
    switch (status) {
    case LineReader::Status::TooLong:
        return QStringLiteral("a line longer than %1 bytes; the file is read no further").arg(maxLineBytes);
    case LineReader::Status::HasNul:
        return QStringLiteral("a NUL character, which no line of text holds; the file is read no further");
    case LineReader::Status::Failed:
        return QStringLiteral("cannot read: %1").arg(readError);
    case LineReader::Status::Line:
    case LineReader::Status::End:
        break;
    }
    return {};
}

bool ShardLineReader::Next(const QString& name, JsonLine& result) {
    if (ended_) return false;
    JsonLinePrefix prefix;
    line_.resize(0);  // keeps its room for the next line
    for (;;) {
        if (at_ >= buffer_.size()) {
            buffer_.resize(kChunkBytes);
            const qint64 got = device_.read(buffer_.data(), kChunkBytes);
            if (got < 0)
                throw Error(QStringLiteral("cannot read %1: %2").arg(name, device_.errorString()));
            buffer_.resize(got);
            at_ = 0;
            if (got == 0) {
                ended_ = true;
                if (line_.isEmpty()) return false;
                break;  // a last line without its line end
            }
        }
        // The line so far, up to its end or the end of what was read.
        const qsizetype start = at_;
        // The prefix outlives each chunk, so a line read in pieces is checked as one; TakeRun
        // stops at an LF or at the first byte no line can hold.
        at_ += prefix.TakeRun(QByteArrayView(buffer_).sliced(at_));
        const bool complete = at_ < buffer_.size() && buffer_[at_] == '\n';
        // The bad byte is kept in line_ so the message can point at it; the parser's reason wins
        // when it gives one, else a 7-byte line_ reports byte 7.
        if (at_ < buffer_.size() && !complete) {
            line_.append(buffer_.constData() + start, at_ + 1 - start);
            ++lineNumber_;
            QString why;
            JsonLine ignored;
            ParseJsonLine(line_, ignored, why);
            if (why.isEmpty()) why = QStringLiteral("byte %1 cannot come there").arg(line_.size());
            throw UsageError(QStringLiteral("%1:%2: not a line of --format jsonl: %3").arg(name).arg(lineNumber_).arg(why));
        }
        line_.append(buffer_.constData() + start, at_ - start);
        if (complete) {
            ++at_;
            break;
        }
    }
    ++lineNumber_;
    // A CR before the LF is dropped, so CR LF line ends parse like LF.
    if (line_.endsWith('\r')) line_.chop(1);
    QString why;
    if (!ParseJsonLine(line_, result, why))
        throw UsageError(QStringLiteral("%1:%2: not a line of --format jsonl: %3").arg(name).arg(lineNumber_).arg(why));
    return true;
}

}  // namespace plinthor::cli
