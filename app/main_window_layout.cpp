// The main window's controls, placed from their table
// (main_window_controls.h) and moved and grown with the window.
#include "app/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "app/main_window_controls.h"

namespace plinthor::app {

using namespace controls;
using gui::TwipsToPixels;

namespace {

// How long a notice covers the progress bar's text.
constexpr int kNoticeMs = 3000;

}  // namespace

// The designed client size, converted from twips to pixels for this window. resizeEvent measures
// extra room against it, and Build uses it for both the start size and the minimum size.
QSize MainWindow::DefaultClientSize() const {
    return {TwipsToPixels(kClientWidthTwips, this), TwipsToPixels(kClientHeightTwips, this)};
}

// Creates every control and records in placements_ each one's twips rectangle and Grow shares, so
// that resizeEvent can size it. The check boxes, label and combo inside optionsFrame_ are not
// recorded: they are placed once, relative to the frame, and move with it but never grow.
// ConnectSettings runs only after the boxes it connects to exist.
void MainWindow::Build() {
    const QFont buttonFont = ButtonFont(this);
    // Only records the rectangle in twips plus the grow shares and sets the object name; the pixel
    // geometry is set later, in resizeEvent.
    const auto place = [this](QWidget* widget, const ControlSpec& control, Grow grow) {
        widget->setObjectName(QString::fromLatin1(control.name));
        placements_.push_back({widget, QRect(control.left, control.top, control.width, control.height), grow.x, grow.width,
                               grow.y, grow.height});
    };

    fileListView_ = new gui::ListView(&fileList_, this);
    fileListView_->setToolTip(kFileListTip);
    place(fileListView_, kFileListSpec, kFileListGrow);
    fileListView_->SetDesignedWidth(TwipsToPixels(kFileListSpec.width, this));

    // Pairs of (tab index, widget): the buttons are added here, the other controls after them, and
    // the whole list is sorted before the tab chain is set.
    QList<QPair<int, QWidget*>> order;
    for (const ButtonSpec& control : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(control.caption), this);
        button->setObjectName(QString::fromLatin1(control.name));
        button->setFont(buttonFont);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        // A button's Grow comes from its table row's half and top, not from a Grow stored in the
        // row.
        const Grow grow = ButtonGrow(control.half, control.top);
        placements_.push_back({button, QRect(control.left, control.top, control.width, control.height), grow.x, grow.width,
                               grow.y, grow.height});
        // Each button's click goes straight to the member function named in its table row.
        connect(button, &QPushButton::clicked, this, control.handler);
        order.append({control.tab, button});
    }

    optionsFrame_ = new QGroupBox(QString::fromLatin1(kOptionsFrameSpec.caption), this);
    optionsFrame_->setMouseTracking(true);
    optionsFrame_->installEventFilter(this);
    place(optionsFrame_, kOptionsFrameSpec, kWideBetweenLists);
    // Children of optionsFrame_, so their geometry is relative to the frame and is set here in
    // pixels, once.
    const auto makeCheck = [this](const ControlSpec& control) {
        auto* box = new QCheckBox(QString::fromLatin1(control.caption), optionsFrame_);
        box->setObjectName(QString::fromLatin1(control.name));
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
    matchKindBox_->addItems(kMatchKinds);
    matchKindBox_->setGeometry(
        TwipsRect(this, kMatchKindSpec.left, kMatchKindSpec.top, kMatchKindSpec.width, kMatchKindSpec.height));
    matchKindBox_->setToolTip(kMatchKindTip);
    matchLabel->setToolTip(kMatchKindTip);
    // With the combo as buddy, the label's shortcut moves focus to the combo.
    matchLabel->setBuddy(matchKindBox_);

    const auto makeTextBox = [this, &place](const ControlSpec& control) {
        auto* box = new QLineEdit(this);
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
    progressBar_->setFormat(gui::kIdleProgressText);
    // progressText_ holds the lasting text. A notice may cover it, and when the single-shot
    // noticeTimer_ fires after kNoticeMs the lasting text is put back.
    progressText_ = gui::kIdleProgressText;
    noticeTimer_ = new QTimer(this);
    noticeTimer_->setSingleShot(true);
    noticeTimer_->setInterval(kNoticeMs);
    connect(noticeTimer_, &QTimer::timeout, this, [this] { SetProgressText(progressText_); });
    place(progressBar_, kProgressSpec, kWideBetweenLists);

    resultListView_ = new gui::ListView(&resultList_, this);
    resultListView_->setToolTip(kResultListTip);
    resultListView_->viewport()->installEventFilter(this);
    place(resultListView_, kResultListSpec, kResultListGrow);
    resultListView_->SetDesignedWidth(TwipsToPixels(kResultListSpec.width, this));
    // Files and folders dropped from the desktop land on FileList.
    fileListView_->setAcceptDrops(true);
    // Drag and drop events reach the viewport rather than the view, so the viewport accepts drops
    // too and is filtered by this window.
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
    // Links each neighbour pair in sorted order. For example, tabs 0, 1 and 2 give 0→1 and 1→2.
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1].second, order[i].second);
    // Both stay in the chain, but with NoFocus the Tab key passes over them.
    progressBar_->setFocusPolicy(Qt::NoFocus);
    optionsFrame_->setFocusPolicy(Qt::NoFocus);

    // A double click or Delete on the file list removes the selected file. On the result list a
    // double click removes a result and Enter shows it in the document.
    connect(fileListView_, &gui::ListView::RowDoubleClicked, this, &MainWindow::RemoveSelectedFile);
    connect(fileListView_, &gui::ListView::DeletePressed, this, &MainWindow::RemoveSelectedFile);
    connect(fileListView_, &gui::ListView::MousePressed, this, &MainWindow::FileListPressed);
    connect(fileListView_, &gui::ListView::MouseMoved, this, &MainWindow::FileListMoved);
    connect(fileListView_, &gui::ListView::MouseReleased, this, &MainWindow::FileListReleased);
    connect(resultListView_, &gui::ListView::RowDoubleClicked, this, &MainWindow::RemoveSelectedResult);
    connect(resultListView_, &gui::ListView::EnterPressed, this, &MainWindow::ShowResultInDocument);
    // Each action is owned by the window, named from `name`, and runs `slot` when triggered.
    const auto action = [this](const char* name, const QString& text, void (MainWindow::*slot)()) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    showInDocumentAction_ = action("ShowInDocument", QStringLiteral("Show in Document"), &MainWindow::ShowResultInDocument);
    copyResultAction_ = action("CopyResult", QStringLiteral("Copy"), &MainWindow::CopySelectedResult);
    removeResultAction_ = action("RemoveResult", QStringLiteral("Remove"), &MainWindow::RemoveSelectedResult);
    // CustomContextMenu makes the view emit customContextMenuRequested instead of showing a
    // built-in menu.
    resultListView_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(resultListView_, &QWidget::customContextMenuRequested, this, &MainWindow::ShowResultListMenu);

    ConnectSettings();

    const QSize client = DefaultClientSize();
    resize(client);
    // Smaller than designed only in height, and only by what the two lists
    // can give up: a laptop's 768 rows less a title bar and a panel.
    const int listsCanGive = 2 * (TwipsToPixels(kFileListSpec.height, this) - TwipsToPixels(kShortestListTwips, this));
    // The minimum width is the designed width, so resizeEvent never sees less width than designed.
    setMinimumSize(client.width(), client.height() - listsCanGive);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // sizeWrite_ exists only after OpenAtFittingSize. Each resize restarts the single-shot timer,
    // so the size is stored once the resizing stops.
    if (sizeWrite_ && isVisible()) sizeWrite_->start();
    // Extra room, or (in height) room the lists give up, shared out as each
    // control's Grow says.
    const QSize base = DefaultClientSize();
    const int extraW = std::max(0, width() - base.width());
    // Not clamped: the height can fall below the designed height by up to listsCanGive, and the
    // negative extraH then shrinks or raises the controls that grow in height.
    const int extraH = height() - base.height();
    for (const Placement& p : placements_) {
        // Entries without a widget are skipped.
        if (!p.widget) continue;
        const QRect px = TwipsRect(this, p.twips.left(), p.twips.top(), p.twips.width(), p.twips.height());
        // Each share is a fraction of the extra room, truncated toward zero. For example, extraW
        // 200 with growX 0.5 moves a control 100 px right, and extraH -101 with growHeight 0.5
        // makes it 50 px shorter.
        p.widget->setGeometry(px.left() + static_cast<int>(extraW * p.growX),
                              px.top() + static_cast<int>(extraH * p.growY),
                              px.width() + static_cast<int>(extraW * p.growWidth),
                              px.height() + static_cast<int>(extraH * p.growHeight));
    }
}

}  // namespace plinthor::app
