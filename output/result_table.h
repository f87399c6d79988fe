// ResultTable: a read-only view of a results list, cell by cell, for the
// writers (text file, clipboard, workbook) and the filters. The window's
// ResultList (ListModelTable) and plain string tables (StringTable, for the
// batch command and tests) both sit behind it.
//
// Column 0 is a row's text, column 1 its sub-item. The writers read the row
// count afresh at every row: the window handles events while they run, and
// a filter started meanwhile may shrink the list under them.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "platform/list_model.h"

namespace plinthor::output {

class ResultTable {
public:
    virtual ~ResultTable() = default;
    // At least 1: a list always has its row text.
    virtual int ColumnCount() const = 0;
    virtual QString Header(int column) const = 0;
    virtual qsizetype RowCount() const = 0;
    // Empty for a cell the row does not have.
    virtual QString Cell(qsizetype row, int column) const = 0;
    // A row that only separates groups of rows ("--" as grep writes it),
    // with no cells: the batch's context lines have them.
    virtual bool IsSeparator(qsizetype) const { return false; }
};

class ListModelTable final : public ResultTable {
public:
    explicit ListModelTable(const platform::ListModel& model) : model_(model) {}
    int ColumnCount() const override;
    QString Header(int column) const override;
    qsizetype RowCount() const override { return model_.Count(); }
    QString Cell(qsizetype row, int column) const override;

private:
    const platform::ListModel& model_;
};

class StringTable final : public ResultTable {
public:
    // A row shorter than the headers has empty cells.
    StringTable(QStringList headers, std::vector<QStringList> rows);
    int ColumnCount() const override { return columns_; }
    QString Header(int column) const override { return headers_.value(column); }
    qsizetype RowCount() const override { return static_cast<qsizetype>(rows_.size()); }
    QString Cell(qsizetype row, int column) const override;

private:
    QStringList headers_;
    std::vector<QStringList> rows_;
    int columns_ = 1;
};

// Called by the writers between cells, where the program lets the window
// handle its events. Returning false stops the writer: the window is closing.
using Pace = std::function<bool()>;
inline const Pace kNoPause = [] { return true; };

// Runs `work` (one long call that cannot be cut into steps, such as putting
// a workbook together or waiting for the disk) on another thread while the
// caller keeps calling `pace` every few milliseconds, and gives its result.
// It cannot be stopped halfway.
template <class Work>
auto RunBesidePacing(Work&& work, const Pace& pace) -> decltype(work()) {
    std::atomic<bool> done{false};
    decltype(work()) result{};
    std::thread beside([&] {
        result = work();
        done = true;
    });
    while (!done) {
        pace();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    beside.join();
    return result;
}

}  // namespace plinthor::output
