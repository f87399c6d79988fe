#include "output/sheet_layout.h"

#include <algorithm>
#include <cstring>

namespace plinthor::output {

SheetPlace PlaceRow(qsizetype listRow, qsizetype rowsPerSheet) {
    const qsizetype dataRows = std::max<qsizetype>(1, rowsPerSheet - 1);
    return {listRow / dataRows, 1 + listRow % dataRows};
}

QByteArrayView ShownCellText(int column, QByteArrayView cell, QByteArray& out) {
    if (column == 0 || !cell.contains('=')) return cell;
    out.resize(0);
    for (const char c : cell)
        if (c != '=') out.append(c);
    return out;
}

namespace {

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// "_xHHHH_" at `i`: the form in which the file format carries characters.
bool LooksLikeEscape(QByteArrayView s, qsizetype i) {
    if (i + 7 > s.size() || s[i] != '_' || (s[i + 1] != 'x' && s[i + 1] != 'X') || s[i + 6] != '_') return false;
    return IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5]);
}

// The bytes of the character that starts with `lead`.
qsizetype SequenceLength(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

}  // namespace

qsizetype ListLength(QByteArrayView utf8) {
    qsizetype units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Every character but its continuation bytes, and a second unit for
        // one beyond the Basic Multilingual Plane (a pair in UTF-16).
        if ((byte & 0xC0) != 0x80) units += byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

bool EscapedCellText(QByteArrayView shown, QByteArray& out) {
    out.resize(0);
    // The cell's limit counts characters as the workbook writer does (code
    // points), and the escapes count in full: a cut never splits a character
    // or an escape, and the escaped text always fits. U+FFFE and U+FFFF are
    // EF BF BE and EF BF BF: without '_' and 0xEF there is nothing to escape.
    if (shown.size() <= kCellTextLimit && !shown.contains('_') && !shown.contains('\xEF')) {
        out.append(shown.data(), shown.size());
        return false;
    }
    qsizetype length = 0;
    const auto append = [&](QByteArrayView piece, qsizetype counted) {
        if (length + counted > kCellTextLimit) return false;
        out.append(piece.data(), piece.size());
        length += counted;
        return true;
    };
    for (qsizetype i = 0; i < shown.size();) {
        const qsizetype n = std::min(SequenceLength(static_cast<unsigned char>(shown[i])), shown.size() - i);
        const QByteArrayView character = shown.sliced(i, n);
        bool fits;
        if (shown[i] == '_' && LooksLikeEscape(shown, i))
            fits = append("_x005F_", 7);
        else if (character == QByteArrayView("\xEF\xBF\xBE"))
            fits = append("_xFFFE_", 7);
        else if (character == QByteArrayView("\xEF\xBF\xBF"))
            fits = append("_xFFFF_", 7);
        else
            fits = append(character, 1);
        if (!fits) return true;
        i += n;
    }
    return false;
}

double FittedWidth(qsizetype longestText) {
    if (longestText <= 0) return 0;
    // A sheet's unit is the width of a digit; the average letter is about
    // as wide, and the cell's margins take about two more. 255 is the most
    // a column can be.
    return std::min(255.0, static_cast<double>(longestText) + 2.0);
}

}  // namespace plinthor::output
