// Aligned text: every cell filled with spaces up to its column's width and
// closed by a tab, so the columns line up in a fixed-width font and can
// still be split at the tabs. Widths are counted in UTF-16 code units, the
// unit of the list's own text.
//
// Two forms share the rules: the text file (a header line, every line ends
// "...\t\r\n") and the clipboard text (no header, headers do not widen a
// column, and each line loses its last tab and the spaces before it).
#pragma once

#include <QString>

#include <optional>
#include <vector>

#include "output/result_table.h"

namespace plinthor::output {

inline const QString kLineEnd = QStringLiteral("\r\n");

enum class Headers { Counted, Ignored };

// The width of each column: its longest cell (and header, when counted).
// Empty when `pace` stopped the pass.
std::optional<std::vector<qsizetype>> ColumnWidths(const ResultTable& table, Headers headers,
                                                   const Pace& pace = kNoPause);

// Appends `cell`, the spaces that fill it to `width` and a tab. A cell longer
// than its width (the list changed after the widths were taken) gets no
// spaces rather than breaking the line.
void AppendCell(QString& line, const QString& cell, qsizetype width);

// The header line of the text file, with its line end.
QString HeaderLine(const ResultTable& table, const std::vector<qsizetype>& widths);

// The line of a separator row, without its line end.
inline const QString kSeparatorLine = QStringLiteral("--");

// Appends row `row` of the text file, with its line end (a separator row is
// kSeparatorLine in both forms). False when `pace` stopped it halfway
// (nothing is appended then).
bool AppendRowLine(QString& out, const ResultTable& table, qsizetype row, const std::vector<qsizetype>& widths,
                   const Pace& pace = kNoPause);

// Appends row `row` of the clipboard text, with its line end: the last
// column is not filled, so the line loses its last tab and the spaces
// before it (never a tab). False when `pace` stopped it halfway (nothing is
// appended then).
bool AppendClipboardLine(QString& out, const ResultTable& table, qsizetype row, const std::vector<qsizetype>& widths,
                         const Pace& pace = kNoPause);

// The whole clipboard text: one line per row, each ending in CR LF; empty
// for an empty list. Empty optional when `pace` stopped it.
std::optional<QString> ClipboardText(const ResultTable& table, const Pace& pace = kNoPause);

}  // namespace plinthor::output
