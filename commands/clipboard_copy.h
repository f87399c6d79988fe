// Putting a results list on the clipboard as aligned text (see
// output/aligned_text.h). The text is built whole before the clipboard is touched,
// so a copy replaces the previous content in one step.
#pragma once

#include "gui/clipboard.h"
#include "output/result_table.h"
#include "platform/yield.h"

namespace plinthor::commands {

// Another program may hold the clipboard for a moment; a refused copy is
// tried again at once, this many times in all.
inline constexpr int kClipboardAttempts = 1000;

enum class CopyOutcome {
    Copied,
    Empty,    // nothing to copy: the clipboard was left alone
    Refused,  // the clipboard refused the text at every attempt
    Stopped,  // `yield` stopped the copy before the clipboard was touched
};

CopyOutcome CopyToClipboard(const output::ResultTable& table, gui::Clipboard& clipboard, const Yield& yield = kNoYield);

}  // namespace plinthor::commands
