/*
 * Runs conversions on one worker thread that serves a queue of jobs shared under one mutex.
 * Prefetch and Take add jobs; Work picks the oldest job not yet started, converts it with the lock
 * released and stores the outcome; Take waits on `ready_` for its path's job, then removes it and
 * returns the outcome. A job marked started but not done is never dropped, because the worker will
 * come back to store into it.
 */
#include "extract/background_converter.h"

#include <chrono>

#include "extract/rtf/rtf_to_text.h"

namespace plinthor {

// The thread starts at once; `worker_` is the last member declared, so the mutex, condition
// variables and queue already exist when Work runs.
BackgroundConverter::BackgroundConverter() : worker_([this] { Work(); }) {}

BackgroundConverter::~BackgroundConverter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so the worker's wait predicate sees it; the worker then leaves
        // without starting queued jobs, while join waits out a conversion in progress.
        stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void BackgroundConverter::Prefetch(const QString& path) {
    {
        std::lock_guard lock(mutex_);
        // Two queued jobs at most, and a path already queued is not added again.
        if (jobs_.size() >= 2) return;
        for (const Job& j : jobs_)
            if (j.path == path) return;
        jobs_.push_back(NewJob(path));
    }
    wake_.notify_all();
}

ConversionOutcome BackgroundConverter::Take(const QString& path, const std::function<bool()>& whileWaiting) {
    std::unique_lock lock(mutex_);
    // Prefetched files that are no longer wanted (their rows went away) are
    // dropped once they are not being worked on.
    while (!jobs_.empty() && jobs_.front().path != path && !(jobs_.front().started && !jobs_.front().done))
        jobs_.pop_front();
    auto find = [&]() -> Job* {
        for (Job& j : jobs_)
            if (j.path == path) return &j;
        return nullptr;
    };
    if (!find()) {
        jobs_.push_back(NewJob(path));
        wake_.notify_all();
    }
    while (true) {
        Job* job = find();
        if (job && job->done) {
            ConversionOutcome outcome = std::move(job->outcome);
            for (auto it = jobs_.begin(); it != jobs_.end(); ++it)
                if (&*it == job) {
                    jobs_.erase(it);
                    break;
                }
            return outcome;
        }
        ready_.wait_for(lock, std::chrono::milliseconds(5));
        // The callback runs unlocked, so it may call Prefetch, which locks the same mutex, without
        // deadlock; the job is looked up again after relocking because the queue may have changed.
        lock.unlock();
        const bool goOn = !whileWaiting || whileWaiting();
        lock.lock();
        if (!goOn) {
            ConversionOutcome abandoned;
            abandoned.abandoned = true;
            return abandoned;
        }
    }
}

std::unique_ptr<TextPieces> ConversionOutcome::TakeText() {
    if (pieces) return std::move(pieces);
    return std::make_unique<WholeText>(std::move(text));
}

ConversionOutcome ConvertToOutcome(RtfFileConverter& converter, const QString& path) {
    ConversionOutcome outcome;
    try {
        outcome.text = converter.Convert(path);
        outcome.ok = true;
    } catch (const ConversionError& e) {
        outcome.error = e.Description();
    } catch (const std::exception& e) {
        // Out of memory on a huge file must not take the whole run down.
        outcome.error = QString::fromUtf8(e.what());
    }
    return outcome;
}

void BackgroundConverter::Work() {
    // One converter, living on the worker thread, serves every job in turn.
    RtfFileConverter converter;
    std::unique_lock lock(mutex_);
    while (true) {
        Job* job = nullptr;
        wake_.wait(lock, [&] {
            if (stopping_) return true;
            for (Job& j : jobs_)
                if (!j.started) {
                    job = &j;
                    return true;
                }
            return false;
        });
        if (stopping_) return;
        // Marked before unlocking, so Take will not drop it and the worker will not pick it a
        // second time.
        job->started = true;
        const QString path = job->path;
        lock.unlock();
        ConversionOutcome outcome = ConvertToOutcome(converter, path);
        lock.lock();
        // The job may have been dropped while we worked; find it again.
        for (Job& j : jobs_)
            if (j.path == path && j.started && !j.done) {
                j.outcome = std::move(outcome);
                j.done = true;
                break;
            }
        ready_.notify_all();
    }
}

}  // namespace plinthor
