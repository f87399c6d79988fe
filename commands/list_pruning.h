// Pruning FileList or ResultList by a typed text (output/list_filters.h
// says which rows go): "Remove Filenames Containing X" and the other three.
//
// Positions are collected first and removed in one compaction of the model,
// so adjacent matches are all removed and a million rows cost one reset of
// the view instead of one signal per row.
#pragma once

#include <QString>

#include "extract/options.h"
#include "gui/list_model.h"
#include "platform/yield.h"

namespace plinthor::commands {

// The four routines. They let the window handle its events between rows
// (`yield`). When rows were removed or moved meanwhile (their numbers no
// longer hold) the scan starts again over the list as it then is; rows
// added after a scan began are not looked at. False when `yield` stopped it.
// `match` says how `x` is found; a regular expression that does not compile
// throws an Error with the refusal's words (callers check it first).
bool RemoveRowsContaining(gui::ListModel& list, const QString& x, const Yield& yield = kNoYield,
                          const MatchOptions& match = {});
bool RemoveRowsNotContaining(gui::ListModel& list, const QString& x, const Yield& yield = kNoYield,
                             const MatchOptions& match = {});
bool RemoveRowsWithSubItemContaining(gui::ListModel& list, const QString& x, const Yield& yield = kNoYield,
                                     const MatchOptions& match = {});
bool RemoveRowsWithSubItemNotContaining(gui::ListModel& list, const QString& x, const Yield& yield = kNoYield,
                                        const MatchOptions& match = {});

}  // namespace plinthor::commands
