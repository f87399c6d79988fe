// The progress line of plinthor-batch on a terminal: files done of all,
// megabytes per second and the file just read, redrawn in place a few
// times a second so a run over many small files does not spend its time
// writing to the terminal.
#pragma once

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace plinthor::cli {

class ProgressLine {
public:
    // Draws on `stream` (a terminal); `total` files are expected.
    explicit ProgressLine(std::FILE* stream, qsizetype total = 0);
    ~ProgressLine() { Clear(); }
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void SetTotal(qsizetype total) { total_ = total; }
    // One more file done; `bytes` is its size.
    void FileDone(const QString& path, qint64 bytes);
    // Removes the line, so a message can take its place.
    void Clear();

    // The line's text, fitted into `width` columns.
    static QString Text(qsizetype done, qsizetype total, double megabytesPerSecond, const QString& name, int width);

private:
    std::FILE* stream_;
    qsizetype total_ = 0;
    qsizetype done_ = 0;
    qint64 bytes_ = 0;
    QElapsedTimer started_;
    QElapsedTimer drawn_;
    bool shown_ = false;
};

}  // namespace plinthor::cli
