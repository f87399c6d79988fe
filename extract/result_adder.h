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
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <deque>

#include "extract/options.h"
#include "extract/run.h"

namespace plinthor {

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
    // The last result sent: its file, line and lines after it, to tell
    // whether the next one starts a new group.
    qsizetype file_ = 0;
    qsizetype lastFile_ = -1;
    qsizetype lastLine_ = 0;
    qsizetype lastAfter_ = 0;
    qsizetype group_ = 0;
};

}  // namespace plinthor
