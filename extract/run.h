// The extraction run: the skeleton every mode shares (results reset, column
// set-up, progress display, busy pointer, conversion, line split, result
// add with the two options, run end), and "Extract All Lines".
//
// A run talks to its window only through RunHost, so the same run works in
// the window, in tests and in the batch command.
#pragma once

#include <QString>
#include <QStringView>

#include <functional>

#include "extract/background_converter.h"
#include "platform/list_model.h"

namespace plinthor {

using platform::ListModel;

struct RunOptions {
    bool removeDuplicates = false;  // "Remove duplicate results"
    bool showSource = false;        // "Show source filename next to extracted text"
};

class RunHost {
public:
    virtual ~RunHost() = default;
    // FileList, read afresh at every step (the user may change it mid-run).
    virtual qsizetype FileCount() const = 0;
    virtual QString FileAt(qsizetype row) const = 0;
    virtual void SetProgress(int position, const QString& text) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Lets the window handle its events (cheap: time-sliced).
    virtual void Yield() = 0;
    // True once the window is closing: the run ends at its next yield.
    virtual bool Abandoned() const = 0;
    // The text of `path`; `next` is the file the run will want after it.
    // With `yieldWhileWaiting` false the window does not handle events while
    // the file is converted (the between-X-and-Y run never yields).
    virtual ConversionOutcome Convert(const QString& path, const QString& next, bool yieldWhileWaiting = true) = 0;
    // ResultList is disabled while a line is tested by some modes.
    virtual void SetResultsEnabled(bool) {}
    // The error box for a failed step, labelled `line`.
    virtual void ReportError(int line, const QString& description) = 0;
    // A piece of the by-number list that is not a 16-bit integer. The window
    // shows the description alone; a host without boxes may name the piece.
    virtual void ReportNumberPieceError(int line, const QString& /*piece*/, const QString& description) {
        ReportError(line, description);
    }
    virtual void ShowMessage(const QString& text) = 0;
};

inline const QString kIdleProgressText = QStringLiteral("Progress Bar");
inline const QString kNoFilesMessage = QStringLiteral("No files added.");
inline const QString kFillOutTextMessage = QStringLiteral("Fill out text to use to extract lines.");
inline const QString kFillOutXAndYMessage =
    QStringLiteral("Fill out starting text (or character) and fill out ending text (or character).");
inline const QString kFillOutTextSetMessage = QStringLiteral("Fill out combobox text to use to extract lines.");

// Column set-up: "Results" (7000 twips), or "Source Filename" (3000) and
// "Extraction Results" (4400).
void SetUpResultColumns(ListModel& results, bool showSource);
// The columns ResultList has before any run.
void SetUpStartupResultColumns(ListModel& results);

// Adds results honouring both options. With "Remove duplicate results" on,
// a result equal to one already listed is dropped: compared with the first
// column in the plain layout and with the extracted text (second column)
// when the source is shown.
class ResultAdder {
public:
    ResultAdder(ListModel& results, const RunOptions& options) : results_(results), options_(options) {}
    // True when a row was added.
    bool Add(const QString& path, const QString& text);

private:
    ListModel& results_;
    RunOptions options_;
};

// The position of file `i` (1-based) of `n`: i / n x 100, rounded half to even.
int ProgressPosition(qsizetype i, qsizetype n);

// "Extract All Lines": every line of every file becomes a result.
void RunAllLines(RunHost& host, ListModel& results, const RunOptions& options);

// "Extract All Lines Containing This Text:" (`containing`) and "Extract All
// Lines Not Contain. This Text:". The box text is read afresh for every line:
// an edit during the run applies from the next line on.
void RunContaining(RunHost& host, ListModel& results, const RunOptions& options, bool containing,
                   const std::function<QString()>& boxText);

// "Extract Lines By Number:" with the comma-separated list `numbers`.
void RunByNumber(RunHost& host, ListModel& results, const RunOptions& options, const QString& numbers);

// "Start Extracting" of the between-X-and-Y window. It never yields.
void RunBetween(RunHost& host, ListModel& results, const RunOptions& options, const QString& x, const QString& y);

// "Start Extracting" of the text-set window: lines containing any item, once
// per item they contain. Earlier rows stay. `items` is read for every line;
// the first column's header shows the file being read. True when the run
// came to its end (the caller then hides its window); false when there were
// no files or the window is closing.
bool RunTextSet(RunHost& host, ListModel& results, const RunOptions& options,
                const std::function<QStringList()>& items);

}  // namespace plinthor
