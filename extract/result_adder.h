// ResultAdder: how a run hands its results to the ResultSink, honouring the
// options: "Remove duplicate results" (a result whose text is already held
// is dropped), and the context lines the batch may ask for.
//
// With context, a line mode tells the adder about every line (LineDone) and
// every file's end (FileDone). Each result then waits until the lines after
// it have come (or its file ended) and goes to the sink with the lines
// before and after it and its group: results whose lines with their context
// touch or overlap in one file share a group, as grep's output shows them
// between its "--" separators. Without context, results go at once and the
// per-line calls cost a test of one flag.
//
// A group is told from what each result carries (its source, line and
// context lines), as --merge tells it from the JSON lines of runs over parts
// of a list: a result starts a new group when its source differs from the
// last one's, its line comes before the last one's (the same file listed
// again), or its first line does not touch the last one's lines.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>

#include "extract/options.h"
#include "extract/run.h"

namespace plinthor {

// Numbers the groups of results with context lines, from 1, as results come
// in order (see above).
class ContextGroups {
public:
    qsizetype Of(const QString& source, qsizetype line, qsizetype before, qsizetype after) {
        if (group_ == 0 || source != lastSource_ || line < lastLine_ || line - before > lastLine_ + lastAfter_ + 1) {
            ++group_;
            lastSource_ = source;
        }
        lastLine_ = line;
        lastAfter_ = after;
        return group_;
    }

private:
    QString lastSource_;
    qsizetype lastLine_ = 0;
    qsizetype lastAfter_ = 0;
    qsizetype group_ = 0;
};

class ResultAdder {
public:
    ResultAdder(ResultSink& sink, const RunOptions& options);

    // A result of the file `source` whose text begins on line `line`.
    // Dropped when it is a duplicate to drop. False when the sink stopped
    // the run.
    bool Add(const QString& source, QStringView text, qsizetype line);
    // Line `number` of the current file, after the results it gave.
    bool LineDone(QStringView line, qsizetype number) { return !context_.on || KeepLine(line, number); }
    // The current file has no more lines.
    bool FileDone() { return !context_.on || EndFile(); }

private:
    struct Waiting {
        QString source;
        QString text;
        qsizetype line = 0;
        QStringList before;
        QStringList after;
    };
    bool Holds(QStringView text) const;
    bool KeepLine(QStringView line, qsizetype number);
    bool EndFile();
    // Hands over the waiting results that have all their lines after them
    // (all of them when `all`), in order.
    bool Deliver(bool all);

    ResultSink& sink_;
    const bool removeDuplicates_;
    const ContextLines context_;
    std::deque<Waiting> waiting_;
    std::deque<QString> recent_;  // the current file's last lines, up to context_.before
    ContextGroups groups_;
};

}  // namespace plinthor
