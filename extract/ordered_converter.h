// OrderedConverter converts a fixed list of RTF files on several threads
// while its caller takes the texts one by one, in list order. Workers run at
// most a few files ahead of the caller, so a list of a million files holds
// only a handful of texts in memory at once, and a slow file holds up the
// caller but not the workers behind it.
#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "extract/background_converter.h"

namespace plinthor {

class OrderedConverter {
public:
    // `jobs` threads (at least 1) start converting `paths` at once.
    OrderedConverter(QStringList paths, int jobs);
    ~OrderedConverter();
    OrderedConverter(const OrderedConverter&) = delete;
    OrderedConverter& operator=(const OrderedConverter&) = delete;

    qsizetype Count() const { return paths_.size(); }

    // The outcome of file `index`, waiting for it when needed. Indexes must
    // not go down from one call to the next; skipped files are dropped.
    ConversionOutcome Take(qsizetype index);

    // How many files each worker may run ahead of the caller, per worker.
    static constexpr qsizetype kAheadPerJob = 2;

private:
    void Work();

    const QStringList paths_;
    const qsizetype ahead_;
    std::mutex mutex_;
    std::condition_variable room_;   // workers wait for the caller to catch up
    std::condition_variable ready_;  // the caller waits for a file
    qsizetype next_ = 0;             // the next file a worker starts
    qsizetype wanted_ = 0;           // the file the caller takes next
    std::map<qsizetype, ConversionOutcome> done_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace plinthor
