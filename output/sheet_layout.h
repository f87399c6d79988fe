// Where a results list goes in a workbook, and what each cell holds.
//
// Row 1 of a sheet holds the column headers, the rows below hold the list's
// rows in order. A sheet has at most 1,048,576 rows, so a longer list goes
// on further sheets, each with the same header row.
//
// Every cell is a string, never a formula. The first column keeps its text;
// the others lose every "=". The text is prepared for the file: a cell holds
// at most 32,767 characters, and text that the file format would read back
// as an escape ("_x0041_") or cannot carry (U+FFFE, U+FFFF) is escaped so
// the cell shows exactly the list's text.
//
// Cells are UTF-8 throughout, as the list keeps them and the file holds
// them: no cell is converted on its way into the file.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace plinthor::output {

inline constexpr qsizetype kSheetRowLimit = 1048576;
inline constexpr qsizetype kCellTextLimit = 32767;

struct SheetPlace {
    qsizetype sheet;  // 0-based
    qsizetype row;    // 0-based sheet row; row 0 is the header
};

// Where list row `listRow` (0-based) goes when a sheet holds `rowsPerSheet`
// rows (header included; at least 2).
SheetPlace PlaceRow(qsizetype listRow, qsizetype rowsPerSheet = kSheetRowLimit);

// The text a cell of column `column` (0-based) shows: `cell` itself, or, when
// it loses its "=", that text in `out`.
QByteArrayView ShownCellText(int column, QByteArrayView cell, QByteArray& out);

// `shown` prepared for the file, cut to what a cell holds, into `out`
// (replacing what `out` held; its memory is kept for the next cell). True
// when the text was longer than a cell holds.
bool EscapedCellText(QByteArrayView shown, QByteArray& out);

// The length of a UTF-8 text in the list's own units (UTF-16), as the
// column widths count it.
qsizetype ListLength(QByteArrayView utf8);

// A column's width (in the sheet's character units) fitted to its longest
// text, estimated from the text's length; 0 for a column with no text, which
// keeps the sheet's default width.
double FittedWidth(qsizetype longestText);

}  // namespace plinthor::output
