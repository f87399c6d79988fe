/*
 * Builds the whole clipboard text first, then offers it to the clipboard up to kClipboardAttempts
 * times, and returns the outcome that ended the copy.
 */
#include "output/clipboard_copy.h"

#include "output/aligned_text.h"

namespace plinthor::output {

CopyOutcome CopyToClipboard(const ResultTable& table, platform::Clipboard& clipboard, const Pace& pace) {
    if (table.RowCount() == 0) return CopyOutcome::Empty;
    const auto text = ClipboardText(table, pace);
    if (!text) return CopyOutcome::Stopped;
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt)
        if (clipboard.SetText(*text)) return CopyOutcome::Copied;
    return CopyOutcome::Refused;
}

}  // namespace plinthor::output
