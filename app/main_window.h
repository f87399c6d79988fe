// MainWindow: the program's main window. It lays out its controls at their
// designed places (twips converted to pixels; the table in main_window.cpp
// names each control's designer name, caption, place, settings key and
// handler), restores and writes through the settings, gives pointer
// feedback, and hands each click to its command. The commands' rules live
// outside the window (extract/, filelist/, output/).
#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "app/window_run.h"
#include "app/window_setup.h"
#include "extract/options.h"
#include "filelist/commands.h"
#include "filelist/row_drag.h"
#include "output/commands.h"
#include "platform/clipboard.h"
#include "platform/dialogs.h"
#include "platform/list_model.h"
#include "platform/list_view.h"
#include "platform/settings_store.h"
#include "platform/shell.h"
#include "platform/window_status.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace plinthor::app {

class BetweenWindow;
class DocumentWindow;
class TextSetWindow;

struct Environment {
    platform::Dialogs* dialogs = nullptr;
    platform::SettingsStore* settings = nullptr;
    platform::Clipboard* clipboard = nullptr;
    platform::Shell* shell = nullptr;
    // Where the optional files beside the program are looked for: the skin
    // x/o.cjs, the pointers HAND-M.CUR and drag.ico, and the Samples folder.
    QString programFolder;
    // Ends the process at once: closing the window during a run does not
    // wait for a conversion in flight (every setting is already written).
    std::function<void()> endProcessNow;
};

class MainWindow : public QWidget, public platform::WindowStatus {
    Q_OBJECT
public:
    explicit MainWindow(const Environment& env);
    ~MainWindow() override;

    // State the commands and the tests read.
    Pointer MousePointer() const { return pointer_.Value(); }
    bool AppClosing() const { return appClosing_; }
    bool Running() const { return launcher_->Running(); }
    const QString& AppTitle() const { return appTitle_; }
    platform::ListModel& FileList() { return fileList_; }
    platform::ListModel& ResultList() { return resultList_; }
    platform::ListView* FileListView() const { return fileListView_; }
    platform::ListView* ResultListView() const { return resultListView_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    RunLauncher& Launcher() { return *launcher_; }
    // The options' check box values (0, 1, or 2 for greyed).
    int RemoveDuplicatesValue() const;
    int ShowSourceValue() const;
    // "Match case" and "Match:" as the runs and the results filters read them.
    MatchOptions Match() const;
    RunOptions Options() const;

    // The designed size of the client area, in pixels.
    QSize DefaultClientSize() const;
    void SetPointer(Pointer pointer) { pointer_.Set(pointer); }

    // Adds the paths the program was started with (plinthor PATH...).
    void AddStartingPaths(const QStringList& paths) { fileCommands_->AddPaths(paths); }

    // The secondary windows, once opened (null before).
    BetweenWindow* Between() const { return betweenWindow_.get(); }
    TextSetWindow* TextSet() const { return textSetWindow_.get(); }
    // The document window, once a result was shown in it (null before).
    DocumentWindow* Document() const { return documentWindow_.get(); }
    // ResultList's context menu: "Show in Document", "Copy", "Remove".
    QList<QAction*> ResultListActions() const;

    // --- WindowStatus, for the commands ---
    bool Busy() const override { return pointer_.Busy(); }
    void SetBusy(bool busy) override { pointer_.Set(busy ? Pointer::Hourglass : Pointer::Default); }
    void SetProgress(int position, const QString& text) override;
    void SetProgressText(const QString& text) override;
    // Shows `notice` on the progress bar for a few seconds, over its text.
    void FlashProgressNotice(const QString& notice);
    bool Closing() const override { return appClosing_; }
    bool RunInProgress() const override { return Running(); }

public slots:
    // FileList
    void AddRtfFiles();
    void AddAllRtfFilesInFolder();
    void LoadListOfFiles();
    void ClearFileList();
    void RemoveFilesContaining();
    void RemoveFilesNotContaining();
    void ShowContactHelp();
    void LoadSampleFiles();
    void RemoveSelectedFile();
    // runs
    void ExtractAllLines();
    void ExtractLinesContaining();
    void ExtractLinesNotContaining();
    void ShowLineNumberHelp();
    void ExtractLinesByNumber();
    void ShowBetweenHelp();
    void OpenBetweenWindow();
    void ShowTextSetHelp();
    void OpenTextSetWindow();
    // ResultList
    void SaveResultsAsTextFile();
    void ExportResultsToSpreadsheet();
    void CopyResultsToClipboard();
    void ClearResults();
    void RemoveResultsContaining();
    void RemoveResultsNotContaining();
    void RemoveSelectedResult();
    // The selected result in its document (Enter, or the context menu).
    void ShowResultInDocument();
    // The selected result's text to the clipboard.
    void CopySelectedResult();

signals:
    // After every run of any of the three windows.
    void RunEnded();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement {
        QPointer<QWidget> widget;
        QRect twips;
        double growX, growWidth, growY, growHeight;
    };
    void Build();
    void Load();
    void OpenAtFittingSize();
    void StoreSize();
    void ApplySkin();
    void RestoreCheck(QCheckBox* box, platform::Setting setting, int line, platform::ErrorTrap& trap);
    void RunMode(const char* handler, const RunLauncher::Run& run, const QStringList& matchTexts = {});
    void ShowHelp(const char* handler, const QString& text);
    template <class Window>
    void ShowSecondary(const char* handler, std::unique_ptr<Window>& window);
    void FileListPressed(QPoint point);
    void FileListMoved(QPoint point);
    void FileListReleased(QPoint point);
    void ShowResultListMenu(QPoint point);

    Environment env_;
    QString appTitle_;
    WindowPointer pointer_;
    bool appClosing_ = false;
    QCursor dragCursor_;
    filelist::RowDrag rowDrag_;

    platform::ListModel fileList_;
    platform::ListModel resultList_;
    platform::ListView* fileListView_ = nullptr;
    platform::ListView* resultListView_ = nullptr;
    QGroupBox* optionsFrame_ = nullptr;
    QCheckBox* removeDuplicatesBox_ = nullptr;
    QCheckBox* showSourceBox_ = nullptr;
    QCheckBox* matchCaseBox_ = nullptr;
    QComboBox* matchKindBox_ = nullptr;
    QAction* showInDocumentAction_ = nullptr;
    QAction* copyResultAction_ = nullptr;
    QAction* removeResultAction_ = nullptr;
    QLineEdit* containingBox_ = nullptr;
    QLineEdit* notContainingBox_ = nullptr;
    QLineEdit* lineNumbersBox_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QString progressText_;  // what the bar says when no notice covers it
    QString notice_;
    QTimer* noticeTimer_ = nullptr;
    QSize startSize_;  // the size stored, or the one the window opened at
    QTimer* sizeWrite_ = nullptr;
    std::vector<Placement> placements_;
    std::unique_ptr<filelist::FileListCommands> fileCommands_;
    std::unique_ptr<output::OutputCommands> outputCommands_;
    std::unique_ptr<RunLauncher> launcher_;
    std::unique_ptr<BetweenWindow> betweenWindow_;
    std::unique_ptr<TextSetWindow> textSetWindow_;
    std::unique_ptr<DocumentWindow> documentWindow_;
};

}  // namespace plinthor::app
