// Form1: the main window. It lays out the controls at their designed places
// (twips converted to pixels), restores and writes through the settings,
// gives pointer feedback, and wires each button to its command. The
// commands' rules live outside the window (extract/, filelist/, output/);
// the window only hands them its lists, options and boxes.
#pragma once

#include <QCursor>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <memory>

#include "extract/run.h"
#include "platform/command_context.h"
#include "platform/dialogs.h"
#include "platform/error_trap.h"
#include "platform/list_model.h"
#include "platform/list_view.h"
#include "platform/settings_store.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace plinthor::app {

// The main window's mouse pointer, with the values the commands test.
enum class Pointer { Default = 0, Arrow = 1, Hourglass = 11, Custom = 99 };

struct Environment {
    platform::Dialogs* dialogs = nullptr;
    platform::SettingsStore* settings = nullptr;
    platform::Clipboard* clipboard = nullptr;
    platform::Shell* shell = nullptr;
    // Where the optional files beside the program are looked for: the skin
    // x/o.cjs, the pointers HAND-M.CUR and drag.ico.
    QString programFolder;
};

class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(const Environment& env);
    ~Form1() override;

    // State the commands and the tests read.
    Pointer MousePointer() const { return pointer_; }
    bool AppClosing() const { return appClosing_; }
    bool Running() const { return running_; }
    const QString& AppTitle() const { return appTitle_; }
    platform::ListModel& FileList() { return fileList_; }
    platform::ListModel& ResultList() { return resultList_; }
    platform::ListView* FileListView() const { return listView1_; }
    platform::ListView* ResultListView() const { return listView2_; }
    QProgressBar* ProgressBar() const { return progressBar1_; }
    // What the commands of the lists and outputs get from the window.
    platform::CommandContext& Context() { return *context_; }

    // Check box values as the commands read them (0, 1 or 2 for grayed).
    int Check1Value() const;
    int Check14Value() const;

    // The designed size of the client area, in pixels.
    QSize DefaultClientSize() const;

    void SetPointer(Pointer pointer);

    // The secondary windows, once opened (null before).
    class Form2* BetweenWindow() const { return form2_.get(); }
    class Form3* TextSetWindow() const { return form3_.get(); }

public slots:
    void PushButton1_Click();   // Add RTF Files
    void PushButton13_Click();  // Extract All Lines
    void PushButton2_Click();   // Extract All Lines Containing This Text:
    void PushButton8_Click();   // Extract All Lines Not Contain. This Text:
    void PushButton7_Click();   // Extract Lines By Number:
    void PushButton10_Click();  // Help > (numbers)
    void PushButton4_Click();   // Extract Between X and Y (Repeatedly)
    void PushButton16_Click();  // Help > (between X and Y)
    void PushButton15_Click();  // Extract Lines Containing These Text Sets
    void PushButton17_Click();  // Help > (text sets)
    void PushButton14_Click();  // Clear List (FileList)
    void PushButton22_Click();  // Help
    void ListView1_Remove();    // double-click or Delete
    void ListView2_DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Placement;
    // Runs `run` unless another run is going on, with a host for `location`.
    template <class Run>
    void RunMode(const QString& location, Run&& run);
    plinthor::RunOptions Options() const;
    // A help box named after `location` for its error box.
    void ShowHelp(const QString& location, const QString& text);
    // Opens (once) or shows again a secondary window.
    template <class Window>
    void ShowSecondary(const QString& location, std::unique_ptr<Window>& window);

    void Build();
    void Load();
    void ApplySkin();
    void LoadCursors();
    void Place(QWidget* widget, int left, int top, int width, int height, double growX, double growWidth,
               double growY, double growHeight);
    void RestoreCheck(QCheckBox* box, const QString& key, int line, platform::ErrorTrap& trap);
    void ListView1_MouseDown(QPoint point);
    void ListView1_MouseMove(QPoint point);
    void ListView1_MouseUp(QPoint point);
    void DumpResultsForTests() const;

    Environment env_;
    QString appTitle_;
    Pointer pointer_ = Pointer::Default;
    bool appClosing_ = false;
    bool running_ = false;
    QCursor handCursor_;
    QCursor dragCursor_;

    // FileList row dragging
    bool fileListDragActive_ = false;
    qsizetype fileListDraggedRow_ = -1;

    platform::ListModel fileList_;
    platform::ListModel resultList_;
    platform::ListView* listView1_ = nullptr;
    platform::ListView* listView2_ = nullptr;
    QHash<QString, QPushButton*> buttons_;
    QGroupBox* frame2_ = nullptr;
    QCheckBox* check1_ = nullptr;
    QCheckBox* check14_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QProgressBar* progressBar1_ = nullptr;
    std::vector<Placement> placements_;
    std::unique_ptr<platform::CommandContext> context_;
    std::unique_ptr<class Form2> form2_;
    std::unique_ptr<class Form3> form3_;
};

}  // namespace plinthor::app
