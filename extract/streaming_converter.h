// StreamingConverter converts a fixed list of RTF files on worker threads
// while its caller takes the texts one by one, in list order, each as
// pieces while it is being converted (TextPieces). Memory stays bounded
// whatever the files' sizes: workers run only a few files ahead of the
// caller, hold the input of at most one big file at a time, and wait while
// the caller has not taken the text they already made.
#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "extract/conversion_outcome.h"
#include "platform/yield.h"

namespace plinthor {

class StreamingConverter {
public:
    struct Limits {
        // Files a worker may start ahead of the caller, per worker.
        qsizetype filesAheadPerJob = 4;
        // Input bytes of the files being converted at once; a file larger
        // than this is still converted, alone.
        qint64 bytesInFlight = qint64{24} << 20;
        // Text (UTF-16 units) a file may hold ready before its worker waits.
        qsizetype unitsWaiting = qsizetype{1} << 19;
    };

    // `jobs` threads (at least 1) start converting `paths` at once.
    StreamingConverter(QStringList paths, int jobs, Limits limits);
    StreamingConverter(QStringList paths, int jobs) : StreamingConverter(std::move(paths), jobs, Limits{}) {}
    ~StreamingConverter();
    StreamingConverter(const StreamingConverter&) = delete;
    StreamingConverter& operator=(const StreamingConverter&) = delete;

    // File `index`: failed, or its text as pieces (waiting for them as
    // needed). Indexes must not go down from one call to the next; a file
    // skipped is dropped. A file asked for again is converted again, here.
    ConversionOutcome Take(qsizetype index);
    // The same, yielding every few milliseconds while the file has not
    // started; when `yield` says stop, the outcome is abandoned.
    ConversionOutcome Take(qsizetype index, const Yield& yield);

private:
    struct Job;
    class Pieces;
    // `yield` empty: wait without yielding.
    ConversionOutcome Wait(qsizetype index, const Yield* yield);
    void Work();

    const QStringList paths_;
    const Limits limits_;
    const qsizetype ahead_;
    std::mutex mutex_;
    std::condition_variable room_;   // workers wait for room to start a file
    std::condition_variable ready_;  // the caller waits for a file to start
    qsizetype next_ = 0;             // the next file a worker starts
    qsizetype wanted_ = 0;           // the file the caller takes next
    qsizetype waitingFor_ = -1;      // the file the caller waits for, if it waits
    qint64 bytesInFlight_ = 0;
    // Files started and not yet both taken and converted, by index.
    std::map<qsizetype, std::shared_ptr<Job>> jobs_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace plinthor
