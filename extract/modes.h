// The rules of the extraction modes other than "Extract All Lines", as plain
// functions the windows, the runs and the batch command share.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

#include "extract/matcher.h"

namespace plinthor {

// --- lines containing or not containing a text ---

// True when `loweredText` occurs in `loweredLine`: both already lowered
// (QString::toLower), so a run lowers each line once. An empty text occurs
// in every line except an empty one (unlike the list filters' test, for
// which every text contains the empty text).
inline bool OccursInNonEmptyLine(QStringView loweredLine, QStringView loweredText) {
    return loweredText.isEmpty() ? !loweredLine.isEmpty() : loweredLine.contains(loweredText);
}

// `line` lowered as QString::toLower lowers it, into `out` (whose buffer is
// reused from line to line).
void LowerLine(QStringView line, QString& out);

// --- lines by number ---

// One comma-separated piece of the number list. A piece that normalises to a
// 16-bit integer matches by that integer; one that does not keeps its raw
// text and matches by its leading number.
struct NumberEntry {
    QString raw;
    std::optional<int> integer;
    double value = 0;  // what line numbers are compared with
};

// The leading number of a text: blanks anywhere are skipped, digits are read
// up to the first character that cannot continue a number, and a text that
// does not start with a number is 0 ("2-5" is 2, "1 2" is 12, "abc" is 0).
double LeadingNumber(QStringView text);

// A piece as a 16-bit integer: blanks around it allowed, fractions rounded
// half to even. Otherwise no value, and the reason in `error` ("Type
// mismatch", "Overflow").
struct Integer16 {
    std::optional<int> value;
    QString error;
};
Integer16 ToInteger16(const QString& piece);

// Cuts `list` at every comma and normalises each piece; `onError(piece,
// description)` runs once for each piece that fails.
std::vector<NumberEntry> ParseNumberList(const QString& list,
                                         const std::function<void(const QString&, const QString&)>& onError);

// True when some entry's value equals the 1-based line number.
bool LineSelected(const std::vector<NumberEntry>& entries, qsizetype lineNumber);

// --- text between X and Y ---

// Every piece from the first X (any case) up to the next Y (exact case), the
// search going on after each Y; text after the last Y is never used.
QStringList GetTextBetween(const QString& text, const QString& x, const QString& y);

// The same with X found by `x` and Y by `y` (whatever their options): calls
// `piece(text, offset)` for each piece with the offset in `text` where it
// begins, until it returns false. An empty Y hit where a segment begins cuts
// nothing (the search moves on one character). False when stopped.
bool ForEachPieceBetween(const QString& text, const Matcher& x, const Matcher& y,
                         const std::function<bool(QStringView piece, qsizetype offset)>& piece);
// The matchers of the between-X-and-Y rule for the run's options: X with
// them, Y exactly (or as a regular expression, with its case).
MatchOptions BetweenYOptions(const MatchOptions& options);

// --- text sets ---

inline const QString kTwine = QStringLiteral("!!!TWINE!!!");
// The stored form of a text set: the items joined by !!!TWINE!!!.
QString JoinTextSet(const QStringList& items);
// The items of a stored text set; an empty value gives none.
QStringList SplitTextSet(const QString& stored);
// The items a text file's lines give: every line that is not blank, as it is.
QStringList TextSetItemsFromLines(const QStringList& lines);

}  // namespace plinthor
