/*
 * Without context, Add passes each result straight to the sink. With context, each result is
 * queued with a copy of recent_ and gathers the lines that follow through KeepLine. Deliver then
 * releases results from the front of the queue, in order, once a result has its after-lines or its
 * file has ended.
 */
#include "extract/result_adder.h"

namespace plinthor {

ResultAdder::ResultAdder(ResultSink& sink, const RunOptions& options)
    : sink_(sink), removeDuplicates_(options.removeDuplicates), context_(options.context) {}

bool ResultAdder::Holds(QStringView text) const {
    if (sink_.Holds(text)) return true;
    for (const Waiting& w : waiting_)
        if (w.text == text) return true;
    return false;
}

bool ResultAdder::Add(const QString& source, QStringView text, qsizetype line) {
    // The text is compared, not the source path, in both layouts.
    if (removeDuplicates_ && Holds(text)) return true;
    if (!context_.on) return sink_.Add(source, Result{text, line});
    Waiting w;
    w.source = source;
    w.text = text.toString();
    w.line = line;
    w.before = QStringList(recent_.begin(), recent_.end());
    waiting_.push_back(std::move(w));
    return Deliver(false);
}

bool ResultAdder::KeepLine(QStringView line, qsizetype number) {
    for (Waiting& w : waiting_)
        if (w.line < number && w.after.size() < context_.after) w.after << line.toString();
    if (context_.before > 0) {
        // recent_ is filled after the queue, so the current line becomes before-context only for
        // later results.
        if (static_cast<int>(recent_.size()) == context_.before) recent_.pop_front();
        recent_.push_back(line.toString());
    }
    return Deliver(false);
}

bool ResultAdder::EndFile() {
    const bool going = Deliver(true);
    // Cleared so that before-context never reaches across files.
    recent_.clear();
    return going;
}

bool ResultAdder::Deliver(bool all) {
    while (!waiting_.empty() && (all || waiting_.front().after.size() >= context_.after)) {
        // The result is moved into a local, so the before and after lists the sink receives stay
        // alive for the whole call.
        const Waiting w = std::move(waiting_.front());
        waiting_.pop_front();
        const qsizetype group = groups_.Of(w.source, w.line, w.before.size(), w.after.size());
        if (!sink_.Add(w.source, Result{w.text, w.line, &w.before, &w.after, group})) return false;
    }
    return true;
}

}  // namespace plinthor
