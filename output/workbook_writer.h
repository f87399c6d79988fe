// Writing a results list as a workbook file (.xlsx) with libxlsxwriter, in
// the sheet layout of sheet_layout.h. Rows are streamed to the file as they
// are written, so a list of millions of rows needs little memory.
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "output/result_table.h"
#include "output/sheet_layout.h"

namespace plinthor::output {

// Labels of the export's steps, named by the error box when a step fails.
namespace export_step {
inline constexpr int kAvailable = 100;
inline constexpr int kBusy = 104;
inline constexpr int kCreate = 106;
inline constexpr int kHeader = 108;
inline constexpr int kRows = 110;
inline constexpr int kClose = 114;
inline constexpr int kShow = 116;
inline constexpr int kIdle = 118;
}  // namespace export_step

struct WorkbookOutcome {
    enum class Status { Written, Failed, Stopped };
    Status status = Status::Written;
    int line = 0;  // the step that failed
    QString description;
    qsizetype cutCells = 0;  // cells whose text was longer than a cell holds
    qsizetype sheets = 0;
    bool Written() const { return status == Status::Written; }
};

// What to say when `cells` results were longer than a cell holds.
QString CutCellsMessage(qsizetype cells);

// A new workbook at `path` (replacing any file there) whose sheets start
// with `headers`; rows go to the file as they are added, in order. A writer
// destroyed without Close() leaves no file at `path`.
class WorkbookWriter {
public:
    WorkbookWriter(const QString& path, const QStringList& headers, qsizetype rowsPerSheet = kSheetRowLimit);
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    // One row of the list: its cells as the list holds them (the sheet shows
    // each as ShownCellText makes it). False once the writer has failed.
    bool AddRow(const QStringList& cells);
    // Finishes the file; after a failure there is no file at `path`.
    WorkbookOutcome Close();
    // Gives up: no file is left.
    void Cancel();
    bool Failed() const { return outcome_.status == WorkbookOutcome::Status::Failed; }

private:
    class Book;
    bool StartSheet();
    void Fail(int line, const QString& description);

    QString path_;
    QStringList headers_;
    qsizetype rowsPerSheet_;
    std::unique_ptr<Book> book_;
    qsizetype rows_ = 0;
    WorkbookOutcome outcome_;
};

// Writes `table` to a new workbook at `path` (replacing any file there).
// After a failure or a stop no file is left at `path`.
WorkbookOutcome WriteWorkbook(const ResultTable& table, const QString& path, const Pace& pace = kNoPause,
                              qsizetype rowsPerSheet = kSheetRowLimit);

}  // namespace plinthor::output
