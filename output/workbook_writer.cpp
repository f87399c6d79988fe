#include "output/workbook_writer.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include <algorithm>
#include <vector>

namespace plinthor::output {
namespace {

using Status = WorkbookOutcome::Status;

class Book {
public:
    explicit Book(const QString& path) {
        // Rows go to temporary files as they are written (constant memory);
        // keep those beside the workbook rather than in a possibly small /tmp.
        tmpdir_ = QFile::encodeName(QFileInfo(path).absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.tmpdir = tmpdir_.data();
        book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    ~Book() {
        if (book_) workbook_close(book_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    bool Created() const { return book_ != nullptr; }
    qsizetype Sheets() const { return sheetIndex_ + 1; }
    lxw_worksheet* Sheet() const { return sheet_; }

    lxw_error StartSheet(int columns) {
        FitColumns();
        sheet_ = workbook_add_worksheet(book_, nullptr);
        if (!sheet_) return LXW_ERROR_MEMORY_MALLOC_FAILED;
        ++sheetIndex_;
        longest_.assign(static_cast<std::size_t>(columns), 0);
        return LXW_NO_ERROR;
    }
    lxw_error Write(qsizetype row, int column, const QString& shown, qsizetype& cutCells) {
        auto& longest = longest_[static_cast<std::size_t>(column)];
        longest = std::max(longest, shown.size());
        const CellText text = EscapedCellText(shown);
        if (text.cut) ++cutCells;
        return worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                      text.escaped.toUtf8().constData(), nullptr);
    }
    void FitColumns() {
        if (!sheet_) return;
        for (std::size_t k = 0; k < longest_.size(); ++k) {
            const double width = FittedWidth(longest_[k]);
            if (width > 0)
                worksheet_set_column(sheet_, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), width, nullptr);
        }
    }
    // Assembles the file; the book is gone afterwards.
    lxw_error Close() {
        if (!book_) return LXW_NO_ERROR;
        FitColumns();
        const lxw_error error = workbook_close(book_);
        book_ = nullptr;
        return error;
    }
private:
    QByteArray tmpdir_;
    lxw_workbook* book_ = nullptr;
    lxw_worksheet* sheet_ = nullptr;
    qsizetype sheetIndex_ = -1;
    std::vector<qsizetype> longest_;
};

QString Describe(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

}  // namespace

WorkbookOutcome WriteWorkbook(const ResultTable& table, const QString& path, const Pace& pace,
                              qsizetype rowsPerSheet) {
    WorkbookOutcome outcome;
    const int columns = std::min(table.ColumnCount(), static_cast<int>(LXW_COL_MAX));
    Book book(path);
    // Whatever goes wrong, no half-made workbook stays behind.
    const auto endWith = [&](Status status, int line, const QString& description) {
        outcome.status = status;
        outcome.line = line;
        outcome.description = description;
        book.Close();
        QFile::remove(path);
        return outcome;
    };

    if (!book.Created()) return endWith(Status::Failed, export_step::kCreate, QStringLiteral("Cannot create ") + path);

    const auto startSheet = [&]() -> bool {
        if (const lxw_error e = book.StartSheet(columns); e != LXW_NO_ERROR) {
            endWith(Status::Failed, export_step::kHeader, Describe(e));
            return false;
        }
        for (int k = 0; k < columns; ++k) {
            if (!pace()) {
                endWith(Status::Stopped, 0, {});
                return false;
            }
            if (const lxw_error e = book.Write(0, k, table.Header(k), outcome.cutCells); e != LXW_NO_ERROR) {
                endWith(Status::Failed, export_step::kHeader, Describe(e));
                return false;
            }
        }
        return true;
    };

    if (!startSheet()) return outcome;
    const qsizetype n = table.RowCount();
    qsizetype sheet = 0;
    for (qsizetype r = 0; r < n && r < table.RowCount(); ++r) {
        if (!pace()) return endWith(Status::Stopped, 0, {});
        const SheetPlace place = PlaceRow(r, rowsPerSheet);
        if (place.sheet != sheet) {
            sheet = place.sheet;
            if (!startSheet()) return outcome;
        }
        for (int k = 0; k < columns; ++k) {
            if (!pace()) return endWith(Status::Stopped, 0, {});
            const QString shown = ShownCellText(k, table.Cell(r, k));
            if (const lxw_error e = book.Write(place.row, k, shown, outcome.cutCells); e != LXW_NO_ERROR)
                return endWith(Status::Failed, export_step::kRows, Describe(e));
        }
    }
    outcome.sheets = book.Sheets();
    if (const lxw_error e = book.Close(); e != LXW_NO_ERROR)
        return endWith(Status::Failed, export_step::kClose, Describe(e));
    return outcome;
}

}  // namespace plinthor::output
