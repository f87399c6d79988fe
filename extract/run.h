// The extraction run: the skeleton every mode shares (results reset, layout,
// progress, busy pointer, conversion, line split, result add with the two
// options, run end) and the six modes.
//
// A run meets the world through four small roles, so the same run works in
// the window, in the batch command and in tests:
//   RunInput    the input files (read afresh at every step) and their texts
//   ResultSink  where the results go, in order; it can say "stop"
//   RunReport   messages and failures (message boxes, or error lines)
//   RunDisplay  progress, the busy pointer and yields: the window's alone,
//               a run without one shows nothing and never yields
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

#include "extract/conversion_outcome.h"
#include "extract/options.h"
#include "platform/window_status.h"

namespace plinthor {

class RunDisplay {
public:
    virtual ~RunDisplay() = default;
    // The busy pointer (hourglass) of the window that runs.
    virtual void SetBusy(bool busy) = 0;
    // The progress bar: position 0..100 and its text; a null text moves the
    // bar and keeps its text.
    virtual void SetProgress(int position, const QString& text) = 0;
    // Lets the window handle its events (cheap: time-sliced). False when the
    // run must end at once: the window is closing.
    virtual bool Yield() = 0;
    // True once the user asked the run to stop: it ends after the file it is
    // reading, as a run that came to its end (results kept, display idle).
    virtual bool StopRequested() const = 0;
};

class RunInput {
public:
    virtual ~RunInput() = default;
    virtual qsizetype FileCount() const = 0;
    virtual QString FilePath(qsizetype row) const = 0;
    // The text of file `row`, whose path is `path`. With a `display`, the
    // window keeps handling its events while the text is not ready yet.
    virtual ConversionOutcome Convert(qsizetype row, const QString& path, RunDisplay* display) = 0;
};

// One result: its text, the line of its file's converted text where it
// begins, and, when the run was asked for context, the lines around it.
struct Result {
    QStringView text;
    qsizetype line = 0;  // 1-based
    const QStringList* before = nullptr;  // context: the lines just before, in order
    const QStringList* after = nullptr;   // context: the lines just after
    // Context: results whose lines (with their context) touch or overlap, in
    // the same file, share a group; groups are numbered from 1 in the run.
    qsizetype group = 0;
};

class ResultSink {
public:
    virtual ~ResultSink() = default;
    // The results held so far go: the run starts afresh.
    virtual void Clear() = 0;
    // The run's layout: the results alone, or each beside its source.
    virtual void SetLayout(bool showSource) = 0;
    // The text-set run shows the file it reads (its FileList text) in the
    // first column's header; an empty path when it has read them all.
    virtual void SetLookingAt(const QString& path) = 0;
    // True when a result with an equal text (exact, case-sensitive) is held.
    virtual bool Holds(QStringView text) = 0;
    // One result of the file whose FileList text is `source`. False ends the
    // run: nothing will read further results.
    virtual bool Add(const QString& source, const Result& result) = 0;
};

class RunReport {
public:
    virtual ~RunReport() = default;
    // A message box with the application's title (or its batch equivalent).
    virtual void Message(const QString& text) = 0;
    // File `path` could not be converted; `line` labels the run's step.
    virtual void FileFailed(const QString& path, int line, const QString& description) = 0;
    // A piece of the by-number list that is not a 16-bit integer.
    virtual void BadNumber(int line, const QString& piece, const QString& description) = 0;
};

struct RunParts {
    RunInput& input;
    ResultSink& results;
    RunReport& report;
    RunDisplay* display = nullptr;
};

inline const QString kNoFilesMessage = QStringLiteral("No files added.");
inline const QString kFillOutTextMessage = QStringLiteral("Fill out text to use to extract lines.");
inline const QString kFillOutXAndYMessage =
    QStringLiteral("Fill out starting text (or character) and fill out ending text (or character).");
inline const QString kFillOutTextSetMessage = QStringLiteral("Fill out combobox text to use to extract lines.");
// A text that is to be a regular expression and is not one is refused before
// the run starts (extract/matcher.h: PatternRefusal); nothing changes.

// The columns of ResultList: a header and a width in twips each.
struct ResultColumn {
    QString header;
    int widthTwips = 0;
};
// Before any run: "Results" (7300 twips).
QList<ResultColumn> StartupResultColumns();
// A run's layout: "Results" (7000), or "Source Filename" (3000) and
// "Extraction Results" (4400).
QList<ResultColumn> ResultColumns(bool showSource);
// The first header while the text-set run reads `path` ("Results - Looking
// at: ..."), and "Results" once it has read them all (empty path).
QString LookingAtHeader(const QString& path);

// A conversion failure's description naming its file: "File not found." of
// /docs/a.rtf is "File not found: /docs/a.rtf"; one that already gives a
// cause after a colon ends with " File: /docs/a.rtf".
QString FailureNamingFile(const QString& description, const QString& path);

// The position of file `i` (1-based) of `n`: i / n x 100, rounded half to even.
int ProgressPosition(qsizetype i, qsizetype n);

// "Extract All Lines": every line of every file becomes a result.
void RunAllLines(const RunParts& parts, const RunOptions& options);

// "Extract All Lines Containing This Text:" (`containing`) and "Extract All
// Lines Not Contain. This Text:". The box text is read afresh for every line:
// an edit during the run applies from the next line on (an edit that is not
// a regular expression, when one is asked for, leaves the last one).
void RunContaining(const RunParts& parts, const RunOptions& options, bool containing,
                   const std::function<QString()>& boxText);

// "Extract Lines By Number:" with the comma-separated list `numbers`.
void RunByNumber(const RunParts& parts, const RunOptions& options, const QString& numbers);

// "Start Extracting" of the between-X-and-Y window. X and Y are read afresh
// for every file: an edit during the run applies from the next file on (an
// edit that is not a regular expression, when one is asked for, leaves the
// last one). X is matched with the run's options; Y is cut exactly (with its
// case), or as a regular expression (with its case) when regular
// expressions are asked for.
void RunBetween(const RunParts& parts, const RunOptions& options, const std::function<QString()>& x,
                const std::function<QString()>& y);
// The same with X and Y fixed for the whole run.
void RunBetween(const RunParts& parts, const RunOptions& options, const QString& x, const QString& y);

// "Start Extracting" of the text-set window: lines containing any item, once
// per item they contain. Earlier results stay. `items` is read for every
// line. True when the run came to its end (the caller then hides its
// window); false when there were no files, an item is not the regular
// expression asked for, or the window is closing.
bool RunTextSet(const RunParts& parts, const RunOptions& options, const std::function<QStringList()>& items);

}  // namespace plinthor
