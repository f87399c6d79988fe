/*
 * Writes results into the ListModel and keeps a set of their texts for Holds, built only when
 * first asked for and tied to the model's revision. Clear and SetLayout drop the set. Add inserts
 * into it only while it exists.
 */
#include "extract/result_list_sink.h"

namespace plinthor {

QList<platform::ListModel::Column> ModelColumns(const QList<ResultColumn>& columns) {
    QList<platform::ListModel::Column> model;
    for (const ResultColumn& c : columns) model.append({c.header, c.widthTwips});
    return model;
}

void ResultListSink::Clear() {
    results_.Clear();
    seen_.reset();
}

void ResultListSink::SetLayout(bool showSource) {
    showSource_ = showSource;
    seen_.reset();
    results_.ClearColumns();
    results_.SetColumns(ModelColumns(ResultColumns(showSource)));
}

bool ResultListSink::Holds(QStringView text) {
    // A revision other than the one the set was built at means the rows changed (such as by a
    // filter), so the set is rebuilt from the table.
    if (!seen_ || seenRevision_ != results_.Revision()) {
        // The result texts: the first column in the plain layout, the
        // sub-item when the source is shown.
        seen_ = std::make_unique<DistinctTexts>();
        seenRevision_ = results_.Revision();
        const int column = showSource_ ? 1 : 0;
        for (qsizetype i = 0; i < results_.Count(); ++i) seen_->Insert(results_.Table().Text(i, column));
    }
    return seen_->Contains(text);
}

bool ResultListSink::Add(const QString& source, const Result& result) {
    if (showSource_) {
        results_.AddRow(source);
        results_.SetLastSubItem(result.text);
    } else {
        results_.AddRow(result.text);
    }
    results_.SetLastOrigin(source, result.line);
    // With no set, nothing is inserted; the next Holds builds the set from the rows, this one
    // included.
    if (seen_) seen_->Insert(result.text);
    return true;
}

}  // namespace plinthor
