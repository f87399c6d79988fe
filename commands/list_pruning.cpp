/*
 * Removes list rows whose text or sub-item matches, or fails to match, a compiled pattern. The
 * four public functions differ only in the tested column and the Remove mode, and all of them go
 * through Prune.
 */
#include "commands/list_pruning.h"

#include "commands/list_model_table.h"
#include "extract/matcher.h"
#include "output/list_filters.h"
#include "platform/error.h"

namespace plinthor::commands {
namespace {

using output::Remove;

bool Prune(gui::ListModel& list, int testedColumn, const QString& text, Remove which, const Yield& yield,
           const MatchOptions& match) {
    PatternError error;
    const std::optional<Matcher> x = Matcher::Compile(text, match, &error);
    // A pattern that does not compile throws before any row is read, and the message carries the
    // pattern and the compiler's error.
    if (!x) throw Error(PatternRefusal(text, error));
    while (true) {
        // The revision is taken before each scan.
        const quint64 revision = list.Revision();
        const auto rows = output::RowsToRemove(ListModelTable(list), testedColumn, *x, which, yield);
        // A missing result means yield stopped the scan; nothing is removed and false is returned.
        if (!rows) return false;
        // A changed revision means the list changed while yield let the window run. The collected
        // row numbers may then be stale, so the scan restarts.
        if (list.Revision() != revision) continue;
        list.RemoveRows(*rows);
        return true;
    }
}

}  // namespace

bool RemoveRowsContaining(gui::ListModel& list, const QString& x, const Yield& yield, const MatchOptions& match) {
    return Prune(list, 0, x, Remove::Matching, yield, match);
}

bool RemoveRowsNotContaining(gui::ListModel& list, const QString& x, const Yield& yield, const MatchOptions& match) {
    return Prune(list, 0, x, Remove::NotMatching, yield, match);
}

bool RemoveRowsWithSubItemContaining(gui::ListModel& list, const QString& x, const Yield& yield,
                                     const MatchOptions& match) {
    return Prune(list, 1, x, Remove::Matching, yield, match);
}

bool RemoveRowsWithSubItemNotContaining(gui::ListModel& list, const QString& x, const Yield& yield,
                                        const MatchOptions& match) {
    return Prune(list, 1, x, Remove::NotMatching, yield, match);
}

}  // namespace plinthor::commands
