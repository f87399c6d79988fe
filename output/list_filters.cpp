#include "output/list_filters.h"

namespace plinthor::output {

bool LoweredContains(const QString& text, const QString& loweredX) {
    return text.toLower().contains(loweredX, Qt::CaseSensitive);
}

std::vector<qsizetype> RowsToRemove(const ResultTable& table, int testedColumn, const QString& x, Remove which) {
    const QString loweredX = x.toLower();
    const bool removeMatching = which == Remove::Matching;
    std::vector<qsizetype> rows;
    const qsizetype n = table.RowCount();
    for (qsizetype r = 0; r < n; ++r)
        if (LoweredContains(table.Cell(r, testedColumn), loweredX) == removeMatching) rows.push_back(r);
    return rows;
}

namespace {

void Prune(platform::ListModel& list, int testedColumn, const QString& x, Remove which) {
    list.RemoveRows(RowsToRemove(ListModelTable(list), testedColumn, x, which));
}

}  // namespace

void RemoveRowsContaining(platform::ListModel& list, const QString& x) { Prune(list, 0, x, Remove::Matching); }

void RemoveRowsNotContaining(platform::ListModel& list, const QString& x) { Prune(list, 0, x, Remove::NotMatching); }

void RemoveRowsWithSubItemContaining(platform::ListModel& list, const QString& x) {
    Prune(list, 1, x, Remove::Matching);
}

void RemoveRowsWithSubItemNotContaining(platform::ListModel& list, const QString& x) {
    Prune(list, 1, x, Remove::NotMatching);
}

}  // namespace plinthor::output
