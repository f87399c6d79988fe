#include "extract/result_list_sink.h"

namespace plinthor {

QList<platform::ListModel::Column> ModelColumns(const QList<ResultColumn>& columns) {
    QList<platform::ListModel::Column> model;
    for (const ResultColumn& c : columns) model.append({c.header, c.widthTwips});
    return model;
}

void ResultListSink::SetLayout(bool showSource) {
    showSource_ = showSource;
    results_.ClearColumns();
    results_.SetColumns(ModelColumns(ResultColumns(showSource)));
}

bool ResultListSink::Holds(QStringView text) {
    const QString t = text.toString();
    return showSource_ ? results_.SubItemExists(t) : results_.RowExists(t);
}

bool ResultListSink::Add(const QString& source, QStringView text) {
    if (showSource_) {
        results_.AddRow(source);
        results_.SetLastSubItem(text.toString());
    } else {
        results_.AddRow(text.toString());
    }
    return true;
}

}  // namespace plinthor
