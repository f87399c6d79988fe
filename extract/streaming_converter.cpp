/*
 * Converts a fixed list of RTF files on worker threads and hands each file's text to the caller as
 * pieces, in list order. Work starts files in order under mutex_, registers a Job in jobs_ and
 * feeds it through a JobSink. Take finds that Job, marks it taken and wraps it in Pieces, which
 * read the same deque. Each Job has its own mutex and one condition variable used both ways: a new
 * piece or the end for the reader, room or cancellation for the worker. Where both locks are held,
 * mutex_ is always taken before a job's mutex.
 */
#include "extract/streaming_converter.h"

#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>

#include "extract/rtf_to_text.h"
#include "extract/text_pieces.h"
#include "platform/system.h"

namespace plinthor {

// One file's conversion, shared through shared_ptr by its worker, its Pieces reader and jobs_, so
// it outlives its entry in jobs_. That entry is erased by whichever of done and taken comes
// second.
struct StreamingConverter::Job {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::u16string> pieces;
    qsizetype units = 0;  // in `pieces`
    qint64 bytes = 0;     // the input's size, counted in flight while converting
    bool done = false;    // converted, or failed
    bool taken = false;   // handed to the caller, or skipped
    bool cancelled = false;  // nobody will read further pieces
    QString error;        // the failure, when it failed
};

// The caller's side of a job: its pieces in order, as they come.
class StreamingConverter::Pieces final : public TextPieces {
public:
    explicit Pieces(std::shared_ptr<Job> job) : job_(std::move(job)) {}
    // Cancelling frees a worker blocked in JobSink::Append and drops the queued text. The worker
    // still converts to the end, discarding every further piece, and then marks the job done.
    ~Pieces() override {
        std::lock_guard lock(job_->mutex);
        job_->cancelled = true;
        job_->pieces.clear();
        job_->units = 0;
        job_->changed.notify_all();
    }
    // The piece handed out by the previous call is popped only now, which keeps its view valid
    // until this call. The pop lowers units and wakes a worker waiting for room. Returns false
    // once the queue is empty and the job is done, after a failure too.
    bool Next(QStringView& piece) override {
        std::unique_lock lock(job_->mutex);
        if (handedOut_) {
            job_->units -= static_cast<qsizetype>(job_->pieces.front().size());
            job_->pieces.pop_front();
            job_->changed.notify_all();
        }
        job_->changed.wait(lock, [this] { return !job_->pieces.empty() || job_->done; });
        handedOut_ = !job_->pieces.empty();
        if (!handedOut_) return false;
        const std::u16string& front = job_->pieces.front();
        // The front string stays in place while the worker appends at the back, because
        // emplace_back on a deque does not move existing elements.
        piece = QStringView(front.data(), static_cast<qsizetype>(front.size()));
        return true;
    }
    QString Failure() const override {
        std::lock_guard lock(job_->mutex);
        return job_->error;
    }

private:
    std::shared_ptr<Job> job_;
    bool handedOut_ = false;
};

namespace {

// The worker's side: pieces into the job, waiting while too much waits.
class JobSink final : public rtf::TextSink {
public:
    JobSink(std::mutex& mutex, std::condition_variable& changed, std::deque<std::u16string>& pieces, qsizetype& units,
            const bool& cancelled, qsizetype limit)
        : mutex_(mutex), changed_(changed), pieces_(pieces), units_(units), cancelled_(cancelled), limit_(limit) {}
    // Empty pieces are dropped so they never wake a reader with nothing to read. Room is checked
    // before adding, so units can pass the limit by one piece: with the 524288 limit and 500000
    // units, a 100000-unit piece goes in (600000), and the next one waits until the reader pops.
    void Append(std::u16string_view piece) override {
        if (piece.empty()) return;
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return cancelled_ || units_ < limit_; });
        if (cancelled_) return;  // nobody reads on; the conversion just runs out
        pieces_.emplace_back(piece);
        units_ += static_cast<qsizetype>(piece.size());
        changed_.notify_all();
    }

private:
    std::mutex& mutex_;
    std::condition_variable& changed_;
    std::deque<std::u16string>& pieces_;
    qsizetype& units_;
    const bool& cancelled_;
    qsizetype limit_;
};

}  // namespace

// ahead_ bounds how far past wanted_ a worker may start: with the default 4 per job and 3 jobs,
// files up to wanted_ + 11 may start. Threads are capped by the file count, so 8 jobs over 3 paths
// start 3 threads. An empty list still starts one thread, which finds nothing to do and returns.
StreamingConverter::StreamingConverter(QStringList paths, int jobs, Limits limits)
    : paths_(std::move(paths)),
      limits_(limits),
      ahead_(std::max<qsizetype>(1, limits.filesAheadPerJob) * std::max(jobs, 1)) {
    const qsizetype threads = std::min<qsizetype>(std::max(jobs, 1), std::max<qsizetype>(paths_.size(), 1));
    workers_.reserve(static_cast<std::size_t>(threads));
    // The workers never take an interruption: it reaches the thread that
    // records the temporary files to remove, never between a file and its
    // record. Threads keep the signals their starter held back.
    const platform::InterruptionsHeld held;
    for (qsizetype i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

// stopping_ makes idle workers return. Cancelling each job frees a worker blocked in
// JobSink::Append, whose conversion then runs out with its pieces discarded. join waits for each
// worker to finish its current file.
StreamingConverter::~StreamingConverter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        for (auto& [index, job] : jobs_) {
            std::lock_guard jobLock(job->mutex);
            job->cancelled = true;
            job->changed.notify_all();
        }
    }
    room_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

ConversionOutcome StreamingConverter::Take(qsizetype index, const std::function<bool()>& whileWaiting) {
    ConversionOutcome outcome;
    if (index < 0 || index >= paths_.size()) {
        // The message counts from 1: index 4 reports file number 5.
        outcome.error = QStringLiteral("no file number %1 in the list").arg(index + 1);
        return outcome;
    }
    std::shared_ptr<Job> job;
    {
        std::unique_lock lock(mutex_);
        if (index < wanted_) {
            // Already taken or skipped: convert it again, here.
            lock.unlock();
            RtfFileConverter converter;
            return ConvertToOutcome(converter, paths_[index]);
        }
        // Files skipped are not wanted any more.
        for (auto it = jobs_.begin(); it != jobs_.end() && it->first < index;) {
            const std::shared_ptr<Job> skipped = it->second;
            bool done = false;
            {
                std::lock_guard jobLock(skipped->mutex);
                skipped->taken = skipped->cancelled = true;
                done = skipped->done;
                skipped->changed.notify_all();
            }
            // A skipped job that is still converting stays in jobs_; its worker erases it on
            // finishing, since taken is now set.
            it = done ? jobs_.erase(it) : std::next(it);
        }
        wanted_ = index;
        // Raising next_ keeps workers from starting skipped files: with next_ at 2 and index 5,
        // files 2 to 4 never start.
        next_ = std::max(next_, index);
        // waitingFor_ lets a worker start this file even over the byte budget. The guard resets it
        // on every return while mutex_ is still held, since the guard is destroyed before lock.
        waitingFor_ = index;
        room_.notify_all();
        const auto stopWaiting = qScopeGuard([this] { waitingFor_ = -1; });
        while (jobs_.count(index) == 0) {
            if (!whileWaiting) {
                ready_.wait(lock, [&] { return jobs_.count(index) != 0; });
                break;
            }
            // Polls every 5 ms and calls whileWaiting with mutex_ released, so workers can
            // register jobs and the callback can handle events. False abandons the take, with
            // wanted_ left at index.
            ready_.wait_for(lock, std::chrono::milliseconds(5));
            lock.unlock();
            const bool goOn = whileWaiting();
            lock.lock();
            if (!goOn) {
                outcome.abandoned = true;
                return outcome;
            }
        }
        job = jobs_[index];
        // A job already done is erased here, because its worker ran its own erase check before
        // taken was set. Pieces keeps the shared_ptr alive.
        wanted_ = index + 1;
        {
            std::lock_guard jobLock(job->mutex);
            job->taken = true;
            if (job->done) jobs_.erase(index);
        }
        room_.notify_all();
    }
    std::unique_lock jobLock(job->mutex);
    // Waits for the first piece or the end, calling whileWaiting every 5 ms outside the job's
    // lock. Without a callback it just keeps waiting.
    while (!job->changed.wait_for(jobLock, std::chrono::milliseconds(5),
                                  [&] { return !job->pieces.empty() || job->done; })) {
        if (!whileWaiting) continue;
        jobLock.unlock();
        const bool goOn = whileWaiting();
        jobLock.lock();
        if (!goOn) {
            job->cancelled = true;  // its worker must not wait for a reader
            job->changed.notify_all();
            outcome.abandoned = true;
            return outcome;
        }
    }
    // Only a failure with no text yet becomes an error. A failure after some pieces reaches the
    // reader through Pieces::Failure. A file that converts to nothing gives ok with no pieces.
    if (job->pieces.empty() && !job->error.isNull()) {
        outcome.error = job->error;
        return outcome;
    }
    jobLock.unlock();
    outcome.ok = true;
    outcome.pieces = std::make_unique<Pieces>(job);
    return outcome;
}

// Each worker keeps one converter for all its files.
void StreamingConverter::Work() {
    RtfFileConverter converter;
    std::unique_lock lock(mutex_);
    while (true) {
        // Files start in list order; the one the caller waits for always may,
        // others only within the budget of input bytes.
        qint64 bytes = 0;
        // Budget example: with 24 MiB allowed and 20 MiB in flight, an 8 MiB file waits unless the
        // caller waits for it. With nothing in flight, a file of any size starts. QFileInfo gives
        // 0 for a file it cannot find.
        room_.wait(lock, [&] {
            if (stopping_ || next_ >= paths_.size()) return true;
            if (next_ >= wanted_ + ahead_) return false;
            bytes = QFileInfo(paths_[next_]).size();
            return next_ == waitingFor_ || bytesInFlight_ == 0 || bytesInFlight_ + bytes <= limits_.bytesInFlight;
        });
        if (stopping_ || next_ >= paths_.size()) return;
        const qsizetype index = next_++;
        auto job = std::make_shared<Job>();
        job->bytes = bytes;
        // The job is registered before mutex_ is released, so Take can find it while it converts;
        // ready_ wakes a Take waiting for it.
        jobs_.emplace(index, job);
        bytesInFlight_ += bytes;
        ready_.notify_all();
        const QString path = paths_[index];
        lock.unlock();

        QString error;
        try {
            JobSink sink(job->mutex, job->changed, job->pieces, job->units, job->cancelled, limits_.unitsWaiting);
            converter.Convert(path, sink);
        } catch (const ConversionError& e) {
            error = e.Description();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }

        // Under both locks: a job already taken is erased here, otherwise Take erases it when
        // taking it. The freed bytes may let another file start.
        lock.lock();
        bytesInFlight_ -= bytes;
        {
            std::lock_guard jobLock(job->mutex);
            job->error = error;
            job->done = true;
            job->changed.notify_all();
            if (job->taken) jobs_.erase(index);
        }
        room_.notify_all();
    }
}

}  // namespace plinthor
