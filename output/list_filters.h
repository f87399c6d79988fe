// Which rows of a list a typed text prunes: the rows whose tested text
// contains the text, or does not. A row's tested text is its row text
// (column 0) or its sub-item (column 1). The window's commands remove them
// (commands/list_pruning.h).
//
// By default the match lowers both texts with Qt's lower-case mapping and
// then looks for the lowered text as a contiguous, exact substring; nothing
// is trimmed and no character is a wildcard. (Lowering is not case folding:
// "SS" does not match "ß".) The results filters may take the window's match
// options instead (extract/matcher.h); every text contains the empty text.
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "extract/matcher.h"
#include "output/result_table.h"
#include "platform/yield.h"

namespace plinthor::output {

// True when `text`, lowered, contains `loweredX`. Every text contains the
// empty text (unlike the extraction modes' test, where an empty line holds
// nothing).
bool LoweredContains(const QString& text, const QString& loweredX);

enum class Remove { Matching, NotMatching };

// The rows (ascending) whose cell in `testedColumn` matches `x`, or does not.
// `yield` is called between rows; when it answers false the scan stops and
// gives nothing.
std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const QString& x,
                                                   Remove which, const Yield& yield = kNoYield);
// The same with `x` found by a matcher.
std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const Matcher& x,
                                                   Remove which, const Yield& yield = kNoYield);

}  // namespace plinthor::output
