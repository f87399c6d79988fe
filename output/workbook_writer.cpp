/*
 * Streams a results list into a .xlsx workbook through libxlsxwriter in constant-memory mode,
 * spreading rows over sheets and fitting each sheet's column widths. WorkbookWriter owns a Book,
 * which wraps the library's workbook and current sheet and keeps the longest shown text of each
 * column. The constructor creates the file and writes the first header row, AddRow places rows and
 * starts a new sheet with its own header when the sheet changes, and Close or Cancel ends the
 * book. The first failure is kept in outcome_; after a failure, a stop or a cancel, the file at
 * the path is removed.
 */
#include "output/workbook_writer.h"

#include <QFile>
#include <QFileInfo>

#include <xlsxwriter.h>

#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <vector>

namespace plinthor::output {
namespace {

QString Describe(lxw_error error) { return QString::fromUtf8(lxw_strerror(error)); }

// The cause in the system's words when the library's failure came from the
// system ("No space left on device"), else the library's description. The
// library keeps no cause of its own; errno still holds the one of the call
// that failed.
QString Describe(lxw_error error, int systemError) {
    if (systemError != 0) return qt_error_string(systemError);
    return Describe(error);
}

}  // namespace

QString CutCellsMessage(qsizetype cells) {
    return QString::number(cells) + QStringLiteral(" results were longer than the 32767 characters a workbook cell holds; "
                                                   "their cells show only the beginning.");
}

class WorkbookWriter::Book {
public:
    explicit Book(const QString& path) {
        // Rows go to temporary files as they are written (constant memory);
        // keep those beside the workbook rather than in a possibly small /tmp.
        tmpdir_ = QFile::encodeName(QFileInfo(path).absolutePath());
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        // options.tmpdir points into tmpdir_'s bytes, which live as long as the Book.
        options.tmpdir = tmpdir_.data();
        // The library prints raw "[ERROR]" lines of its own; the failure is
        // told in the program's words instead.
        const platform::StandardErrorSilenced quiet;
        // A null book_ (the file could not be made) is what Created() reports; Close() and the
        // destructor then do nothing.
        book_ = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    }
    // Closing here still writes a file at the path; a writer that failed removes it right after
    // the reset.
    ~Book() {
        if (!book_) return;
        const platform::StandardErrorSilenced quiet;
        workbook_close(book_);
    }
    Book(const Book&) = delete;
    Book& operator=(const Book&) = delete;

    bool Created() const { return book_ != nullptr; }
    // sheetIndex_ starts at -1, so the count is 0 before the first StartSheet and 1 after it.
    qsizetype Sheets() const { return sheetIndex_ + 1; }

    lxw_error StartSheet(int columns) {
        // The sheet being left gets its widths before sheet_ is replaced, since only the current
        // sheet's lengths are kept.
        FitColumns();
        const platform::StandardErrorSilenced quiet;
        sheet_ = workbook_add_worksheet(book_, nullptr);
        // workbook_add_worksheet returns only a pointer, so its failure is reported as the
        // allocation error.
        if (!sheet_) return LXW_ERROR_MEMORY_MALLOC_FAILED;
        ++sheetIndex_;
        // Lengths restart for every sheet, so each sheet's columns fit its own header and rows.
        longest_.assign(static_cast<std::size_t>(columns), 0);
        return LXW_NO_ERROR;
    }
    lxw_error Write(qsizetype row, int column, const QString& shown, qsizetype& cutCells) {
        auto& longest = longest_[static_cast<std::size_t>(column)];
        // The length counts the shown text before escaping and cutting.
        longest = std::max(longest, shown.size());
        const CellText text = EscapedCellText(shown);
        if (text.cut) ++cutCells;
        // The temporary QByteArray from toUtf8() lives until the end of this full expression, so
        // constData() stays valid during the call.
        return worksheet_write_string(sheet_, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(column),
                                      text.escaped.toUtf8().constData(), nullptr);
    }
    void FitColumns() {
        if (!sheet_) return;
        for (std::size_t k = 0; k < longest_.size(); ++k) {
            const double width = FittedWidth(longest_[k]);
            // A width of 0 or less leaves the column at the library's default.
            if (width > 0)
                worksheet_set_column(sheet_, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), width, nullptr);
        }
    }
    // Assembles the file; the book is gone afterwards. `systemError` is the
    // system's cause of a failure, 0 when none is known.
    lxw_error Close(int& systemError) {
        systemError = 0;
        if (!book_) return LXW_NO_ERROR;
        FitColumns();
        const platform::StandardErrorSilenced quiet;
        // errno is cleared first so a value left by an earlier call is not taken as this close's
        // cause.
        errno = 0;
        const lxw_error error = workbook_close(book_);
        if (error != LXW_NO_ERROR) systemError = errno;
        // Nulled whatever the result, so the destructor does not close the book a second time.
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

WorkbookWriter::WorkbookWriter(const QString& path, const QStringList& headers, qsizetype rowsPerSheet)
    : path_(path),
      headers_(headers.mid(0, static_cast<qsizetype>(LXW_COL_MAX))),
      rowsPerSheet_(rowsPerSheet),
      book_(std::make_unique<Book>(path)) {
    // An empty header list still gets one blank column, so every sheet has a column to write.
    if (headers_.isEmpty()) headers_ << QString();
    // On failure the outcome is Failed at kCreate, and every AddRow returns false.
    if (!book_->Created()) {
        Fail(export_step::kCreate, QStringLiteral("Cannot create ") + path);
        return;
    }
    StartSheet();
}

WorkbookWriter::~WorkbookWriter() {
    // Only a writer not yet closed still has book_, so destruction without Close removes the file.
    if (book_) Cancel();
}

void WorkbookWriter::Fail(int line, const QString& description) {
    // The first failure wins: a later one does not replace its step or text.
    if (Failed()) return;
    outcome_.status = WorkbookOutcome::Status::Failed;
    outcome_.line = line;
    outcome_.description = description;
}

bool WorkbookWriter::StartSheet() {
    const int columns = static_cast<int>(headers_.size());
    if (const lxw_error e = book_->StartSheet(columns); e != LXW_NO_ERROR) {
        Fail(export_step::kHeader, Describe(e));
        return false;
    }
    for (int k = 0; k < columns; ++k)
        if (const lxw_error e = book_->Write(0, k, headers_[k], outcome_.cutCells); e != LXW_NO_ERROR) {
            Fail(export_step::kHeader, Describe(e));
            return false;
        }
    return true;
}

bool WorkbookWriter::AddRow(const QStringList& cells) {
    if (Failed() || !book_) return false;
    const SheetPlace place = PlaceRow(rows_, rowsPerSheet_);
    // A sheet starts when this row's sheet differs from the previous row's; for the first row both
    // sides place row 0, so the constructor's sheet is used.
    if (place.sheet != PlaceRow(std::max<qsizetype>(rows_ - 1, 0), rowsPerSheet_).sheet && !StartSheet()) return false;
    ++rows_;
    for (int k = 0; k < headers_.size(); ++k) {
        // value(k) gives an empty string for a missing cell; cells past the header count are
        // dropped.
        const QString shown = ShownCellText(k, cells.value(k));
        if (const lxw_error e = book_->Write(place.row, k, shown, outcome_.cutCells); e != LXW_NO_ERROR) {
            Fail(export_step::kRows, Describe(e));
            return false;
        }
    }
    return true;
}

WorkbookOutcome WorkbookWriter::Close() {
    if (!Failed() && book_) {
        // Read before the book is closed and gone.
        outcome_.sheets = book_->Sheets();
        int systemError = 0;
        if (const lxw_error e = book_->Close(systemError); e != LXW_NO_ERROR)
            Fail(export_step::kClose, Describe(e, systemError));
    }
    // Resetting first lets ~Book close a failed book before its file is removed.
    book_.reset();
    if (Failed()) QFile::remove(path_);
    return outcome_;
}

void WorkbookWriter::Cancel() {
    int ignored = 0;
    if (book_) book_->Close(ignored);
    book_.reset();
    QFile::remove(path_);
}

WorkbookOutcome WriteWorkbook(const ResultTable& table, const QString& path, const Pace& pace,
                              qsizetype rowsPerSheet) {
    QStringList headers;
    const int columns = std::min(table.ColumnCount(), static_cast<int>(LXW_COL_MAX));
    for (int k = 0; k < columns; ++k) headers << table.Header(k);
    // A stop here comes before the writer exists, so no file is created.
    for (int k = 0; k < columns; ++k)
        if (!pace()) return {WorkbookOutcome::Status::Stopped, 0, {}, 0, 0};
    WorkbookWriter writer(path, headers, rowsPerSheet);
    const qsizetype n = table.RowCount();
    QStringList cells;
    // The table's current count is checked too, so the loop ends if it drops below n; it also ends
    // once the writer has failed.
    for (qsizetype r = 0; r < n && r < table.RowCount() && !writer.Failed(); ++r) {
        if (!pace()) {
            // Cancel removes the partly written file; the stopped outcome counts no cut cells or
            // sheets.
            writer.Cancel();
            return {WorkbookOutcome::Status::Stopped, 0, {}, 0, 0};
        }
        cells.clear();
        for (int k = 0; k < columns; ++k) {
            if (!pace()) {
                writer.Cancel();
                return {WorkbookOutcome::Status::Stopped, 0, {}, 0, 0};
            }
            cells << table.Cell(r, k);
        }
        // AddRow's result is not needed here: a failure shows in the loop's Failed() test.
        writer.AddRow(cells);
    }
    // Putting the file together takes seconds for millions of rows.
    return RunBesidePacing([&writer] { return writer.Close(); }, pace);
}

}  // namespace plinthor::output
