/*
 * Draws one updating status line on a terminal stream, showing files done, throughput and the
 * current file name. FileDone redraws it under a throttle, and Clear erases it so another message
 * starts on a clean line. Both write a carriage return and the erase-to-line-end escape first.
 */
#include "cli/progress.h"

#include "cli/terminal_text.h"
#include "platform/paths.h"
#include "platform/system.h"

namespace plinthor::cli {
namespace {

constexpr qint64 kRedrawMs = 100;
constexpr int kDefaultWidth = 80;

int TerminalWidth(std::FILE* stream) {
    const int columns = platform::TerminalColumns(stream);
    return columns > 0 ? columns : kDefaultWidth;
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* stream, qsizetype total) : stream_(stream), total_(total) {
    started_.start();
    drawn_.start();
}

QString ProgressLine::Text(qsizetype done, qsizetype total, double megabytesPerSecond, const QString& name,
                           int width) {
    QString line = QStringLiteral("[%1/%2] %3 MB/s ").arg(done).arg(total).arg(megabytesPerSecond, 0, 'f', 1);
    // The last column stays free: writing into it wraps some terminals.
    const qsizetype room = width - 1 - line.size();
    if (room >= name.size()) return line + name;
    // With width 40 the prefix "[3/10] 12.5 MB/s " leaves room 22, so a 30-character name shows as
    // "..." plus its last 19 characters.
    if (room > 3) return line + QStringLiteral("...") + name.right(room - 3);
    return line.left(std::max<qsizetype>(width - 1, 0));
}

void ProgressLine::FileDone(const QString& path, qint64 bytes) {
    ++done_;
    bytes_ += bytes;
    // Redraws at most every 100 ms, but the first draw and the one where done_ reaches total_
    // always show.
    if (shown_ && drawn_.elapsed() < kRedrawMs && done_ < total_) return;
    drawn_.restart();
    // Elapsed time counts as at least 1 ms, so the rate never divides by zero.
    const double seconds = std::max<qint64>(started_.elapsed(), 1) / 1000.0;
    const QString text = Text(done_, total_, static_cast<double>(bytes_) / 1e6 / seconds,
                              EscapedForTerminal(FileNameOfPath(path)), TerminalWidth(stream_));
    platform::WriteMessage(stream_, QStringLiteral("\r\033[K") + text);
    std::fflush(stream_);
    shown_ = true;
}

void ProgressLine::Clear() {
    if (!shown_) return;
    platform::WriteMessage(stream_, QStringLiteral("\r\033[K"));
    std::fflush(stream_);
    shown_ = false;
}

}  // namespace plinthor::cli
