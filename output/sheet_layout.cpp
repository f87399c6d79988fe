#include "output/sheet_layout.h"

#include <algorithm>

namespace plinthor::output {

SheetPlace PlaceRow(qsizetype listRow, qsizetype rowsPerSheet) {
    const qsizetype dataRows = std::max<qsizetype>(1, rowsPerSheet - 1);
    return {listRow / dataRows, 1 + listRow % dataRows};
}

QString ShownCellText(int column, const QString& cell) {
    if (column == 0 || !cell.contains(u'=')) return cell;
    QString shown = cell;
    return shown.remove(u'=');
}

namespace {

bool IsHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// "_xHHHH_" at `i`: the form in which the file format carries characters.
bool LooksLikeEscape(const QString& s, qsizetype i) {
    if (i + 7 > s.size() || s[i] != u'_' || (s[i + 1] != u'x' && s[i + 1] != u'X') || s[i + 6] != u'_') return false;
    return IsHex(s[i + 2]) && IsHex(s[i + 3]) && IsHex(s[i + 4]) && IsHex(s[i + 5]);
}

}  // namespace

CellText EscapedCellText(const QString& shown) {
    // The cell's limit counts characters as the workbook writer does (code
    // points), and the escapes count in full: a cut never splits a pair or
    // an escape, and the escaped text always fits.
    if (shown.size() <= kCellTextLimit &&
        std::none_of(shown.begin(), shown.end(), [](QChar c) { return c == u'_' || c.unicode() >= 0xD800; }))
        return {shown, false};
    CellText out;
    qsizetype length = 0;
    const auto append = [&](QStringView piece, qsizetype counted) {
        if (length + counted > kCellTextLimit) return false;
        out.escaped += piece;
        length += counted;
        return true;
    };
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        bool fits;
        if (c == u'_' && LooksLikeEscape(shown, i))
            fits = append(u"_x005F_", 7);
        else if (c.unicode() == 0xFFFE)
            fits = append(u"_xFFFE_", 7);
        else if (c.unicode() == 0xFFFF)
            fits = append(u"_xFFFF_", 7);
        else if (c.isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) {
            fits = append(QStringView(shown).mid(i, 2), 1);
            if (fits) ++i;
        } else
            fits = append(QStringView(&shown.constData()[i], 1), 1);
        if (!fits) {
            out.cut = true;
            break;
        }
    }
    return out;
}

double FittedWidth(qsizetype longestText) {
    if (longestText <= 0) return 0;
    // A sheet's unit is the width of a digit; the average letter is about
    // as wide, and the cell's margins take about two more. 255 is the most
    // a column can be.
    return std::min(255.0, static_cast<double>(longestText) + 2.0);
}

}  // namespace plinthor::output
