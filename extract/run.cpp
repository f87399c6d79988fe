#include "extract/run.h"

#include <cmath>

#include "extract/lines.h"
#include "extract/modes.h"
#include "filelist/paths.h"

namespace plinthor {

void SetUpResultColumns(ListModel& results, bool showSource) {
    results.ClearColumns();
    if (showSource)
        results.SetColumns({{QStringLiteral("Source Filename"), 3000}, {QStringLiteral("Extraction Results"), 4400}});
    else
        results.SetColumns({{QStringLiteral("Results"), 7000}});
}

void SetUpStartupResultColumns(ListModel& results) { results.SetColumns({{QStringLiteral("Results"), 7300}}); }

bool ResultAdder::Add(const QString& path, const QString& text) {
    if (options_.removeDuplicates) {
        const bool exists = options_.showSource ? results_.SubItemExists(text) : results_.RowExists(text);
        if (exists) return false;
    }
    if (options_.showSource) {
        results_.AddRow(path);
        results_.SetLastSubItem(text);
    } else {
        results_.AddRow(text);
    }
    return true;
}

int ProgressPosition(qsizetype i, qsizetype n) {
    if (n <= 0) return 100;
    return static_cast<int>(std::nearbyint(static_cast<double>(i) / static_cast<double>(n) * 100.0));
}

namespace {

// How a mode shows which file it reads, and the line its error box names
// when a file cannot be converted.
struct FileLoop {
    enum class Progress { ProcessingText, PositionOnly, Header };
    Progress progress = Progress::ProcessingText;
    int convertLine = 132;
    bool yields = true;
};

// The file step of every run: for each FileList row (n taken at the start,
// rows read afresh), show progress, yield, convert, and hand the text to
// `perFile`, which returns false to end the run. A file that cannot be
// converted is reported and adds nothing. False when the run was abandoned.
template <class PerFile>
bool ForEachFile(RunHost& host, ListModel& results, const FileLoop& loop, PerFile&& perFile) {
    const qsizetype n = host.FileCount();
    for (qsizetype i = 0; i < n; ++i) {
        if (host.Abandoned()) return false;
        // Rows removed during the run leave nothing more to do.
        if (i >= host.FileCount()) break;
        const QString path = host.FileAt(i);
        switch (loop.progress) {
        case FileLoop::Progress::ProcessingText:
            host.SetProgress(ProgressPosition(i + 1, host.FileCount()), QStringLiteral("Processing: ") + FileNameOfPath(path));
            break;
        case FileLoop::Progress::PositionOnly:
            host.SetBusy(true);
            host.SetProgress(ProgressPosition(i + 1, host.FileCount()), QString());
            break;
        case FileLoop::Progress::Header:
            results.SetHeader(0, QStringLiteral("Results - Looking at: ") + path);
            break;
        }
        if (loop.yields) {
            host.Yield();
            if (host.Abandoned()) return false;
        }
        host.SetBusy(true);
        const QString next = i + 1 < host.FileCount() ? host.FileAt(i + 1) : QString();
        const ConversionOutcome converted = host.Convert(path, next, loop.yields);
        if (converted.abandoned || host.Abandoned()) return false;
        if (!converted.ok) {
            host.ReportError(loop.convertLine, converted.error);
        } else if (!perFile(path, converted.text)) {
            return false;
        }
        if (loop.progress == FileLoop::Progress::PositionOnly) {
            // This mode resets its display after every file.
            host.SetBusy(false);
            host.SetProgress(0, kIdleProgressText);
        }
    }
    return true;
}

void RunEnd(RunHost& host) {
    host.SetBusy(false);
    host.SetProgress(0, kIdleProgressText);
}

// The checks of the modes with a text to fill out: ResultList is left alone
// when the text is missing or FileList is empty; otherwise it is emptied and
// set up for the layout.
bool StartRun(RunHost& host, ListModel& results, const RunOptions& options, bool textMissing,
              const QString& fillOutMessage) {
    if (textMissing) {
        host.ShowMessage(fillOutMessage);
        return false;
    }
    if (host.FileCount() == 0) {
        host.ShowMessage(kNoFilesMessage);
        return false;
    }
    results.Clear();
    SetUpResultColumns(results, options.showSource);
    return true;
}

// Line labels of the error boxes for a file that cannot be converted.
constexpr int kAllLinesConvert = 132;
constexpr int kContainingConvert = 130;
constexpr int kByNumberPieces = 124;
constexpr int kByNumberConvert = 136;
constexpr int kBetweenConvert = 126;
constexpr int kTextSetConvert = 128;

}  // namespace

void RunAllLines(RunHost& host, ListModel& results, const RunOptions& options) {
    results.Clear();
    if (host.FileCount() == 0) {
        host.ShowMessage(kNoFilesMessage);
        return;
    }
    SetUpResultColumns(results, options.showSource);
    ResultAdder adder(results, options);
    FileLoop loop;
    loop.convertLine = kAllLinesConvert;
    const bool finished = ForEachFile(host, results, loop, [&](const QString& path, const QString& text) {
        bool goOn = true;
        ForEachLine(text, [&](QStringView line) {
            host.Yield();
            if (host.Abandoned()) return goOn = false;
            adder.Add(path, line.toString());
            return true;
        });
        return goOn;
    });
    if (finished) RunEnd(host);
}

void RunContaining(RunHost& host, ListModel& results, const RunOptions& options, bool containing,
                   const std::function<QString()>& boxText) {
    if (!StartRun(host, results, options, boxText().isEmpty(), kFillOutTextMessage)) return;
    ResultAdder adder(results, options);
    FileLoop loop;
    loop.convertLine = kContainingConvert;
    QString lastText, loweredText;
    const bool finished = ForEachFile(host, results, loop, [&](const QString& path, const QString& text) {
        bool goOn = true;
        ForEachLine(text, [&](QStringView line) {
            host.Yield();
            if (host.Abandoned()) return goOn = false;
            // The box may change during the run; lower it only when it did.
            const QString current = boxText();
            if (current != lastText || loweredText.isNull()) {
                lastText = current;
                loweredText = current.toLower();
            }
            const QString original = line.toString();
            if (ContainsLowered(original.toLower(), loweredText) == containing) adder.Add(path, original);
            return true;
        });
        return goOn;
    });
    if (finished) RunEnd(host);
}

void RunByNumber(RunHost& host, ListModel& results, const RunOptions& options, const QString& numbers) {
    if (!StartRun(host, results, options, numbers.isEmpty(), kFillOutTextMessage)) return;
    host.SetBusy(true);
    // Built once per run, before any file is read; a bad piece is reported
    // and still matches by its leading number.
    const std::vector<NumberEntry> entries =
        ParseNumberList(numbers, [&](const QString& piece, const QString& error) {
            host.ReportNumberPieceError(kByNumberPieces, piece, error);
        });
    ResultAdder adder(results, options);
    FileLoop loop;
    loop.convertLine = kByNumberConvert;
    const bool finished = ForEachFile(host, results, loop, [&](const QString& path, const QString& text) {
        bool goOn = true;
        qsizetype lineNumber = 0;
        ForEachLine(text, [&](QStringView line) {
            ++lineNumber;
            host.Yield();
            if (host.Abandoned()) return goOn = false;
            host.SetResultsEnabled(false);
            if (LineSelected(entries, lineNumber)) adder.Add(path, line.toString());
            host.SetResultsEnabled(true);
            return true;
        });
        return goOn;
    });
    if (finished) RunEnd(host);
}

void RunBetween(RunHost& host, ListModel& results, const RunOptions& options, const QString& x, const QString& y) {
    if (!StartRun(host, results, options, x.isEmpty() || y.isEmpty(), kFillOutXAndYMessage)) return;
    ResultAdder adder(results, options);
    FileLoop loop;
    loop.progress = FileLoop::Progress::PositionOnly;
    loop.convertLine = kBetweenConvert;
    loop.yields = false;
    ForEachFile(host, results, loop, [&](const QString& path, const QString& text) {
        for (const QString& piece : GetTextBetween(text, x, y))
            if (!piece.isEmpty()) adder.Add(path, piece);
        return true;
    });
}

bool RunTextSet(RunHost& host, ListModel& results, const RunOptions& options,
                const std::function<QStringList()>& items) {
    if (host.FileCount() == 0) {
        host.ShowMessage(kNoFilesMessage);
        return false;
    }
    host.SetBusy(true);
    const auto finish = [&] {
        host.SetBusy(false);
        results.SetHeader(0, QStringLiteral("Results"));
    };
    if (items().isEmpty()) {
        host.SetBusy(false);
        host.ShowMessage(kFillOutTextSetMessage);
        finish();
        return true;
    }
    // Unlike every other mode, the rows of earlier runs stay.
    SetUpResultColumns(results, options.showSource);
    ResultAdder adder(results, options);
    FileLoop loop;
    loop.progress = FileLoop::Progress::Header;
    loop.convertLine = kTextSetConvert;
    QStringList lastItems;
    QStringList loweredItems;
    const bool finished = ForEachFile(host, results, loop, [&](const QString& path, const QString& text) {
        bool goOn = true;
        ForEachLine(text, [&](QStringView line) {
            host.Yield();
            if (host.Abandoned()) return goOn = false;
            host.SetResultsEnabled(false);
            // The set may change during the run; lower it again only then.
            const QStringList current = items();
            if (current != lastItems) {
                lastItems = current;
                loweredItems.clear();
                for (const QString& item : current) loweredItems << item.toLower();
            }
            const QString lowered = line.toString().toLower();
            const QString original = line.toString();
            for (const QString& item : loweredItems)
                if (ContainsLowered(lowered, item)) adder.Add(path, original);
            host.SetResultsEnabled(true);
            return true;
        });
        return goOn;
    });
    if (finished) finish();
    return finished;
}

}  // namespace plinthor
