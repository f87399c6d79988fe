#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "app/between_window.h"
#include "app/document_window.h"
#include "app/main_window_controls.h"
#include "app/text_set_window.h"
#include "extract/help_texts.h"
#include "extract/matcher.h"
#include "extract/run.h"
#include "gui/event_loop.h"

namespace plinthor::app {

using gui::ErrorTrap;
using gui::Location;

namespace {

// Error-box labels of closing the window and of a help box.
constexpr int kFirstCloseYield = 102;
constexpr int kSecondCloseYield = 104;
constexpr int kShowHelpBox = 100;

const QString kStopTip = QStringLiteral("Esc stops the run");
const QString kStillRunningNotice = QStringLiteral("A run is still going: wait for its end, or press Esc to stop it");

}  // namespace

MainWindow::MainWindow(const Environment& env) : env_(env), pointer_(this, QCursor(Qt::PointingHandCursor)) {
    SetUpWindow(this, QString::fromLatin1(gui::kMainWindowName), QString());
    // One family in every window and box of the program.
    UseFamilyOfWindowForBoxes(this);
    Build();
    Load();
    const commands::CommandServices services{fileList_, resultList_, *env_.dialogs, *env_.settings, *env_.clipboard,
                                             *env_.shell, *this, appTitle_, env_.programFolder,
                                             [this] { return Match(); }};
    fileCommands_ = std::make_unique<commands::FileListCommands>(services);
    outputCommands_ = std::make_unique<commands::OutputCommands>(services);
    launcher_ = std::make_unique<RunLauncher>(
        RunLauncher::Services{fileList_, resultList_, *this, [this] { return Options(); }, appTitle_});
    launcher_->onRunStarted = [this] { progressBar_->setToolTip(kStopTip); };
    launcher_->onRunEnded = [this] {
        progressBar_->setToolTip(QString());
        emit RunEnded();
    };
    // A second run cannot start while one goes on: the user hears and sees why.
    launcher_->onStartIgnored = [this] {
        QApplication::beep();
        FlashProgressNotice(kStillRunningNotice);
    };
    AddStopShortcut(this, *launcher_);
    OpenAtFittingSize();
}

MainWindow::~MainWindow() {
    // The secondary windows have no owner; they go with the main window.
    appClosing_ = true;
    betweenWindow_.reset();
    textSetWindow_.reset();
    documentWindow_.reset();
}

int MainWindow::RemoveDuplicatesValue() const { return controls::ValueOf(removeDuplicatesBox_); }
int MainWindow::ShowSourceValue() const { return controls::ValueOf(showSourceBox_); }
MatchOptions MainWindow::Match() const {
    return {static_cast<MatchKind>(std::clamp(matchKindBox_->currentIndex(), 0, 2)), matchCaseBox_->isChecked()};
}

RunOptions MainWindow::Options() const {
    RunOptions options = OptionsFromCheckValues(RemoveDuplicatesValue(), ShowSourceValue());
    options.match = Match();
    return options;
}

void MainWindow::SetProgress(int position, const QString& text) {
    if (!text.isNull()) SetProgressText(text);
    progressBar_->setValue(position);
}

void MainWindow::SetProgressText(const QString& text) {
    progressText_ = text;
    QString format = noticeTimer_->isActive() ? notice_ : text;
    progressBar_->setFormat(format.replace(u'%', QStringLiteral("%%")));
}

void MainWindow::FlashProgressNotice(const QString& notice) {
    notice_ = notice;
    noticeTimer_->start();
    SetProgressText(progressText_);
}

// ------------------------------------------------------------ events

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    pointer_.SetUnlessBusy(Pointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == fileListView_->viewport() &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!commands::FileListCommands::AcceptsDrop(drag->mimeData())) {
            drag->ignore();  // the no-drop pointer
            return true;
        }
        drag->acceptProposedAction();
        if (type == QEvent::Drop) fileCommands_->Drop(drag->mimeData());
        return true;
    }
    if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::HoverMove) {
        if (qobject_cast<QPushButton*>(watched)) pointer_.SetUnlessBusy(Pointer::Custom);
        else if (watched == optionsFrame_ || watched == resultListView_->viewport())
            pointer_.SetUnlessBusy(Pointer::Default);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (!appClosing_) {
        ErrorTrap trap(*env_.dialogs, Location("Form_QueryUnload"));
        appClosing_ = true;
        trap.Run(kFirstCloseYield, [] { gui::ProcessEventsNow(); });
        trap.Run(kSecondCloseYield, [] { gui::ProcessEventsNow(); });
    }
    event->accept();
    // A size chosen a moment ago is not lost.
    if (sizeWrite_->isActive()) StoreSize();
    // The secondary windows really close now instead of hiding.
    if (betweenWindow_) betweenWindow_->close();
    if (textSetWindow_) textSetWindow_->close();
    // Nothing is saved here: every setting was written when it changed. A
    // run in progress is abandoned without waiting for the file it converts.
    if (launcher_ && launcher_->Running() && env_.endProcessNow) env_.endProcessNow();
    QCoreApplication::quit();
}

// ------------------------------------------------------------ FileList

void MainWindow::AddRtfFiles() { fileCommands_->AddRtfFiles(); }
void MainWindow::AddAllRtfFilesInFolder() { fileCommands_->AddAllRtfFilesInFolder(); }
void MainWindow::LoadListOfFiles() { fileCommands_->LoadListOfFilesFromTextFile(); }
void MainWindow::ClearFileList() { fileCommands_->Clear(); }
void MainWindow::RemoveFilesContaining() { outputCommands_->RemoveFilesContaining(); }
void MainWindow::RemoveFilesNotContaining() { outputCommands_->RemoveFilesNotContaining(); }
void MainWindow::LoadSampleFiles() { fileCommands_->LoadSampleFiles(); }
void MainWindow::RemoveSelectedFile() { fileCommands_->RemoveRow(fileListView_->SelectedRow()); }

void MainWindow::ShowContactHelp() {
    ShowHelp("PushButton22_Click",
             QStringLiteral("Questions? Please contact Team Tarnwick at ") + QString::fromLatin1(gui::kContactPage));
}

void MainWindow::FileListPressed(QPoint point) {
    const qsizetype under = fileListView_->RowAt(point);
    // A press on a row is the row click that picks the row to drag.
    if (under >= 0) fileListView_->viewport()->setCursor(dragCursor_);
    rowDrag_.Press(under, fileListView_->SelectedRow());
}

void MainWindow::FileListMoved(QPoint point) {
    pointer_.SetUnlessBusy(Pointer::Default);
    const std::optional<qsizetype> moved = rowDrag_.Move(fileList_, fileListView_->RowAt(point));
    if (!moved) return;
    const qsizetype under = *moved;
    fileListView_->SelectRow(under);
    // Scroll on when the pointer nears the list's top or bottom edge, so the
    // drag can go on past the visible rows.
    const int edge = std::max(1, fileListView_->verticalHeader()->defaultSectionSize());
    if (point.y() < edge && under > 0) fileListView_->ScrollIntoView(under - 1);
    else if (point.y() >= fileListView_->viewport()->height() - edge && under + 1 < fileList_.Count())
        fileListView_->ScrollIntoView(under + 1);
}

void MainWindow::FileListReleased(QPoint) {
    rowDrag_.Release();
    fileListView_->viewport()->setCursor(Qt::ArrowCursor);
}

// ------------------------------------------------------------ runs

void MainWindow::RunMode(const char* handler, const RunLauncher::Run& run, const QStringList& matchTexts) {
    launcher_->Launch(Location(handler), pointer_, *env_.dialogs, run, matchTexts);
}

void MainWindow::ExtractAllLines() {
    RunMode("PushButton13_Click", [](const RunParts& parts, const RunOptions& options) { RunAllLines(parts, options); });
}

void MainWindow::ExtractLinesContaining() {
    RunMode(
        "PushButton2_Click",
        [this](const RunParts& parts, const RunOptions& options) {
            RunContaining(parts, options, true, [this] { return containingBox_->text(); });
        },
        {containingBox_->text()});
}

void MainWindow::ExtractLinesNotContaining() {
    RunMode(
        "PushButton8_Click",
        [this](const RunParts& parts, const RunOptions& options) {
            RunContaining(parts, options, false, [this] { return notContainingBox_->text(); });
        },
        {notContainingBox_->text()});
}

void MainWindow::ExtractLinesByNumber() {
    RunMode("PushButton7_Click", [this](const RunParts& parts, const RunOptions& options) {
        RunByNumber(parts, options, lineNumbersBox_->text());
    });
}

void MainWindow::ShowHelp(const char* handler, const QString& text) {
    ErrorTrap trap(*env_.dialogs, Location(handler));
    trap.Run(kShowHelpBox, [&] { env_.dialogs->ShowMessage(text, appTitle_); });
}

template <class Window>
void MainWindow::ShowSecondary(const char* handler, std::unique_ptr<Window>& window) {
    // Created once, on first use, and shown again with the texts it kept.
    ErrorTrap trap(*env_.dialogs, Location(handler));
    trap.Run(kShowHelpBox, [&] {
        if (!window)
            window = std::make_unique<Window>(SecondaryServices{*env_.dialogs, *env_.settings, *launcher_, *this,
                                                                appTitle_, env_.programFolder});
        window->show();
        window->raise();
        window->activateWindow();
    });
}

void MainWindow::ShowLineNumberHelp() { ShowHelp("PushButton10_Click", NumberHelpText()); }
void MainWindow::OpenBetweenWindow() { ShowSecondary("PushButton4_Click", betweenWindow_); }
void MainWindow::ShowBetweenHelp() { ShowHelp("PushButton16_Click", BetweenHelpText()); }
void MainWindow::OpenTextSetWindow() { ShowSecondary("PushButton15_Click", textSetWindow_); }
void MainWindow::ShowTextSetHelp() { ShowHelp("PushButton17_Click", TextSetHelpText()); }

// ------------------------------------------------------------ ResultList

void MainWindow::SaveResultsAsTextFile() { outputCommands_->SaveResultsAsTextFile(); }
void MainWindow::ExportResultsToSpreadsheet() { outputCommands_->ExportResultsToSpreadsheet(); }
void MainWindow::CopyResultsToClipboard() { outputCommands_->CopyResultsToClipboard(); }
void MainWindow::ClearResults() { outputCommands_->ClearResults(); }
void MainWindow::RemoveResultsContaining() { outputCommands_->RemoveResultsContaining(); }
void MainWindow::RemoveResultsNotContaining() { outputCommands_->RemoveResultsNotContaining(); }

void MainWindow::RemoveSelectedResult() {
    if (pointer_.Busy() || resultList_.Count() == 0) return;
    const qsizetype row = resultListView_->SelectedRow();
    if (row >= 0) resultList_.RemoveAt(row);
}

QList<QAction*> MainWindow::ResultListActions() const {
    return {showInDocumentAction_, copyResultAction_, removeResultAction_};
}

void MainWindow::ShowResultListMenu(QPoint point) {
    const qsizetype row = resultListView_->RowAt(point);
    if (row < 0) return;
    resultListView_->SelectRow(row);
    QMenu menu(this);
    menu.addActions(ResultListActions());
    menu.exec(resultListView_->viewport()->mapToGlobal(point));
}

void MainWindow::CopySelectedResult() {
    const qsizetype row = resultListView_->SelectedRow();
    if (row < 0 || row >= resultList_.Count()) return;
    // The result's own text, whichever column holds it.
    env_.clipboard->SetText(resultList_.Columns().size() > 1 ? resultList_.SubItem(row) : resultList_.Text(row));
}

void MainWindow::ShowResultInDocument() {
    const qsizetype row = resultListView_->SelectedRow();
    if (row < 0 || row >= resultList_.Count()) return;
    const platform::TextTable::Origin origin = resultList_.Origin(row);
    if (origin.source.isEmpty()) return;
    ErrorTrap trap(*env_.dialogs, Location("ListView2_ShowInDocument"));
    trap.Run(kShowHelpBox, [&] {
        // Highlighted: what the last run looked for, as it looked for it.
        const RunLauncher::RunMatch& match = launcher_->LastMatch();
        std::vector<Matcher> matchers;
        for (const QString& text : match.texts)
            if (std::optional<Matcher> m = Matcher::Compile(text, match.options); m && !text.isEmpty())
                matchers.push_back(std::move(*m));
        if (!documentWindow_)
            documentWindow_ = std::make_unique<DocumentWindow>(
                DocumentWindow::Services{*env_.dialogs, *env_.clipboard, *env_.shell, appTitle_});
        documentWindow_->Open(origin.source, origin.line, std::move(matchers));
        documentWindow_->show();
        documentWindow_->raise();
        documentWindow_->activateWindow();
    });
}

}  // namespace plinthor::app
