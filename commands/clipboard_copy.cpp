/*
 * Copies a result table to the clipboard. An empty table, or a text build stopped by yield,
 * returns before the clipboard is touched; otherwise SetText is retried with no pause until it
 * succeeds or kClipboardAttempts runs out.
 */
#include "commands/clipboard_copy.h"

#include "output/aligned_text.h"

namespace plinthor::commands {

CopyOutcome CopyToClipboard(const output::ResultTable& table, gui::Clipboard& clipboard, const Yield& yield) {
    if (table.RowCount() == 0) return CopyOutcome::Empty;
    const auto text = output::ClipboardText(table, yield);
    if (!text) return CopyOutcome::Stopped;
    for (int attempt = 0; attempt < kClipboardAttempts; ++attempt)
        if (clipboard.SetText(*text)) return CopyOutcome::Copied;
    return CopyOutcome::Refused;
}

}  // namespace plinthor::commands
