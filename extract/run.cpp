#include "extract/run.h"

#include <cmath>

#include "extract/modes.h"
#include "extract/text_pieces.h"
#include "platform/paths.h"

namespace plinthor {

using platform::kIdleProgressText;

QList<ResultColumn> StartupResultColumns() { return {{QStringLiteral("Results"), 7300}}; }

QList<ResultColumn> ResultColumns(bool showSource) {
    if (showSource) return {{QStringLiteral("Source Filename"), 3000}, {QStringLiteral("Extraction Results"), 4400}};
    return {{QStringLiteral("Results"), 7000}};
}

QString LookingAtHeader(const QString& path) {
    return path.isEmpty() ? QStringLiteral("Results") : QStringLiteral("Results - Looking at: ") + path;
}

QString FailureNamingFile(const QString& description, const QString& path) {
    // A description that gives its cause after a colon keeps it whole.
    if (description.contains(QStringLiteral(": "))) return description + QStringLiteral(" File: ") + path;
    QString named = description;
    if (named.endsWith(u'.')) named.chop(1);
    return named + QStringLiteral(": ") + path;
}

int ProgressPosition(qsizetype i, qsizetype n) {
    if (n <= 0) return 100;
    return static_cast<int>(std::nearbyint(static_cast<double>(i) / static_cast<double>(n) * 100.0));
}

namespace {

// Line labels of the error boxes for a file that cannot be converted, and
// for a bad piece of the by-number list.
constexpr int kAllLinesConvert = 132;
constexpr int kContainingConvert = 130;
constexpr int kByNumberPieces = 124;
constexpr int kByNumberConvert = 136;
constexpr int kBetweenConvert = 126;
constexpr int kTextSetConvert = 128;

// Adds results honouring both options. With "Remove duplicate results" on,
// a result whose text is already held is dropped: the text is compared, not
// the source path, in both layouts.
class ResultAdder {
public:
    ResultAdder(ResultSink& sink, const RunOptions& options) : sink_(sink), options_(options) {}
    // False when the sink stopped the run.
    bool Add(const QString& path, QStringView text) {
        if (options_.removeDuplicates && sink_.Holds(text)) return true;
        return sink_.Add(path, text);
    }

private:
    ResultSink& sink_;
    RunOptions options_;
};

// How a mode shows which file it reads, and the line its error box names
// when a file cannot be converted.
struct FileLoop {
    enum class Progress { ProcessingText, PositionOnly, Header };
    Progress progress = Progress::ProcessingText;
    int convertLine = kAllLinesConvert;
};

// The file step of every run: for each FileList row (n taken at the start,
// rows read afresh), show progress, yield, convert, and hand the text to
// `perFile`, which returns false to end the run. A file that cannot be
// converted is reported and adds nothing. False when the run ended early.
template <class PerFile>
bool ForEachFile(const RunParts& parts, const FileLoop& loop, PerFile&& perFile) {
    RunInput& input = parts.input;
    RunDisplay* display = parts.display;
    const qsizetype n = input.FileCount();
    for (qsizetype i = 0; i < n; ++i) {
        // Rows removed during the run leave nothing more to do.
        if (i >= input.FileCount() || (display && display->StopRequested())) break;
        const QString path = input.FilePath(i);
        switch (loop.progress) {
        case FileLoop::Progress::ProcessingText:
            if (display)
                display->SetProgress(ProgressPosition(i + 1, input.FileCount()),
                                     QStringLiteral("Processing: ") + FileNameOfPath(path));
            break;
        case FileLoop::Progress::PositionOnly:
            if (display) {
                display->SetBusy(true);
                display->SetProgress(ProgressPosition(i + 1, input.FileCount()), QString());
            }
            break;
        case FileLoop::Progress::Header:
            parts.results.SetLookingAt(path);
            break;
        }
        if (display && !display->Yield()) return false;
        if (display) display->SetBusy(true);
        ConversionOutcome converted = input.Convert(i, path, display);
        if (converted.abandoned) return false;
        if (!converted.ok) {
            parts.report.FileFailed(path, loop.convertLine, converted.error);
        } else {
            const std::unique_ptr<TextPieces> text = converted.TakeText();
            if (!perFile(path, *text)) return false;
            // A conversion that failed part-way keeps the rows its text gave.
            if (const QString failure = text->Failure(); !failure.isEmpty())
                parts.report.FileFailed(path, loop.convertLine, failure);
        }
        if (loop.progress == FileLoop::Progress::PositionOnly && display) {
            // This mode resets its display after every file.
            display->SetBusy(false);
            display->SetProgress(0, kIdleProgressText);
        }
    }
    return true;
}

// Calls `perLine(line, lineNumber)` for each line of `text`, yielding before
// each; false when the run ended early.
template <class PerLine>
bool ForEachLineYielding(RunDisplay* display, TextPieces& text, PerLine&& perLine) {
    qsizetype lineNumber = 0;
    const auto yield = [display] { return !display || display->Yield(); };
    return ForEachLine(
        text,
        [&](QStringView line) {
            if (!yield()) return false;
            return perLine(line, ++lineNumber);
        },
        yield);
}

void RunEnd(RunDisplay* display) {
    if (!display) return;
    display->SetBusy(false);
    display->SetProgress(0, kIdleProgressText);
}

// The checks of the modes with a text to fill out: the results are left
// alone when the text is missing or FileList is empty; otherwise they are
// emptied and laid out.
bool StartRun(const RunParts& parts, const RunOptions& options, bool textMissing, const QString& fillOutMessage) {
    if (textMissing) {
        parts.report.Message(fillOutMessage);
        return false;
    }
    if (parts.input.FileCount() == 0) {
        parts.report.Message(kNoFilesMessage);
        return false;
    }
    parts.results.Clear();
    parts.results.SetLayout(options.showSource);
    return true;
}

}  // namespace

void RunAllLines(const RunParts& parts, const RunOptions& options) {
    // Unlike the other modes, the results go before the check.
    parts.results.Clear();
    if (parts.input.FileCount() == 0) {
        parts.report.Message(kNoFilesMessage);
        return;
    }
    parts.results.SetLayout(options.showSource);
    ResultAdder adder(parts.results, options);
    const bool finished = ForEachFile(parts, FileLoop{}, [&](const QString& path, TextPieces& text) {
        return ForEachLineYielding(parts.display, text, [&](QStringView line, qsizetype) { return adder.Add(path, line); });
    });
    if (finished) RunEnd(parts.display);
}

void RunContaining(const RunParts& parts, const RunOptions& options, bool containing,
                   const std::function<QString()>& boxText) {
    if (!StartRun(parts, options, boxText().isEmpty(), kFillOutTextMessage)) return;
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.convertLine = kContainingConvert;
    QString lastText, loweredText;
    QString loweredLine;
    const bool finished = ForEachFile(parts, loop, [&](const QString& path, TextPieces& text) {
        return ForEachLineYielding(parts.display, text, [&](QStringView line, qsizetype) {
            // The box may change during the run; lower it only when it did.
            const QString current = boxText();
            if (current != lastText || loweredText.isNull()) {
                lastText = current;
                loweredText = current.toLower();
            }
            LowerLine(line, loweredLine);
            if (OccursInNonEmptyLine(loweredLine, loweredText) != containing) return true;
            return adder.Add(path, line);
        });
    });
    if (finished) RunEnd(parts.display);
}

void RunByNumber(const RunParts& parts, const RunOptions& options, const QString& numbers) {
    if (!StartRun(parts, options, numbers.isEmpty(), kFillOutTextMessage)) return;
    if (parts.display) parts.display->SetBusy(true);
    // Built once per run, before any file is read; a bad piece is reported
    // and still matches by its leading number.
    const std::vector<NumberEntry> entries = ParseNumberList(numbers, [&](const QString& piece, const QString& error) {
        parts.report.BadNumber(kByNumberPieces, piece, error);
    });
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.convertLine = kByNumberConvert;
    const bool finished = ForEachFile(parts, loop, [&](const QString& path, TextPieces& text) {
        return ForEachLineYielding(parts.display, text, [&](QStringView line, qsizetype lineNumber) {
            return !LineSelected(entries, lineNumber) || adder.Add(path, line);
        });
    });
    if (finished) RunEnd(parts.display);
}

void RunBetween(const RunParts& parts, const RunOptions& options, const std::function<QString()>& x,
                const std::function<QString()>& y) {
    if (!StartRun(parts, options, x().isEmpty() || y().isEmpty(), kFillOutXAndYMessage)) return;
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.progress = FileLoop::Progress::PositionOnly;
    loop.convertLine = kBetweenConvert;
    RunDisplay* display = parts.display;
    ForEachFile(parts, loop, [&](const QString& path, TextPieces& text) {
        // The whole text is scanned at once: a piece may span lines.
        for (const QString& piece : GetTextBetween(JoinPieces(text), x(), y())) {
            if (display && !display->Yield()) return false;
            if (!piece.isEmpty() && !adder.Add(path, piece)) return false;
        }
        return true;
    });
}

void RunBetween(const RunParts& parts, const RunOptions& options, const QString& x, const QString& y) {
    RunBetween(parts, options, [&x] { return x; }, [&y] { return y; });
}

bool RunTextSet(const RunParts& parts, const RunOptions& options, const std::function<QStringList()>& items) {
    if (parts.input.FileCount() == 0) {
        parts.report.Message(kNoFilesMessage);
        return false;
    }
    RunDisplay* display = parts.display;
    if (display) display->SetBusy(true);
    const auto finish = [&] {
        if (display) display->SetBusy(false);
        parts.results.SetLookingAt(QString());
    };
    if (items().isEmpty()) {
        if (display) display->SetBusy(false);
        parts.report.Message(kFillOutTextSetMessage);
        finish();
        return true;
    }
    // Unlike every other mode, the results of earlier runs stay.
    parts.results.SetLayout(options.showSource);
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.progress = FileLoop::Progress::Header;
    loop.convertLine = kTextSetConvert;
    QStringList lastItems;
    QStringList loweredItems;
    QString loweredLine;
    const bool finished = ForEachFile(parts, loop, [&](const QString& path, TextPieces& text) {
        return ForEachLineYielding(display, text, [&](QStringView line, qsizetype) {
            // The set may change during the run; lower it again only then.
            const QStringList current = items();
            if (current != lastItems) {
                lastItems = current;
                loweredItems.clear();
                for (const QString& item : current) loweredItems << item.toLower();
            }
            LowerLine(line, loweredLine);
            for (const QString& item : loweredItems)
                if (OccursInNonEmptyLine(loweredLine, item) && !adder.Add(path, line)) return false;
            return true;
        });
    });
    if (finished) finish();
    return finished;
}

}  // namespace plinthor
