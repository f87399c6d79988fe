#include "extract/run.h"

#include <cmath>

#include "extract/matcher.h"
#include "extract/modes.h"
#include "extract/result_adder.h"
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
// alone when the text is missing, is not the regular expression asked for
// (`refusal` says why) or FileList is empty; otherwise they are emptied and
// laid out.
bool StartRun(const RunParts& parts, const RunOptions& options, bool textMissing, const QString& fillOutMessage,
              const QString& refusal = QString()) {
    if (textMissing) {
        parts.report.Message(fillOutMessage);
        return false;
    }
    if (!refusal.isEmpty()) {
        parts.report.Message(refusal);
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

// `text` compiled for `options`; when it is not the regular expression
// asked for, why (for the message) in `refusal`.
std::optional<Matcher> CompileForRun(const QString& text, const MatchOptions& options, QString& refusal) {
    PatternError error;
    std::optional<Matcher> m = Matcher::Compile(text, options, &error);
    if (!m && refusal.isEmpty()) refusal = PatternRefusal(text, error);
    return m;
}

// The line of `text` on which each offset lies, for offsets that only grow.
class LineOfOffset {
public:
    explicit LineOfOffset(QStringView text) : text_(text) { FindNext(0); }
    qsizetype operator()(qsizetype offset) {
        // A line break counts once both its characters lie before `offset`.
        while (next_ >= 0 && next_ + 2 <= offset) {
            ++line_;
            FindNext(next_ + 2);
        }
        return line_;
    }

private:
    void FindNext(qsizetype from) { next_ = text_.indexOf(u"\r\n", from); }
    QStringView text_;
    qsizetype line_ = 1;
    qsizetype next_ = -1;
};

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
        return ForEachLineYielding(parts.display, text,
                                   [&](QStringView line, qsizetype number) {
                                       return adder.Add(path, line, number) && adder.LineDone(line, number);
                                   }) &&
               adder.FileDone();
    });
    if (finished) RunEnd(parts.display);
}

void RunContaining(const RunParts& parts, const RunOptions& options, bool containing,
                   const std::function<QString()>& boxText) {
    QString lastText = boxText();
    QString refusal;
    std::optional<Matcher> matcher;
    if (!lastText.isEmpty()) matcher = CompileForRun(lastText, options.match, refusal);
    if (!StartRun(parts, options, lastText.isEmpty(), kFillOutTextMessage, refusal)) return;
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.convertLine = kContainingConvert;
    LineForms forms;
    const bool finished = ForEachFile(parts, loop, [&](const QString& path, TextPieces& text) {
        return ForEachLineYielding(parts.display, text, [&](QStringView line, qsizetype number) {
            // The box may change during the run; compile it only when it did.
            if (const QString current = boxText(); current != lastText) {
                lastText = current;
                QString ignored;
                if (std::optional<Matcher> changed = CompileForRun(current, options.match, ignored))
                    matcher = std::move(changed);
            }
            forms.Reset(line);
            if (matcher->InLine(forms) == containing && !adder.Add(path, line, number)) return false;
            return adder.LineDone(line, number);
        }) && adder.FileDone();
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
        return ForEachLineYielding(parts.display, text,
                                   [&](QStringView line, qsizetype number) {
                                       return (!LineSelected(entries, number) || adder.Add(path, line, number)) &&
                                              adder.LineDone(line, number);
                                   }) &&
               adder.FileDone();
    });
    if (finished) RunEnd(parts.display);
}

void RunBetween(const RunParts& parts, const RunOptions& options, const std::function<QString()>& x,
                const std::function<QString()>& y) {
    QString lastX = x(), lastY = y();
    QString refusal;
    std::optional<Matcher> xMatcher, yMatcher;
    if (!lastX.isEmpty() && !lastY.isEmpty()) {
        xMatcher = CompileForRun(lastX, options.match, refusal);
        yMatcher = CompileForRun(lastY, BetweenYOptions(options.match), refusal);
    }
    if (!StartRun(parts, options, lastX.isEmpty() || lastY.isEmpty(), kFillOutXAndYMessage, refusal)) return;
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.progress = FileLoop::Progress::PositionOnly;
    loop.convertLine = kBetweenConvert;
    RunDisplay* display = parts.display;
    ForEachFile(parts, loop, [&](const QString& path, TextPieces& pieces) {
        // X and Y as they are now; compiled again only when they changed.
        QString ignored;
        if (const QString current = x(); current != lastX) {
            lastX = current;
            if (std::optional<Matcher> m = CompileForRun(current, options.match, ignored)) xMatcher = std::move(m);
        }
        if (const QString current = y(); current != lastY) {
            lastY = current;
            if (std::optional<Matcher> m = CompileForRun(current, BetweenYOptions(options.match), ignored))
                yMatcher = std::move(m);
        }
        // An X or Y emptied during the run finds nothing.
        if (lastX.isEmpty() || lastY.isEmpty()) return adder.FileDone();
        // The whole text is scanned at once: a piece may span lines.
        const QString text = JoinPieces(pieces);
        LineOfOffset lineOf(text);
        return ForEachPieceBetween(text, *xMatcher, *yMatcher,
                                   [&](QStringView piece, qsizetype offset) {
                                       if (display && !display->Yield()) return false;
                                       return piece.isEmpty() || adder.Add(path, piece, lineOf(offset));
                                   }) &&
               adder.FileDone();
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
    QStringList lastItems = items();
    if (lastItems.isEmpty()) {
        if (display) display->SetBusy(false);
        parts.report.Message(kFillOutTextSetMessage);
        finish();
        return true;
    }
    // Compiled once, and again only when the set changes during the run (a
    // set that then holds an item that is not a regular expression is left
    // as it was).
    const auto compile = [&options](const QStringList& set, QString& refusal) {
        std::vector<Matcher> matchers;
        for (const QString& item : set) {
            std::optional<Matcher> m = CompileForRun(item, options.match, refusal);
            if (!m) return std::optional<std::vector<Matcher>>();
            matchers.push_back(std::move(*m));
        }
        return std::optional<std::vector<Matcher>>(std::move(matchers));
    };
    QString refusal;
    std::optional<std::vector<Matcher>> matchers = compile(lastItems, refusal);
    if (!matchers) {
        if (display) display->SetBusy(false);
        parts.report.Message(refusal);
        return false;
    }
    // Unlike every other mode, the results of earlier runs stay.
    parts.results.SetLayout(options.showSource);
    ResultAdder adder(parts.results, options);
    FileLoop loop;
    loop.progress = FileLoop::Progress::Header;
    loop.convertLine = kTextSetConvert;
    LineForms forms;
    const bool finished = ForEachFile(parts, loop, [&](const QString& path, TextPieces& text) {
        return ForEachLineYielding(display, text, [&](QStringView line, qsizetype number) {
            if (QStringList current = items(); current != lastItems) {
                QString ignored;
                if (std::optional<std::vector<Matcher>> changed = compile(current, ignored)) matchers = std::move(changed);
                lastItems = std::move(current);
            }
            // Offered once for each item the line contains.
            forms.Reset(line);
            for (const Matcher& item : *matchers)
                if (item.InLine(forms) && !adder.Add(path, line, number)) return false;
            return adder.LineDone(line, number);
        }) && adder.FileDone();
    });
    if (finished) finish();
    return finished;
}

}  // namespace plinthor
