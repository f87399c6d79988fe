/*
 * Removes rows from a list model by testing one column's text against a compiled matcher.
 * RowsToRemove scans a ResultTable and collects the rows to drop in ascending order. Prune wraps
 * the live list in a ListModelTable, compiles the typed text with the given match options, and
 * removes the collected rows in one RemoveRows call. The four public routines only choose the
 * column (0 for row text, 1 for sub-item) and which side is removed.
 */
#include "output/list_filters.h"

#include "platform/error.h"

namespace plinthor::output {

// The search is case-sensitive because both sides are already lowered: `text` here, and `loweredX`
// by the caller.
bool LoweredContains(const QString& text, const QString& loweredX) {
    return text.toLower().contains(loweredX, Qt::CaseSensitive);
}

std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const QString& x,
                                                   Remove which, const Pace& pace) {
    // Compiles `x` with the default match options and hands the matcher to the overload below.
    return RowsToRemove(table, testedColumn, *Matcher::Compile(x, MatchOptions{}), which, pace);
}

std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const Matcher& x,
                                                   Remove which, const Pace& pace) {
    const bool removeMatching = which == Remove::Matching;
    std::vector<qsizetype> rows;
    LineForms forms;
    const qsizetype n = table.RowCount();
    for (qsizetype r = 0; r < n; ++r) {
        // Pace is consulted only when the low eight bits of `r` are zero (rows 0, 256, 512 and so
        // on). That keeps the window responsive without a call per row; a false answer abandons
        // the scan with no rows.
        if ((r & 0xFF) == 0 && !pace()) return std::nullopt;
        const QString cell = table.Cell(r, testedColumn);
        // One LineForms is reset for each cell rather than built anew.
        forms.Reset(cell);
        // A row is collected when the match result equals the wanted side. With Matching that
        // means rows where `x` is found; with NotMatching, rows where it is not.
        if (x.InText(forms) == removeMatching) rows.push_back(r);
    }
    return rows;
}

namespace {

bool Prune(platform::ListModel& list, int testedColumn, const QString& text, Remove which, const Pace& pace,
           const MatchOptions& match) {
    PatternError error;
    const std::optional<Matcher> x = Matcher::Compile(text, match, &error);
    // A pattern that does not compile throws before any row is read, so the list is left
    // untouched.
    if (!x) throw Error(PatternRefusal(text, error));
    while (true) {
        const quint64 revision = list.Revision();
        const auto rows = RowsToRemove(ListModelTable(list), testedColumn, *x, which, pace);
        if (!rows) return false;
        // The scan may let the window handle events through `pace`. If the revision moved, the
        // collected row numbers may no longer hold, so the scan starts over on the list as it now
        // is.
        if (list.Revision() != revision) continue;
        list.RemoveRows(*rows);
        return true;
    }
}

}  // namespace

bool RemoveRowsContaining(platform::ListModel& list, const QString& x, const Pace& pace, const MatchOptions& match) {
    return Prune(list, 0, x, Remove::Matching, pace, match);
}

bool RemoveRowsNotContaining(platform::ListModel& list, const QString& x, const Pace& pace, const MatchOptions& match) {
    return Prune(list, 0, x, Remove::NotMatching, pace, match);
}

bool RemoveRowsWithSubItemContaining(platform::ListModel& list, const QString& x, const Pace& pace,
                                     const MatchOptions& match) {
    return Prune(list, 1, x, Remove::Matching, pace, match);
}

bool RemoveRowsWithSubItemNotContaining(platform::ListModel& list, const QString& x, const Pace& pace,
                                        const MatchOptions& match) {
    return Prune(list, 1, x, Remove::NotMatching, pace, match);
}

}  // namespace plinthor::output
