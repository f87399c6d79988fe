/*
 * Workers claim indexes from next_ under mutex_, convert outside the lock, and leave the outcome
 * in done_. Take waits on ready_ for its index, removes it, and raises wanted_, so room_ lets the
 * workers go on. A worker may start a file only while next_ is below wanted_ + ahead_, so with 4
 * jobs (ahead_ 8) the furthest file started is wanted_ + 7.
 */
#include "extract/ordered_converter.h"

#include <algorithm>

#include "extract/rtf/rtf_to_text.h"

namespace plinthor {

OrderedConverter::OrderedConverter(QStringList paths, int jobs)
    : paths_(std::move(paths)), ahead_(kAheadPerJob * std::max(jobs, 1)) {
    // There are never more threads than files, and always at least one, even for an empty list.
    const qsizetype threads = std::min<qsizetype>(std::max(jobs, 1), std::max<qsizetype>(paths_.size(), 1));
    workers_.reserve(static_cast<std::size_t>(threads));
    for (qsizetype i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

OrderedConverter::~OrderedConverter() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock so a waiting worker cannot miss the notify. A worker in the middle of
        // a conversion finishes that file before join returns.
        stopping_ = true;
    }
    room_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

ConversionOutcome OrderedConverter::Take(qsizetype index) {
    ConversionOutcome outcome;
    if (index < 0 || index >= paths_.size()) {
        outcome.error = QStringLiteral("no file number %1 in the list").arg(index + 1);
        return outcome;
    }
    std::unique_lock lock(mutex_);
    if (index < wanted_) {
        // Already taken or skipped: its text is gone, so convert it again here.
        lock.unlock();
        RtfFileConverter converter;
        return ConvertToOutcome(converter, paths_[index]);
    }
    if (index > wanted_) {
        // Files the caller skipped are not wanted any more.
        done_.erase(done_.begin(), done_.lower_bound(index));
        wanted_ = index;
        next_ = std::max(next_, index);
        room_.notify_all();
    }
    ready_.wait(lock, [&] { return done_.count(index) != 0; });
    auto it = done_.find(index);
    outcome = std::move(it->second);
    done_.erase(it);
    wanted_ = index + 1;
    room_.notify_all();
    return outcome;
}

void OrderedConverter::Work() {
    RtfFileConverter converter;
    std::unique_lock lock(mutex_);
    while (true) {
        // Wakes on stop, on a used-up list, or when the next index fits in the window.
        room_.wait(lock, [&] { return stopping_ || next_ >= paths_.size() || next_ < wanted_ + ahead_; });
        if (stopping_ || next_ >= paths_.size()) return;
        const qsizetype index = next_++;
        const QString path = paths_[index];
        lock.unlock();
        ConversionOutcome outcome = ConvertToOutcome(converter, path);
        lock.lock();
        // An outcome that the caller has already skipped past is thrown away; the notify still
        // wakes Take to test again.
        if (index >= wanted_) done_.emplace(index, std::move(outcome));
        ready_.notify_all();
    }
}

}  // namespace plinthor
