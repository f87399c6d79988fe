#include "output/list_filters.h"

namespace plinthor::output {

bool LoweredContains(const QString& text, const QString& loweredX) {
    return text.toLower().contains(loweredX, Qt::CaseSensitive);
}

std::optional<std::vector<qsizetype>> RowsToRemove(const ResultTable& table, int testedColumn, const QString& x,
                                                   Remove which, const Pace& pace) {
    const QString loweredX = x.toLower();
    const bool removeMatching = which == Remove::Matching;
    std::vector<qsizetype> rows;
    const qsizetype n = table.RowCount();
    for (qsizetype r = 0; r < n; ++r) {
        if ((r & 0xFF) == 0 && !pace()) return std::nullopt;
        if (LoweredContains(table.Cell(r, testedColumn), loweredX) == removeMatching) rows.push_back(r);
    }
    return rows;
}

namespace {

bool Prune(platform::ListModel& list, int testedColumn, const QString& x, Remove which, const Pace& pace) {
    while (true) {
        const quint64 revision = list.Revision();
        const auto rows = RowsToRemove(ListModelTable(list), testedColumn, x, which, pace);
        if (!rows) return false;
        if (list.Revision() != revision) continue;
        list.RemoveRows(*rows);
        return true;
    }
}

}  // namespace

bool RemoveRowsContaining(platform::ListModel& list, const QString& x, const Pace& pace) {
    return Prune(list, 0, x, Remove::Matching, pace);
}

bool RemoveRowsNotContaining(platform::ListModel& list, const QString& x, const Pace& pace) {
    return Prune(list, 0, x, Remove::NotMatching, pace);
}

bool RemoveRowsWithSubItemContaining(platform::ListModel& list, const QString& x, const Pace& pace) {
    return Prune(list, 1, x, Remove::Matching, pace);
}

bool RemoveRowsWithSubItemNotContaining(platform::ListModel& list, const QString& x, const Pace& pace) {
    return Prune(list, 1, x, Remove::NotMatching, pace);
}

}  // namespace plinthor::output
