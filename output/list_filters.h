// Pruning a list by a typed text: the rows whose tested text contains the
// text, or does not, are removed. A row's tested text is its row text
// (column 0) or its sub-item (column 1).
//
// By default the match lowers both texts with Qt's lower-case mapping and
// then looks for the lowered text as a contiguous, exact substring; nothing
// is trimmed and no character is a wildcard. (Lowering is not case folding:
// "SS" does not match "ß".) The results filters may take the window's match
// options instead (extract/matcher.h); every text contains the empty text.
//
// Positions are collected first and removed in one compaction of the model,
// so adjacent matches are all removed and a million rows cost one reset of
// the view instead of one signal per row.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "extract/matcher.h"
#include "output/result_table.h"
#include "platform/list_model.h"

namespace plinthor::output {

// True when `text`, lowered, contains `loweredX`. Every text contains the
// empty text (unlike the extraction modes' test, where an empty line holds
// nothing).
bool LoweredContains(const QString& text, const QString& loweredX);

enum class Remove { Matching, NotMatching };

// The rows (ascending) whose cell in `testedColumn` matches `x`, or does not.
// `pace` is called between rows; when it answers false the scan stops and
// gives nothing.
std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const QString& x,
                                                   Remove which, const Pace& pace = kNoPause);
// The same with `x` found by a matcher.
std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const Matcher& x,
                                                   Remove which, const Pace& pace = kNoPause);

// The four routines. They let the window handle its events between rows
// (`pace`). When rows were removed or moved meanwhile (their numbers no
// longer hold) the scan starts again over the list as it then is; rows
// added after a scan began are not looked at. False when `pace` stopped it.
// `match` says how `x` is found; a regular expression that does not compile
// throws an Error with the refusal's words (callers check it first).
bool RemoveRowsContaining(platform::ListModel& list, const QString& x, const Pace& pace = kNoPause,
                          const MatchOptions& match = {});
bool RemoveRowsNotContaining(platform::ListModel& list, const QString& x, const Pace& pace = kNoPause,
                             const MatchOptions& match = {});
bool RemoveRowsWithSubItemContaining(platform::ListModel& list, const QString& x, const Pace& pace = kNoPause,
                                     const MatchOptions& match = {});
bool RemoveRowsWithSubItemNotContaining(platform::ListModel& list, const QString& x, const Pace& pace = kNoPause,
                                        const MatchOptions& match = {});

}  // namespace plinthor::output
