/*
 * Turns a ResultTable into space-filled, tab-closed lines. ColumnWidths measures each column once;
 * AppendRowLine or AppendClipboardLine then renders rows against those widths, with AppendCell
 * doing the filling. ClipboardText chains these for the whole list. It calls `pace` between rows
 * and cells, and gives an empty optional as soon as `pace` says stop.
 */
#include "output/aligned_text.h"

#include <algorithm>

namespace plinthor::output {

std::optional<std::vector<qsizetype>> ColumnWidths(const ResultTable& table, Headers headers, const Pace& pace) {
    const int columns = table.ColumnCount();
    std::vector<qsizetype> widths;
    widths.reserve(static_cast<std::size_t>(columns));
    for (int k = 0; k < columns; ++k) {
        qsizetype w = headers == Headers::Counted ? table.Header(k).size() : 0;
        const qsizetype n = table.RowCount();
        // Rereads RowCount on each turn, so if the table shrinks during a pace the loop stops at
        // the new end instead of reading past it.
        for (qsizetype r = 0; r < n && r < table.RowCount(); ++r) {
            if (!pace()) return std::nullopt;
            w = std::max(w, table.Cell(r, k).size());
        }
        widths.push_back(w);
    }
    return widths;
}

void AppendCell(QString& line, const QString& cell, qsizetype width) {
    line += cell;
    // Cell "ab" at width 5 adds "ab", three spaces and a tab; a 7-unit cell at width 5 adds only
    // the cell and the tab.
    if (width > cell.size()) line.resize(line.size() + width - cell.size(), u' ');
    line += u'\t';
}

QString HeaderLine(const ResultTable& table, const std::vector<qsizetype>& widths) {
    QString line;
    for (std::size_t k = 0; k < widths.size(); ++k) AppendCell(line, table.Header(static_cast<int>(k)), widths[k]);
    return line + kLineEnd;
}

bool AppendRowLine(QString& out, const ResultTable& table, qsizetype row, const std::vector<qsizetype>& widths,
                   const Pace& pace) {
    if (table.IsSeparator(row)) {
        out += kSeparatorLine + kLineEnd;
        return true;
    }
    const qsizetype start = out.size();
    for (std::size_t k = 0; k < widths.size(); ++k) {
        if (!pace()) {
            // Truncating back to `start` removes the cells already appended, so the row is
            // appended whole or not at all.
            out.truncate(start);
            return false;
        }
        AppendCell(out, table.Cell(row, static_cast<int>(k)), widths[k]);
    }
    out += kLineEnd;
    return true;
}

bool AppendClipboardLine(QString& out, const ResultTable& table, qsizetype row, const std::vector<qsizetype>& widths,
                         const Pace& pace) {
    if (table.IsSeparator(row)) return AppendRowLine(out, table, row, widths, pace);
    const qsizetype start = out.size();
    if (!AppendRowLine(out, table, row, widths, pace)) return false;
    // The last column is not filled: drop its tab, then the spaces before
    // it (its own fill and any the cell ended with), never a tab.
    out.chop(kLineEnd.size() + 1);
    qsizetype end = out.size();
    while (end > start && out[end - 1] == u' ') --end;
    out.truncate(end);
    out += kLineEnd;
    return true;
}

std::optional<QString> ClipboardText(const ResultTable& table, const Pace& pace) {
    // An empty list gives an empty string at once, without calling `pace`.
    if (table.RowCount() == 0) return QString();
    const auto widths = ColumnWidths(table, Headers::Ignored, pace);
    if (!widths) return std::nullopt;
    QString text;
    const qsizetype n = table.RowCount();
    for (qsizetype r = 0; r < n && r < table.RowCount(); ++r)
        if (!pace() || !AppendClipboardLine(text, table, r, *widths, pace)) return std::nullopt;
    return text;
}

}  // namespace plinthor::output
