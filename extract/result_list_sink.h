// ResultListSink: a run's results into a ListModel laid out as ResultList:
// the run's layout becomes the model's columns, a result its row (the
// source path as row text and the result as sub-item when the source is
// shown). The window's ResultList and the batch command both fill one.
#pragma once

#include "extract/run.h"
#include "platform/list_model.h"

namespace plinthor {

// The model's columns for ResultList's columns.
QList<platform::ListModel::Column> ModelColumns(const QList<ResultColumn>& columns);

class ResultListSink final : public ResultSink {
public:
    explicit ResultListSink(platform::ListModel& results) : results_(results) {}

    void Clear() override { results_.Clear(); }
    void SetLayout(bool showSource) override;
    void SetLookingAt(const QString& path) override { results_.SetHeader(0, LookingAtHeader(path)); }
    bool Holds(QStringView text) override;
    bool Add(const QString& source, QStringView text) override;

private:
    platform::ListModel& results_;
    bool showSource_ = false;
};

}  // namespace plinthor
