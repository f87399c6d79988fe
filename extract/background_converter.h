// BackgroundConverter converts RTF files on a worker thread, so the window
// thread never waits inside a conversion: while it handles the lines of one
// file, the next file is already being converted, and while it waits for a
// big file the window keeps repainting. What the user sees is the same as
// converting one file after another.
#pragma once

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "extract/text_pieces.h"

namespace plinthor {

struct ConversionOutcome {
    bool ok = false;
    bool abandoned = false;  // the caller stopped waiting
    QString text;            // the whole text, unless it comes as `pieces`
    std::unique_ptr<TextPieces> pieces;
    QString error;  // the failure's description when !ok

    // The text, whichever way it came (once).
    std::unique_ptr<TextPieces> TakeText();
};

class RtfFileConverter;

// Converts `path` with `converter`, turning every failure into the outcome's
// error.
ConversionOutcome ConvertToOutcome(RtfFileConverter& converter, const QString& path);

class BackgroundConverter {
public:
    BackgroundConverter();
    ~BackgroundConverter();
    BackgroundConverter(const BackgroundConverter&) = delete;
    BackgroundConverter& operator=(const BackgroundConverter&) = delete;

    // Starts converting `path` ahead of need (at most one file ahead).
    void Prefetch(const QString& path);

    // The outcome for `path`, converting it now if it was not prefetched.
    // `whileWaiting` runs every few milliseconds until the outcome is ready;
    // when it returns false the wait ends with an abandoned outcome.
    ConversionOutcome Take(const QString& path, const std::function<bool()>& whileWaiting);

private:
    struct Job {
        QString path;
        bool started = false;
        bool done = false;
        ConversionOutcome outcome;
    };
    static Job NewJob(const QString& path) {
        Job job;
        job.path = path;
        return job;
    }
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_;  // the worker waits for jobs
    std::condition_variable ready_; // Take waits for a job to finish
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace plinthor
