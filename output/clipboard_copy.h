// Putting a results list on the clipboard as aligned text (see
// aligned_text.h). The text is built whole before the clipboard is touched,
// so a copy replaces the previous content in one step.
#pragma once

#include "output/result_table.h"
#include "platform/clipboard.h"

namespace plinthor::output {

// Another program may hold the clipboard for a moment; a refused copy is
// tried again at once, this many times in all.
inline constexpr int kClipboardAttempts = 1000;

enum class CopyOutcome {
    Copied,
    Empty,    // nothing to copy: the clipboard was left alone
    Refused,  // the clipboard refused the text at every attempt
    Stopped,  // `pace` stopped the copy before the clipboard was touched
};

CopyOutcome CopyToClipboard(const ResultTable& table, platform::Clipboard& clipboard, const Pace& pace = kNoPause);

}  // namespace plinthor::output
