// ResultListSink: a run's results into a ListModel laid out as ResultList:
// the run's layout becomes the model's columns, a result its row (the
// source path as row text and the result as sub-item when the source is
// shown), and every row keeps its source and line, shown or not. The
// window's ResultList fills one.
//
// The set of result texts that "Remove duplicate results" needs is made
// only when a run asks for it, from the rows the list holds, and made anew
// when rows were removed meanwhile (a filter during the run); it goes with
// the sink at the run's end.
#pragma once

#include <memory>

#include "extract/distinct_texts.h"
#include "extract/run.h"
#include "platform/list_model.h"

namespace plinthor {

// The model's columns for ResultList's columns.
QList<platform::ListModel::Column> ModelColumns(const QList<ResultColumn>& columns);

class ResultListSink final : public ResultSink {
public:
    explicit ResultListSink(platform::ListModel& results) : results_(results) {}

    void Clear() override;
    void SetLayout(bool showSource) override;
    void SetLookingAt(const QString& path) override { results_.SetHeader(0, LookingAtHeader(path)); }
    bool Holds(QStringView text) override;
    bool Add(const QString& source, const Result& result) override;

private:
    platform::ListModel& results_;
    bool showSource_ = false;
    std::unique_ptr<DistinctTexts> seen_;
    quint64 seenRevision_ = 0;
};

}  // namespace plinthor
