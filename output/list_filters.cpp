#include "output/list_filters.h"

namespace plinthor::output {

bool LoweredContains(const QString& text, const QString& loweredX) {
    return text.toLower().contains(loweredX, Qt::CaseSensitive);
}

std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const QString& x,
                                                   Remove which, const Yield& yield) {
    return RowsToRemove(table, testedColumn, *Matcher::Compile(x, MatchOptions{}), which, yield);
}

std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const Matcher& x,
                                                   Remove which, const Yield& yield) {
    const bool removeMatching = which == Remove::Matching;
    std::vector<qsizetype> rows;
    LineForms forms;
    const qsizetype n = table.RowCount();
    for (qsizetype r = 0; r < n; ++r) {
        if ((r & 0xFF) == 0 && !yield()) return std::nullopt;
        const QString cell = table.Cell(r, testedColumn);
        forms.Reset(cell);
        if (x.InText(forms) == removeMatching) rows.push_back(r);
    }
    return rows;
}

}  // namespace plinthor::output
