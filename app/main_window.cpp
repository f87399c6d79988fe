/*
 * Lays out the main window from constant tables of buttons and controls placed in twips, and on
 * every resize moves and stretches each recorded control by the shares its Grow gives. Settings
 * are restored once in Load, and every later change to a box is written at once through
 * connections made in Build. File-list commands go to FileListCommands, result-list commands to
 * OutputCommands and extraction runs to RunLauncher; all three share fileList_ and resultList_
 * with the two list views. The between, text-set and document windows are made on first use and
 * kept until the main window is destroyed.
 */
#include "app/main_window.h"

#include <QApplication>
#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <optional>

#include "app/app_title.h"
#include "app/between_window.h"
#include "app/document_window.h"
#include "app/text_set_window.h"
#include "extract/help_texts.h"
#include "extract/matcher.h"
#include "extract/result_list_sink.h"
#include "extract/run.h"
#include "platform/yield.h"

namespace plinthor::app {

using platform::ErrorTrap;
using platform::Setting;
using platform::TwipsToPixels;

namespace {

// Designed client height; with kClientWidthTwips it gives DefaultClientSize, and extra or missing
// room is measured against it in resizeEvent.
constexpr int kClientHeightTwips = 11520;
// The lowest a list may get when the window is made smaller than designed:
// its header and two rows.
constexpr int kShortestListTwips = 900;

const QString kFileListTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal "
    "full names.");
const QString kResultListTip = QStringLiteral(
    "Double-click item to remove it. Move | line to right and out of window to reveal full names.\n"
    "Enter, or right-click and Show in Document, shows the result in its document.");

// How a control follows a window made bigger than designed: the share of
// the extra width it moves by and grows by, and the same for the height.
// Extra height goes to the two lists, half each; what lies between them
// moves by the first half, what lies below the results list by all of it.
struct Grow {
    // Each share is a fraction of the extra width or height added to the control's left, width,
    // top or height; 0 leaves that edge where designed, and 1 takes all of the extra.
    double x, width, y, height;
};
constexpr Grow kFileListGrow{0, 1, 0, 0.5};
// Example: with 200 px of extra height the file list grows by 100, and the result list moves down
// 100 and grows 100, so each list gets half and what lies between them keeps its spacing.
constexpr Grow kResultListGrow{0, 1, 0.5, 0.5};
constexpr Grow kWideBetweenLists{0, 1, 0.5, 0};  // options frame, text boxes, progress bar

// Buttons of the left half keep their place and take half of any extra
// width; those of the right half move by that half; the long ones take it
// all and the small ones nothing. Each moves down with what lies above it.
enum class Half { Left, Right, Whole, Fixed };
// Example: Extract All Lines, at top 4830, lies between the lists and moves down by half the extra
// height; Save Results As Text File, at 9990, lies below the result list and moves by all of it.
// 1665 is 90 + 1575 and 9915 is 8340 + 1575, each list's top plus its height.
Grow ButtonGrow(Half half, int topTwips) {
    const double y = topTwips < 1665 ? 0 : topTwips < 9915 ? 0.5 : 1;  // FileList's and ResultList's bottom edges
    // A Fixed button leaves the switch and keeps its width and left edge, moving only down.
    switch (half) {
    case Half::Left: return {0, 0.5, y, 0};
    case Half::Right: return {0.5, 0.5, y, 0};
    case Half::Whole: return {0, 1, y, 0};
    case Half::Fixed: break;
    }
    return {0, 0, y, 0};
}

// The command buttons: designer name (the widget's objectName, which tests
// and style sheets find it by), caption, place in twips, tab index, how it
// grows, and the handler of its click.
struct ButtonSpec {
    const char* name;
    const char* caption;
    int left, top, width, height, tab;
    Half half;
    void (MainWindow::*handler)();
};

// Tab indexes have gaps filled by the other controls; Help and Load Sample/Example Files take 30
// and 31, so Tab reaches them last though they sit near the top.
constexpr ButtonSpec kButtons[] = {
    {"PushButton1", "Add RTF Files", 120, 1740, 3840, 405, 1, Half::Left, &MainWindow::AddRtfFiles},
    {"PushButton5", "Add All RTF Files In Folder", 4080, 1740, 3840, 405, 2, Half::Right,
     &MainWindow::AddAllRtfFilesInFolder},
    {"PushButton21", "Load List Of Files From Text File", 120, 2240, 3840, 405, 3, Half::Left,
     &MainWindow::LoadListOfFiles},
    {"PushButton14", "Clear List", 4080, 2240, 3840, 405, 4, Half::Right, &MainWindow::ClearFileList},
    {"PushButton3", "Remove Filenames Containing X", 120, 2740, 3840, 405, 5, Half::Left,
     &MainWindow::RemoveFilesContaining},
    {"PushButton11", "Remove Filenames Not Cont. X", 4080, 2740, 3840, 405, 6, Half::Right,
     &MainWindow::RemoveFilesNotContaining},
    {"PushButton22", "Help", 120, 3250, 3840, 405, 30, Half::Left, &MainWindow::ShowContactHelp},
    {"PushButton23", "Load Sample/Example Files", 4080, 3250, 3840, 405, 31, Half::Right, &MainWindow::LoadSampleFiles},
    {"PushButton13", "Extract All Lines", 120, 4830, 7800, 405, 9, Half::Whole, &MainWindow::ExtractAllLines},
    {"PushButton2", "Extract All Lines Containing This Text:", 120, 5325, 4320, 405, 10, Half::Fixed,
     &MainWindow::ExtractLinesContaining},
    {"PushButton8", "Extract All Lines Not Contain. This Text:", 120, 5835, 4320, 405, 12, Half::Fixed,
     &MainWindow::ExtractLinesNotContaining},
    {"PushButton10", "Help >", 120, 6330, 960, 405, 14, Half::Fixed, &MainWindow::ShowLineNumberHelp},
    {"PushButton7", "Extract Lines By Number:", 1200, 6330, 3240, 405, 15, Half::Fixed,
     &MainWindow::ExtractLinesByNumber},
    {"PushButton16", "Help >", 120, 6825, 960, 405, 17, Half::Fixed, &MainWindow::ShowBetweenHelp},
    {"PushButton4", "Extract Between X and Y (Repeatedly)", 1200, 6825, 6720, 405, 18, Half::Whole,
     &MainWindow::OpenBetweenWindow},
    {"PushButton17", "Help >", 120, 7335, 960, 405, 19, Half::Fixed, &MainWindow::ShowTextSetHelp},
    {"PushButton15", "Extract Lines Containing These Text Sets", 1200, 7335, 6720, 405, 20, Half::Whole,
     &MainWindow::OpenTextSetWindow},
    {"PushButton6", "Save Results As Text File", 120, 9990, 3840, 405, 22, Half::Left,
     &MainWindow::SaveResultsAsTextFile},
    {"PushButton12", "Save Results As Excel File", 4080, 9990, 3840, 405, 23, Half::Right,
     &MainWindow::ExportResultsToSpreadsheet},
    {"PushButton18", "Copy Results To Clipboard", 120, 10485, 3840, 405, 24, Half::Left,
     &MainWindow::CopyResultsToClipboard},
    {"PushButton9", "Clear List", 4080, 10485, 3840, 405, 25, Half::Right, &MainWindow::ClearResults},
    {"PushButton19", "Remove Results Containing X", 120, 10995, 3840, 405, 26, Half::Left,
     &MainWindow::RemoveResultsContaining},
    {"PushButton20", "Remove Results Not Containing X", 4080, 10995, 3840, 405, 27, Half::Right,
     &MainWindow::RemoveResultsNotContaining},
};

// The other controls: designer name, caption, place in twips (the check
// boxes' within their frame), tab index, and the setting a box keeps.
struct ControlSpec {
    const char* name;
    const char* caption;
    int left, top, width, height, tab;
    // Empty for controls that store nothing. Build dereferences it for the three check boxes and
    // three text boxes, so those specs must name a setting.
    std::optional<Setting> setting;
};
constexpr ControlSpec kFileListSpec{"ListView1", "RTF File(s)", 120, 90, 7800, 1575, 0, {}};
constexpr ControlSpec kOptionsFrameSpec{"Frame2", "Extraction Options", 120, 3705, 7800, 1020, 28, {}};
constexpr ControlSpec kShowSourceSpec{"Check14", "Show source filename next to extracted text", 240, 300, 4335, 255,
                                      7, Setting::ShowSource};
constexpr ControlSpec kRemoveDuplicatesSpec{"Check1", "Remove duplicate results", 240, 650, 3735, 255, 8,
                                            Setting::RemoveDuplicates};
// In the frame's free right half, beside the two check boxes; in the tab
// order they follow "Remove duplicate results" (Check1).
constexpr ControlSpec kMatchCaseSpec{"Check15", "Match case", 4800, 300, 2880, 255, 8, Setting::MatchCase};
constexpr ControlSpec kMatchLabelSpec{"Label1", "Match:", 4800, 650, 705, 255, 8, {}};
constexpr ControlSpec kMatchKindSpec{"Combo2", "", 5520, 600, 2160, 330, 8, Setting::MatchKind};
// The choices of "Match:", in the order of MatchKind.
const QStringList kMatchKinds{QStringLiteral("Plain text"), QStringLiteral("Whole words"),
                              QStringLiteral("Regular expression")};
const QString kMatchCaseTip = QStringLiteral(
    "Letter case counts: \"Apple\" does not find \"apple\". For the texts of every extraction mode and for "
    "Remove Results Containing X / Not Containing X. (Y of Extract Between X and Y always counts case.)");
const QString kMatchKindTip = QStringLiteral(
    "How the texts of the extraction modes and of Remove Results Containing X / Not Containing X are found:\n"
    "Plain text: as typed, anywhere in a line.\n"
    "Whole words: only where no letter, digit or underscore touches the text on either side.\n"
    "Regular expression: the text is a pattern (RE2 syntax), e.g. \\d{4}-\\d{2} finds 2024-03; "
    "with Extract Between X and Y, Y is a pattern too.");

// The three text boxes share the tops of the buttons they serve, 5325, 5835 and 6330, so each
// lines up to the right of its button.
constexpr ControlSpec kContainingSpec{"Text1", "", 4560, 5325, 3360, 400, 11, Setting::ContainingText};
constexpr ControlSpec kNotContainingSpec{"Text2", "", 4560, 5835, 3360, 400, 13, Setting::NotContainingText};
constexpr ControlSpec kLineNumbersSpec{"Text5", "", 4560, 6330, 3360, 400, 16, Setting::LineNumbers};
constexpr ControlSpec kProgressSpec{"ProgressBar1", "Progress Bar", 120, 7845, 7800, 405, 29, {}};
constexpr ControlSpec kResultListSpec{"ListView2", "Results", 120, 8340, 7800, 1575, 21, {}};

// Error-box labels of the start-up steps.
namespace load_step {
// Each restore in Load runs under its own label, so an error box names the step that failed.
constexpr int kSkin = 100;
constexpr int kCursors = 106;
constexpr int kSampleRecord = 110;
constexpr int kOldWorkbooks = 112;
constexpr int kTitle = 128;
constexpr int kFileListColumns = 130;
constexpr int kResultListColumns = 134;
constexpr int kShowSource = 138;
constexpr int kRemoveDuplicates = 140;
constexpr int kContainingText = 142;
constexpr int kNotContainingText = 144;
constexpr int kLineNumbers = 146;
constexpr int kMatchCase = 148;
constexpr int kMatchKind = 150;
}  // namespace load_step

// Error-box labels of closing the window and of a help box.
constexpr int kFirstCloseYield = 102;
// Labels of the two event yields in closeEvent and of the box raised by ShowHelp, ShowSecondary
// and ShowResultInDocument.
constexpr int kSecondCloseYield = 104;
constexpr int kShowHelpBox = 100;

// Maps check states to the stored 0, 1 and 2; RestoreCheck maps them back the same way. The return
// after the switch covers only a value outside the enum.
int ValueOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return 0;
}

// Example: "PushButton13_Click" gives "Form1.PushButton13_Click", the place an error box names.
QString Location(const char* handler) { return QStringLiteral("Form1.") + QString::fromLatin1(handler); }

const QString kStopTip = QStringLiteral("Esc stops the run");
const QString kStillRunningNotice = QStringLiteral("A run is still going: wait for its end, or press Esc to stop it");
// A notice replaces the progress text for 3 s; a new size is stored half a second after the last
// resize.
constexpr int kNoticeMs = 3000;
constexpr int kSizeWriteDelayMs = 500;

}  // namespace

// Build makes the widgets and Load fills them and sets appTitle_, so the command objects and the
// launcher, which take the title, come after Load. OpenAtFittingSize comes last because it creates
// sizeWrite_; until then resizeEvent starts no write, so the resizes made while building are never
// stored.
MainWindow::MainWindow(const Environment& env) : env_(env), pointer_(this, QCursor(Qt::PointingHandCursor)) {
    SetUpWindow(this, QStringLiteral("Form1"), QString());
    // One family in every window and box of the program.
    UseFamilyOfWindowForBoxes(this);
    Build();
    Load();
    // Both command objects work on the same two lists as the views; OutputCommands gets Match as a
    // function, so each command reads the match boxes as they are then.
    fileCommands_ = std::make_unique<filelist::FileListCommands>(filelist::FileListServices{
        fileList_, *env_.dialogs, *env_.settings, *env_.shell, *this, appTitle_, env_.programFolder});
    outputCommands_ = std::make_unique<output::OutputCommands>(output::OutputServices{
        fileList_, resultList_, *env_.dialogs, *env_.clipboard, *env_.shell, *this, appTitle_, [this] { return Match(); }});
    // Options is passed as a function, so each run reads the check boxes and match choices at its
    // own start.
    launcher_ = std::make_unique<RunLauncher>(
        RunLauncher::Services{fileList_, resultList_, *this, [this] { return Options(); }, appTitle_});
    // While a run goes on, the progress bar's tip tells how to stop it; the tip is cleared at the
    // end and RunEnded is emitted.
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

void MainWindow::OpenAtFittingSize() {
    // The size the user left the window at, else the designed one; either
    // no taller than the screen: the lists give up their height first.
    const QSize stored = SizeFromText(env_.settings->Read(Setting::MainWindowSize));
    const QSize wanted = stored.isValid() ? stored : DefaultClientSize();
    // With no screen the room is the wanted size itself, so nothing is cut.
    const QRect room = screen() ? screen()->availableGeometry() : QRect(QPoint(), wanted);
    // startSize_ remembers the size opened at, so StoreSize writes nothing until the user makes it
    // different.
    startSize_ = FittedClientSize(wanted, minimumSize(), room.size());
    resize(startSize_);
    // A size the user chooses is stored once the resizing has stopped.
    sizeWrite_ = new QTimer(this);
    // Single-shot and restarted by each resize, so only the last size of a drag is written.
    sizeWrite_->setSingleShot(true);
    sizeWrite_->setInterval(kSizeWriteDelayMs);
    connect(sizeWrite_, &QTimer::timeout, this, &MainWindow::StoreSize);
}

void MainWindow::StoreSize() {
    // Stopping first keeps a pending timeout from writing again after closeEvent has forced the
    // write.
    sizeWrite_->stop();
    // Example: opened at a stored 900 × 700, dragged larger and back to 900 × 700 before the timer
    // fires: nothing is written.
    if (size() == startSize_) return;
    startSize_ = size();
    env_.settings->Write(Setting::MainWindowSize, SizeText(size()));
}

MainWindow::~MainWindow() {
    // The secondary windows have no owner; they go with the main window.
    appClosing_ = true;
    betweenWindow_.reset();
    textSetWindow_.reset();
    documentWindow_.reset();
}

int MainWindow::RemoveDuplicatesValue() const { return ValueOf(removeDuplicatesBox_); }
int MainWindow::ShowSourceValue() const { return ValueOf(showSourceBox_); }
MatchOptions MainWindow::Match() const {
    // The index is clamped to 0..2: -1, when nothing is chosen, gives Plain text, the first of
    // MatchKind's order.
    return {static_cast<MatchKind>(std::clamp(matchKindBox_->currentIndex(), 0, 2)), matchCaseBox_->isChecked()};
}

RunOptions MainWindow::Options() const {
    // The match choices are set after OptionsFromCheckValues and replace whatever match it put in.
    RunOptions options = OptionsFromCheckValues(RemoveDuplicatesValue(), ShowSourceValue());
    options.match = Match();
    return options;
}

QSize MainWindow::DefaultClientSize() const {
    return {TwipsToPixels(kClientWidthTwips, this), TwipsToPixels(kClientHeightTwips, this)};
}

void MainWindow::SetProgress(int position, const QString& text) {
    // A null QString keeps the current text; an empty but non-null one replaces it with nothing.
    if (!text.isNull()) SetProgressText(text);
    progressBar_->setValue(position);
}

void MainWindow::SetProgressText(const QString& text) {
    progressText_ = text;
    // The notice wins while noticeTimer_ runs, and progressText_ keeps the run's text for when it
    // ends. QProgressBar reads %p, %v and %m as placeholders, so each % of the copy is doubled:
    // "50% read" is set as "50%% read" and shown as typed.
    QString format = noticeTimer_->isActive() ? notice_ : text;
    progressBar_->setFormat(format.replace(u'%', QStringLiteral("%%")));
}

void MainWindow::FlashProgressNotice(const QString& notice) {
    // Each call restarts the 3 s; the timer's timeout puts progressText_ back.
    notice_ = notice;
    noticeTimer_->start();
    SetProgressText(progressText_);
}

void MainWindow::Build() {
    const QFont buttonFont = ButtonFont(this);
    // place only records the widget's twips rectangle and its Grow; geometry is set from
    // placements_ in resizeEvent, which the resize at the end of Build triggers.
    const auto place = [this](QWidget* widget, const ControlSpec& control, Grow grow) {
        widget->setObjectName(QString::fromLatin1(control.name));
        placements_.push_back({widget, QRect(control.left, control.top, control.width, control.height), grow.x, grow.width,
                               grow.y, grow.height});
    };

    fileListView_ = new platform::ListView(&fileList_, this);
    fileListView_->setToolTip(kFileListTip);
    place(fileListView_, kFileListSpec, kFileListGrow);
    fileListView_->SetDesignedWidth(TwipsToPixels(kFileListSpec.width, this));

    QList<QPair<int, QWidget*>> order;
    for (const ButtonSpec& control : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(control.caption), this);
        button->setObjectName(QString::fromLatin1(control.name));
        button->setFont(buttonFont);
        // Mouse tracking and the event filter let eventFilter see the pointer enter and move over
        // each button and switch to the custom pointer.
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // The Grow depends on the button's half and on which list lies above its top.
        const Grow grow = ButtonGrow(control.half, control.top);
        placements_.push_back({button, QRect(control.left, control.top, control.width, control.height), grow.x, grow.width,
                               grow.y, grow.height});
        connect(button, &QPushButton::clicked, this, control.handler);
        // Buttons enter the order first, in table order; the other controls are appended below and
        // everything is sorted by tab index.
        order.append({control.tab, button});
    }

    optionsFrame_ = new QGroupBox(QString::fromLatin1(kOptionsFrameSpec.caption), this);
    optionsFrame_->setMouseTracking(true);
    optionsFrame_->installEventFilter(this);
    place(optionsFrame_, kOptionsFrameSpec, kWideBetweenLists);
    const auto makeCheck = [this](const ControlSpec& control) {
        auto* box = new QCheckBox(QString::fromLatin1(control.caption), optionsFrame_);
        box->setObjectName(QString::fromLatin1(control.name));
        // The check boxes, the label and the combo are placed once inside the frame and are not in
        // placements_; they move only with the frame and keep their size.
        box->setGeometry(TwipsRect(this, control.left, control.top, control.width, control.height));
        return box;
    };
    showSourceBox_ = makeCheck(kShowSourceSpec);
    removeDuplicatesBox_ = makeCheck(kRemoveDuplicatesSpec);
    matchCaseBox_ = makeCheck(kMatchCaseSpec);
    matchCaseBox_->setToolTip(kMatchCaseTip);
    auto* matchLabel = new QLabel(QString::fromLatin1(kMatchLabelSpec.caption), optionsFrame_);
    matchLabel->setObjectName(QString::fromLatin1(kMatchLabelSpec.name));
    matchLabel->setGeometry(TwipsRect(this, kMatchLabelSpec.left, kMatchLabelSpec.top, kMatchLabelSpec.width,
                                      kMatchLabelSpec.height));
    matchKindBox_ = new QComboBox(optionsFrame_);
    matchKindBox_->setObjectName(QString::fromLatin1(kMatchKindSpec.name));
    // The items are added before currentIndexChanged is connected below, so the index 0 Qt picks
    // for the first item writes nothing to the settings.
    matchKindBox_->addItems(kMatchKinds);
    matchKindBox_->setGeometry(
        TwipsRect(this, kMatchKindSpec.left, kMatchKindSpec.top, kMatchKindSpec.width, kMatchKindSpec.height));
    matchKindBox_->setToolTip(kMatchKindTip);
    matchLabel->setToolTip(kMatchKindTip);
    matchLabel->setBuddy(matchKindBox_);

    const auto makeTextBox = [this, &place](const ControlSpec& control) {
        auto* box = new QLineEdit(this);
        // All three text boxes lie between the lists and take the whole extra width.
        place(box, control, kWideBetweenLists);
        return box;
    };
    containingBox_ = makeTextBox(kContainingSpec);
    notContainingBox_ = makeTextBox(kNotContainingSpec);
    lineNumbersBox_ = makeTextBox(kLineNumbersSpec);

    progressBar_ = new QProgressBar(this);
    progressBar_->setRange(0, 100);
    progressBar_->setValue(0);
    progressBar_->setTextVisible(true);
    progressBar_->setAlignment(Qt::AlignCenter);
    progressBar_->setFormat(platform::kIdleProgressText);
    progressText_ = platform::kIdleProgressText;
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(kNoticeMs);
    connect(noticeTimer_, &QTimer::timeout, this, [this] { SetProgressText(progressText_); });
    place(progressBar_, kProgressSpec, kWideBetweenLists);

    resultListView_ = new platform::ListView(&resultList_, this);
    resultListView_->setToolTip(kResultListTip);
    // The result list's viewport is watched so eventFilter can give it the default pointer.
    resultListView_->viewport()->installEventFilter(this);
    place(resultListView_, kResultListSpec, kResultListGrow);
    resultListView_->SetDesignedWidth(TwipsToPixels(kResultListSpec.width, this));
    // Files and folders dropped from the desktop land on FileList.
    fileListView_->setAcceptDrops(true);
    fileListView_->viewport()->setAcceptDrops(true);
    fileListView_->viewport()->installEventFilter(this);

    // Keyboard focus follows the designed tab order.
    for (const auto& [control, widget] :
         std::initializer_list<std::pair<const ControlSpec*, QWidget*>>{{&kFileListSpec, fileListView_},
                                                                        {&kShowSourceSpec, showSourceBox_},
                                                                        {&kRemoveDuplicatesSpec, removeDuplicatesBox_},
                                                                        {&kMatchCaseSpec, matchCaseBox_},
                                                                        {&kMatchKindSpec, matchKindBox_},
                                                                        {&kContainingSpec, containingBox_},
                                                                        {&kNotContainingSpec, notContainingBox_},
                                                                        {&kLineNumbersSpec, lineNumbersBox_},
                                                                        {&kResultListSpec, resultListView_},
                                                                        {&kOptionsFrameSpec, optionsFrame_},
                                                                        {&kProgressSpec, progressBar_}})
        order.append({control->tab, widget});
    // Stable: controls of one tab index keep the order they are listed in.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Chained pairwise, so Tab goes from each widget to the next by tab index; the three controls
    // sharing tab 8 stay in the order they are listed.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1].second, order[i].second);
    // The progress bar and the frame stay in the chain but cannot take focus, so Tab passes over
    // them.
    progressBar_->setFocusPolicy(Qt::NoFocus);
    optionsFrame_->setFocusPolicy(Qt::NoFocus);

    // Double-click and Delete both remove the selected file; press, move and release drive the row
    // drag.
    connect(fileListView_, &platform::ListView::RowDoubleClicked, this, &MainWindow::RemoveSelectedFile);
    connect(fileListView_, &platform::ListView::DeletePressed, this, &MainWindow::RemoveSelectedFile);
    connect(fileListView_, &platform::ListView::MousePressed, this, &MainWindow::FileListPressed);
    connect(fileListView_, &platform::ListView::MouseMoved, this, &MainWindow::FileListMoved);
    connect(fileListView_, &platform::ListView::MouseReleased, this, &MainWindow::FileListReleased);
    connect(resultListView_, &platform::ListView::RowDoubleClicked, this, &MainWindow::RemoveSelectedResult);
    // Enter on the result list shows the selected result in its document, as the context menu's
    // Show in Document does.
    connect(resultListView_, &platform::ListView::EnterPressed, this, &MainWindow::ShowResultInDocument);
    const auto action = [this](const char* name, const QString& text, void (MainWindow::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    showInDocumentAction_ = action("ShowInDocument", QStringLiteral("Show in Document"), &MainWindow::ShowResultInDocument);
    copyResultAction_ = action("CopyResult", QStringLiteral("Copy"), &MainWindow::CopySelectedResult);
    removeResultAction_ = action("RemoveResult", QStringLiteral("Remove"), &MainWindow::RemoveSelectedResult);
    // The menu is built in ShowResultListMenu, so it opens only over a row.
    resultListView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(resultListView_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowResultListMenu);

    // Settings write-through: every change is stored at once. A store that
    // cannot be written loses every change at the end: say so once, and where.
    platform::SettingsStore* store = env_.settings;
    // The first write can come from start-up, before the title is recorded.
    store->OnFirstWriteFailure([this](const QString& file) {
        env_.dialogs->ShowMessage(platform::SettingsNotKeptMessage(file),
                                  ApplicationTitle(QString::fromLatin1(kProductName)));
    });
    for (const auto& [box, control] : {std::pair{removeDuplicatesBox_, &kRemoveDuplicatesSpec},
                                    std::pair{showSourceBox_, &kShowSourceSpec},
                                    std::pair{matchCaseBox_, &kMatchCaseSpec}}) {
        // These connections come before Load restores the boxes, so each restore writes its value
        // straight back. Setting PartiallyChecked turns tristate on in Qt; a click on a greyed box
        // gives Checked, tristate is then switched off and 1 is written, so clicks never bring the
        // grey back.
        connect(box, &QCheckBox::stateChanged, this, [box = box, setting = *control->setting, store](int) {
            // A greyed value is only ever restored; a click leaves it.
            if (box->checkState() != Qt::PartiallyChecked) box->setTristate(false);
            store->Write(setting, QString::number(ValueOf(box)));
        });
    }
    for (const auto& [box, control] : {std::pair{containingBox_, &kContainingSpec},
                                    std::pair{notContainingBox_, &kNotContainingSpec},
                                    std::pair{lineNumbersBox_, &kLineNumbersSpec}}) {
        connect(box, &QLineEdit::textChanged, this,
                [setting = *control->setting, store](const QString& text) { store->Write(setting, text); });
    }
    // The match kind is stored as its list index, the form Load reads back.
    connect(matchKindBox_, &QComboBox::currentIndexChanged, this,
            [store](int index) { store->Write(Setting::MatchKind, QString::number(index)); });

    const QSize client = DefaultClientSize();
    resize(client);
    // Smaller than designed only in height, and only by what the two lists
    // can give up: a laptop's 768 rows less a title bar and a panel.
    const int listsCanGive = 2 * (TwipsToPixels(kFileListSpec.height, this) - TwipsToPixels(kShortestListTwips, this));
    // The width stays at least the designed width.
    setMinimumSize(client.width(), client.height() - listsCanGive);
}

void MainWindow::RestoreCheck(QCheckBox* box, Setting setting, int line, ErrorTrap& trap) {
    // An unparseable stored value throws with the parser's message, which the trap reports under
    // line's label, and the box keeps its state; 0 is unchecked, 1 checked, any other parsed value
    // greyed.
    trap.Run(line, [&] {
        const CheckValue stored = ParseStoredCheckValue(env_.settings->Read(setting));
        if (!stored.value) throw Error(stored.error);
        box->setCheckState(*stored.value == 0 ? Qt::Unchecked : *stored.value == 1 ? Qt::Checked : Qt::PartiallyChecked);
    });
}

void MainWindow::Load() {
    // Each step runs in its own trap.Run, so a failing one is reported and the later ones still
    // run.
    ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.Form_Load"));
    trap.Run(load_step::kSkin, [&] { ApplySkin(); });
    appClosing_ = false;
    trap.Run(load_step::kCursors, [&] {
        pointer_.SetHand(CursorFromFile(env_.programFolder + QStringLiteral("/HAND-M.CUR"), Qt::PointingHandCursor));
        dragCursor_ = CursorFromFile(env_.programFolder + QStringLiteral("/drag.ico"), Qt::ClosedHandCursor);
    });
    trap.Run(load_step::kSampleRecord,
             [&] { filelist::RecordSampleSnapshotIfEmpty(*env_.settings, env_.programFolder); });
    trap.Run(load_step::kOldWorkbooks, [&] { output::RemoveOldWorkbooks(QDateTime::currentDateTime()); });
    // appTitle_ gets its value here, before the constructor builds the command objects and the
    // launcher that take it.
    trap.Run(load_step::kTitle, [&] {
        setWindowTitle(QString::fromLatin1(kProductName));
        appTitle_ = ApplicationTitle(QString::fromLatin1(kProductName));
    });
    trap.Run(load_step::kFileListColumns,
             [&] { fileList_.SetColumns({{QString::fromLatin1(kFileListSpec.caption), 6700}}); });
    trap.Run(load_step::kResultListColumns, [&] { resultList_.SetColumns(ModelColumns(StartupResultColumns())); });
    RestoreCheck(showSourceBox_, Setting::ShowSource, load_step::kShowSource, trap);
    RestoreCheck(removeDuplicatesBox_, Setting::RemoveDuplicates, load_step::kRemoveDuplicates, trap);
    trap.Run(load_step::kContainingText,
             [&] { containingBox_->setText(env_.settings->Read(Setting::ContainingText)); });
    trap.Run(load_step::kNotContainingText,
             [&] { notContainingBox_->setText(env_.settings->Read(Setting::NotContainingText)); });
    trap.Run(load_step::kLineNumbers, [&] { lineNumbersBox_->setText(env_.settings->Read(Setting::LineNumbers)); });
    RestoreCheck(matchCaseBox_, Setting::MatchCase, load_step::kMatchCase, trap);
    trap.Run(load_step::kMatchKind, [&] {
        // Stored as the list index (0, 1, 2), read as a check value is.
        const CheckValue stored = ParseStoredCheckValue(env_.settings->Read(Setting::MatchKind));
        if (!stored.value) throw Error(stored.error);
        matchKindBox_->setCurrentIndex(*stored.value);
    });
}

void MainWindow::ApplySkin() {
    // No skin file means the default look and no error; a file that exists but cannot be opened
    // throws, and the trap reports it under kSkin.
    const QString skin = env_.programFolder + QStringLiteral("/x/o.cjs");
    if (!QFileInfo(skin).isFile()) return;
    QFile f(skin);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The skin file cannot be read: %1").arg(f.errorString()));
    const QString sheet = QString::fromUtf8(f.readAll());
    // Frames, check boxes and the window take the button face colour; the
    // skin's style sheet then dresses the window.
    QPalette face = palette();
    // The window's background takes the button colour, and the frame and check boxes get the same
    // palette with their own background filled.
    face.setColor(QPalette::Window, palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    for (QWidget* w : std::initializer_list<QWidget*>{optionsFrame_, removeDuplicatesBox_, showSourceBox_, matchCaseBox_}) {
        w->setPalette(face);
        w->setAutoFillBackground(true);
    }
    setStyleSheet(sheet);
}

// ------------------------------------------------------------ events

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Each resize while the window is shown restarts the size timer; resizes made before it is
    // shown start nothing.
    if (sizeWrite_ && isVisible()) sizeWrite_->start();
    // Extra room, or (in height) room the lists give up, shared out as each
    // control's Grow says.
    const QSize base = DefaultClientSize();
    // extraW is at least 0, since the window is never narrower than designed. extraH is negative
    // when the window is shorter, and then the lists shrink and what lies below them moves up.
    // Example: 100 px shorter: the file list loses 50, the result list moves up 50 and loses 50,
    // the buttons below it move up 100.
    const int extraW = std::max(0, width() - base.width());
    const int extraH = height() - base.height();
    for (const Placement& p : placements_) {
        if (!p.widget) continue;
        // Each rectangle is worked out afresh from its twips, not from the current geometry, so
        // repeated resizes add no drift; the int casts drop fractions, so 101 px shared in halves
        // gives 50 to each share.
        const QRect px = TwipsRect(this, p.twips.left(), p.twips.top(), p.twips.width(), p.twips.height());
        p.widget->setGeometry(px.left() + static_cast<int>(extraW * p.growX),
                              px.top() + static_cast<int>(extraH * p.growY),
                              px.width() + static_cast<int>(extraW * p.growWidth),
                              px.height() + static_cast<int>(extraH * p.growHeight));
    }
}

void MainWindow::mouseMoveEvent(QMouseEvent* event) {
    // Over the bare window surface the default pointer comes back unless the pointer is busy.
    pointer_.SetUnlessBusy(Pointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // Drag events over the file list are consumed either way, so the view's own drop handling
    // never sees them: a rejected drag shows the no-drop pointer, and an accepted drop is handed
    // to the file commands.
    if (watched == fileListView_->viewport() &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!filelist::FileListCommands::AcceptsDrop(drag->mimeData())) {
            drag->ignore();  // the no-drop pointer
            return true;
        }
        drag->acceptProposedAction();
        if (type == QEvent::Drop) fileCommands_->Drop(drag->mimeData());
        return true;
    }
    // Other events only switch the pointer: the custom one over buttons, the default over the
    // frame and the result list, and then they pass on.
    if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::HoverMove) {
        if (qobject_cast<QPushButton*>(watched)) pointer_.SetUnlessBusy(Pointer::Custom);
        else if (watched == optionsFrame_ || watched == resultListView_->viewport())
            pointer_.SetUnlessBusy(Pointer::Default);
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Only the first close sets the flag and yields twice, each yield under its own label; when
    // the flag is already set both yields are skipped.
    if (!appClosing_) {
        ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.Form_QueryUnload"));
        appClosing_ = true;
        trap.Run(kFirstCloseYield, [] { platform::ProcessEventsNow(); });
        trap.Run(kSecondCloseYield, [] { platform::ProcessEventsNow(); });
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
    // quit ends the event loop, which ends the program even while other windows are open.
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
             QStringLiteral("Questions? Please contact Team Tarnwick at ") + QString::fromLatin1(platform::kContactPage));
}

void MainWindow::FileListPressed(QPoint point) {
    // RowAt gives a negative row when the press is below the rows; then the drag pointer is not
    // shown.
    const qsizetype under = fileListView_->RowAt(point);
    // A press on a row is the row click that picks the row to drag.
    if (under >= 0) fileListView_->viewport()->setCursor(dragCursor_);
    // Press gets both the row under the pointer and the current selection.
    rowDrag_.Press(under, fileListView_->SelectedRow());
}

void MainWindow::FileListMoved(QPoint point) {
    pointer_.SetUnlessBusy(Pointer::Default);
    // Move answers nothing when no row moved; else it gives a row, which is then selected.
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
    // The arrow comes back whether or not a row was moved.
    fileListView_->viewport()->setCursor(Qt::ArrowCursor);
}

// ------------------------------------------------------------ runs

void MainWindow::RunMode(const char* handler, const RunLauncher::Run& run, const QStringList& matchTexts) {
    // The match texts go to the launcher, which keeps them with the run's match options;
    // ShowResultInDocument later reads them through LastMatch for highlighting.
    launcher_->Launch(Location(handler), pointer_, *env_.dialogs, run, matchTexts);
}

void MainWindow::ExtractAllLines() {
    // No match texts, so a result of this run opens in its document with nothing highlighted.
    RunMode("PushButton13_Click", [](const RunParts& parts, const RunOptions& options) { RunAllLines(parts, options); });
}

void MainWindow::ExtractLinesContaining() {
    RunMode(
        "PushButton2_Click",
        [this](const RunParts& parts, const RunOptions& options) {
            // The lambda reads the box again when RunContaining asks; the list after it is the
            // text taken at the click, used only for highlighting.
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
        // The line numbers are read when the run lambda runs; no match texts are given, so nothing
        // is highlighted.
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
        // If construction throws, the trap reports it, window stays empty and the next click tries
        // again.
        if (!window)
            window = std::make_unique<Window>(SecondaryServices{*env_.dialogs, *env_.settings, *launcher_, *this,
                                                                appTitle_, env_.programFolder});
        // Show, raise and activate bring a window that was already open to the front with its
        // texts as they were.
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
    // Ignored while the pointer is busy and on an empty list; a row below zero means nothing is
    // selected.
    if (pointer_.Busy() || resultList_.Count() == 0) return;
    const qsizetype row = resultListView_->SelectedRow();
    if (row >= 0) resultList_.RemoveAt(row);
}

QList<QAction*> MainWindow::ResultListActions() const {
    return {showInDocumentAction_, copyResultAction_, removeResultAction_};
}

void MainWindow::ShowResultListMenu(QPoint point) {
    // A right-click below the rows opens no menu; on a row it selects that row first, so the three
    // actions act on it.
    const qsizetype row = resultListView_->RowAt(point);
    if (row < 0) return;
    resultListView_->SelectRow(row);
    QMenu menu(this);
    menu.addActions(ResultListActions());
    // exec blocks until an action is chosen or the menu is dismissed.
    menu.exec(resultListView_->viewport()->mapToGlobal(point));
}

void MainWindow::CopySelectedResult() {
    const qsizetype row = resultListView_->SelectedRow();
    // Nothing is copied without a selected row inside the list.
    if (row < 0 || row >= resultList_.Count()) return;
    // The result's own text, whichever column holds it.
    env_.clipboard->SetText(resultList_.Columns().size() > 1 ? resultList_.SubItem(row) : resultList_.Text(row));
}

void MainWindow::ShowResultInDocument() {
    const qsizetype row = resultListView_->SelectedRow();
    if (row < 0 || row >= resultList_.Count()) return;
    const platform::TextTable::Origin origin = resultList_.Origin(row);
    // A result with no recorded source file has no document to show and is ignored.
    if (origin.source.isEmpty()) return;
    ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.ListView2_ShowInDocument"));
    trap.Run(kShowHelpBox, [&] {
        // Highlighted: what the last run looked for, as it looked for it.
        const RunLauncher::RunMatch& match = launcher_->LastMatch();
        std::vector<Matcher> matchers;
        // Texts that Matcher::Compile rejects and empty texts are left out, and the rest are still
        // highlighted.
        for (const QString& text : match.texts)
            if (std::optional<Matcher> m = Matcher::Compile(text, match.options); m && !text.isEmpty())
                matchers.push_back(std::move(*m));
        // Made once and reused; each Open replaces what it showed.
        if (!documentWindow_)
            documentWindow_ = std::make_unique<DocumentWindow>(
                DocumentWindow::Services{*env_.dialogs, *env_.clipboard, *env_.shell, appTitle_});
        // The document opens at the result's line with the last run's matchers.
        documentWindow_->Open(origin.source, origin.line, std::move(matchers));
        documentWindow_->show();
        documentWindow_->raise();
        documentWindow_->activateWindow();
    });
}

}  // namespace plinthor::app
