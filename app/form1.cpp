/*
 * The main window. It lays out the file list, option boxes, command buttons, progress bar and
 * result list in twips, restores their values from settings, and writes every change back at once.
 * A CommandContext, built after Build and Load, gives file-list, output and extraction commands
 * the platform services, both lists, and callbacks for the busy pointer, progress and run state.
 * Runs go through RunMode, which allows one at a time and flushes results afterwards. The two
 * secondary windows are made on first use and destroyed with this one. resizeEvent shares any
 * extra size among widgets using each Placement's growth shares.
 */
#include "app/form1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSaveFile>
#include <QPushButton>
#include <QStyle>

#include <cmath>

#include "app/app_title.h"
#include "app/form2.h"
#include "app/form3.h"
#include "app/window_run_host.h"
#include "extract/help_texts.h"
#include "filelist/commands.h"
#include "output/commands.h"
#include "extract/run.h"
#include "filelist/paths.h"
#include "platform/error_trap.h"
#include "platform/yield.h"

namespace plinthor::app {

using platform::ErrorTrap;
using platform::TwipsToPixels;

namespace {

constexpr int kClientWidthTwips = 8040;
constexpr int kClientHeightTwips = 11520;

const QString kFileListTip = QStringLiteral(
    "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to reveal "
    "full names.");
const QString kResultListTip =
    QStringLiteral("Double-click item to remove it. Move | line to right and out of window to reveal full names.");

// `tab` is the button's place in the focus order, and it is sorted together with the other
// widgets' places in Build.
struct ButtonLayout {
    const char* name;
    const char* caption;
    int left, top, width, height, tab;
    double growX, growWidth;  // share of extra width: position, size
};

// The command buttons as designed (twips). Buttons of the left half keep
// their place and take half of any extra width; those of the right half move
// by that half.
constexpr ButtonLayout kButtons[] = {
    {"PushButton1", "Add RTF Files", 120, 1740, 3840, 405, 1, 0, 0.5},
    {"PushButton5", "Add All RTF Files In Folder", 4080, 1740, 3840, 405, 2, 0.5, 0.5},
    {"PushButton21", "Load List Of Files From Text File", 120, 2240, 3840, 405, 3, 0, 0.5},
    {"PushButton14", "Clear List", 4080, 2240, 3840, 405, 4, 0.5, 0.5},
    {"PushButton3", "Remove Filenames Containing X", 120, 2740, 3840, 405, 5, 0, 0.5},
    {"PushButton11", "Remove Filenames Not Cont. X", 4080, 2740, 3840, 405, 6, 0.5, 0.5},
    {"PushButton22", "Help", 120, 3250, 3840, 405, 30, 0, 0.5},
    {"PushButton23", "Load Sample/Example Files", 4080, 3250, 3840, 405, 31, 0.5, 0.5},
    {"PushButton13", "Extract All Lines", 120, 4830, 7800, 405, 9, 0, 1},
    {"PushButton2", "Extract All Lines Containing This Text:", 120, 5325, 4320, 405, 10, 0, 0},
    {"PushButton8", "Extract All Lines Not Contain. This Text:", 120, 5835, 4320, 405, 12, 0, 0},
    {"PushButton10", "Help >", 120, 6330, 960, 405, 14, 0, 0},
    {"PushButton7", "Extract Lines By Number:", 1200, 6330, 3240, 405, 15, 0, 0},
    {"PushButton16", "Help >", 120, 6825, 960, 405, 17, 0, 0},
    {"PushButton4", "Extract Between X and Y (Repeatedly)", 1200, 6825, 6720, 405, 18, 0, 1},
    {"PushButton17", "Help >", 120, 7335, 960, 405, 19, 0, 0},
    {"PushButton15", "Extract Lines Containing These Text Sets", 1200, 7335, 6720, 405, 20, 0, 1},
    {"PushButton6", "Save Results As Text File", 120, 9990, 3840, 405, 22, 0, 0.5},
    {"PushButton12", "Save Results As Excel File", 4080, 9990, 3840, 405, 23, 0.5, 0.5},
    {"PushButton18", "Copy Results To Clipboard", 120, 10485, 3840, 405, 24, 0, 0.5},
    {"PushButton9", "Clear List", 4080, 10485, 3840, 405, 25, 0.5, 0.5},
    {"PushButton19", "Remove Results Containing X", 120, 10995, 3840, 405, 26, 0, 0.5},
    {"PushButton20", "Remove Results Not Containing X", 4080, 10995, 3840, 405, 27, 0.5, 0.5},
};

// Extra height goes to the two lists, half each; what lies between them
// moves by the first half, what lies below the results list by all of it.
double GrowYForTop(int topTwips) {
    // Example: a button at top 4830 lies between the lists, so it moves down by half of any extra
    // height.
    if (topTwips < 1665) return 0;   // FileList's bottom edge
    if (topTwips < 9915) return 0.5; // ResultList's bottom edge
    return 1;
}

// Falls back to the given shape when the file cannot be read or decoded.
QCursor CursorFromFile(const QString& path, Qt::CursorShape fallback) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QCursor(fallback);
    const QByteArray bytes = f.readAll();
    QPixmap pixmap;
    if (!pixmap.loadFromData(bytes)) return QCursor(fallback);
    // A .cur file keeps its hot spot as little-endian words at bytes 10 and 12.
    int x = -1, y = -1;
    // In the ICO/CUR header, a type word of 2 at byte 2 marks a cursor, and its first entry holds
    // the hot spot. With x and y left at -1, QCursor puts the hot spot at the pixmap's centre.
    if (bytes.size() > 13 && static_cast<unsigned char>(bytes[2]) == 2) {
        x = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
        y = static_cast<unsigned char>(bytes[12]) | (static_cast<unsigned char>(bytes[13]) << 8);
    }
    return QCursor(pixmap, x, y);
}

// Stored check box values are integers as text ("0", "1"); anything else is
// the type mismatch the start-up error box reports.
int ParseCheckValue(const QString& stored) {
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) throw platform::AppError(QStringLiteral("Type mismatch"));
    if (v < -32768.5 || v > 32767.5) throw platform::AppError(QStringLiteral("Overflow"));
    const int value = static_cast<int>(std::nearbyint(v));
    if (value < 0 || value > 2) throw platform::AppError(QStringLiteral("Invalid property value"));
    return value;
}

// 2 stands for the partly checked state, the same encoding that ParseCheckValue accepts.
int ValueOf(const QCheckBox* box) {
    switch (box->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    }
    return 0;
}

}  // namespace

// QPointer lets resizeEvent skip any widget that has already been deleted.
struct Form1::Placement {
    QPointer<QWidget> widget;
    QRect twips;
    double growX, growWidth, growY, growHeight;
};

// The context is created only after Build and Load. The buttons that use it are connected in
// Build, but they can only fire later, on clicks.
Form1::Form1(const Environment& env) : env_(env) {
    setObjectName(QStringLiteral("Form1"));
    Build();
    Load();
    context_.reset(new platform::CommandContext{*env_.dialogs, *env_.settings, *env_.clipboard, *env_.shell,
                                                fileList_, resultList_, appTitle_, env_.programFolder});
    // Only the hourglass pointer counts as busy.
    context_->isBusy = [this] { return pointer_ == Pointer::Hourglass; };
    context_->setBusy = [this](bool busy) { SetPointer(busy ? Pointer::Hourglass : Pointer::Default); };
    context_->setProgress = [this](int position, const QString& text) {
        // A null text moves the bar and leaves its text as it is.
        if (!text.isNull()) {
            QString format = text;
            progressBar1_->setFormat(format.replace(u'%', QStringLiteral("%%")));
        }
        progressBar1_->setValue(position);
    };
    context_->setProgressText = [this](const QString& text) {
        QString format = text;
        progressBar1_->setFormat(format.replace(u'%', QStringLiteral("%%")));
    };
    context_->setResultsEnabled = [this](bool enabled) { listView2_->setEnabled(enabled); };
    // Returns false while a run is going on, so a click handled during a run's event processing
    // cannot start a second run.
    context_->beginRun = [this] {
        if (running_) return false;
        running_ = true;
        return true;
    };
    context_->endRun = [this] {
        // After each run the results are also written to the test dump file, when one is set.
        running_ = false;
        DumpResultsForTests();
    };
    context_->closing = [this] { return appClosing_; };
    context_->selectedFileRow = [this] { return listView1_->SelectedRow(); };
    context_->selectedResultRow = [this] { return listView2_->SelectedRow(); };
}

Form1::~Form1() {
    // The secondary windows have no owner; they go with the main window.
    appClosing_ = true;
    form2_.reset();
    form3_.reset();
}

int Form1::Check1Value() const { return ValueOf(check1_); }
int Form1::Check14Value() const { return ValueOf(check14_); }

QSize Form1::DefaultClientSize() const {
    return {TwipsToPixels(kClientWidthTwips, this), TwipsToPixels(kClientHeightTwips, this)};
}

// Only records the twips rectangle and growth shares. The geometry is applied in resizeEvent.
void Form1::Place(QWidget* widget, int left, int top, int width, int height, double growX, double growWidth,
                  double growY, double growHeight) {
    placements_.push_back({widget, QRect(left, top, width, height), growX, growWidth, growY, growHeight});
}

void Form1::Build() {
    QFont base(QStringLiteral("Arial"));
    base.setBold(true);
    base.setPointSizeF(9);
    setFont(base);
    QFont buttonFont = base;
    buttonFont.setPointSizeF(11.25);
    setMouseTracking(true);

    listView1_ = new platform::ListView(&fileList_, this);
    listView1_->setObjectName(QStringLiteral("ListView1"));
    listView1_->setToolTip(kFileListTip);
    Place(listView1_, 120, 90, 7800, 1575, 0, 1, 0, 0.5);

    // Each button filters its own events so that eventFilter can switch to the hand pointer over
    // it.
    for (const ButtonLayout& layout : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(layout.caption), this);
        button->setObjectName(QString::fromLatin1(layout.name));
        button->setFont(buttonFont);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        buttons_.insert(button->objectName(), button);
        // Buttons never grow in height; their vertical shift depends on which list band they sit
        // in.
        Place(button, layout.left, layout.top, layout.width, layout.height, layout.growX, layout.growWidth,
              GrowYForTop(layout.top), 0);
    }

    frame2_ = new QGroupBox(QStringLiteral("Extraction Options"), this);
    frame2_->setObjectName(QStringLiteral("Frame2"));
    frame2_->setMouseTracking(true);
    frame2_->installEventFilter(this);
    Place(frame2_, 120, 3705, 7800, 1020, 0, 1, 0.5, 0);
    check14_ = new QCheckBox(QStringLiteral("Show source filename next to extracted text"), frame2_);
    check14_->setObjectName(QStringLiteral("Check14"));
    // The check boxes sit at fixed twips offsets inside the frame and are not in placements_, so
    // they keep their size when the window is resized.
    check14_->setGeometry(TwipsToPixels(240, this), TwipsToPixels(300, this), TwipsToPixels(4335, this),
                          TwipsToPixels(255, this));
    check1_ = new QCheckBox(QStringLiteral("Remove duplicate results"), frame2_);
    check1_->setObjectName(QStringLiteral("Check1"));
    check1_->setGeometry(TwipsToPixels(240, this), TwipsToPixels(650, this), TwipsToPixels(3735, this),
                         TwipsToPixels(255, this));

    const auto makeBox = [this](const char* name, int top) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        Place(box, 4560, top, 3360, 400, 0, 1, 0.5, 0);
        return box;
    };
    text1_ = makeBox("Text1", 5325);
    text2_ = makeBox("Text2", 5835);
    text5_ = makeBox("Text5", 6330);

    progressBar1_ = new QProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setRange(0, 100);
    progressBar1_->setValue(0);
    progressBar1_->setTextVisible(true);
    progressBar1_->setAlignment(Qt::AlignCenter);
    // kIdleProgressText is the bar's text when no run is going on.
    progressBar1_->setFormat(kIdleProgressText);
    Place(progressBar1_, 120, 7845, 7800, 405, 0, 1, 0.5, 0);

    listView2_ = new platform::ListView(&resultList_, this);
    listView2_->setObjectName(QStringLiteral("ListView2"));
    listView2_->setToolTip(kResultListTip);
    // The result list's viewport is watched so the pointer goes back to the default over it.
    listView2_->viewport()->installEventFilter(this);
    // Files and folders dropped from the desktop land on FileList.
    listView1_->setAcceptDrops(true);
    listView1_->viewport()->setAcceptDrops(true);
    listView1_->viewport()->installEventFilter(this);
    Place(listView2_, 120, 8340, 7800, 1575, 0, 1, 0.5, 0.5);

    // Keyboard focus follows the designed tab order.
    QList<QPair<int, QWidget*>> order{{0, listView1_}, {7, check14_}, {8, check1_},  {11, text1_},
                                      {13, text2_},    {16, text5_},  {21, listView2_}, {28, frame2_},
                                      {29, progressBar1_}};
    for (const ButtonLayout& layout : kButtons)
        order.append({layout.tab, buttons_.value(QString::fromLatin1(layout.name))});
    // Sorted by tab number, then chained pairwise. Example: ListView1 (0), PushButton1 (1),
    // PushButton5 (2), and so on. The frame and progress bar, at 28 and 29, are in the chain, but
    // they take no focus.
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (qsizetype i = 1; i < order.size(); ++i) setTabOrder(order[i - 1].second, order[i].second);
    progressBar1_->setFocusPolicy(Qt::NoFocus);
    frame2_->setFocusPolicy(Qt::NoFocus);

    connect(buttons_.value(QStringLiteral("PushButton1")), &QPushButton::clicked, this, &Form1::PushButton1_Click);
    connect(buttons_.value(QStringLiteral("PushButton13")), &QPushButton::clicked, this, &Form1::PushButton13_Click);
    connect(buttons_.value(QStringLiteral("PushButton14")), &QPushButton::clicked, this, &Form1::PushButton14_Click);
    connect(buttons_.value(QStringLiteral("PushButton22")), &QPushButton::clicked, this, &Form1::PushButton22_Click);
    connect(buttons_.value(QStringLiteral("PushButton17")), &QPushButton::clicked, this, &Form1::PushButton17_Click);
    connect(buttons_.value(QStringLiteral("PushButton15")), &QPushButton::clicked, this, &Form1::PushButton15_Click);
    connect(buttons_.value(QStringLiteral("PushButton16")), &QPushButton::clicked, this, &Form1::PushButton16_Click);
    connect(buttons_.value(QStringLiteral("PushButton4")), &QPushButton::clicked, this, &Form1::PushButton4_Click);
    connect(buttons_.value(QStringLiteral("PushButton10")), &QPushButton::clicked, this, &Form1::PushButton10_Click);
    connect(buttons_.value(QStringLiteral("PushButton7")), &QPushButton::clicked, this, &Form1::PushButton7_Click);
    connect(buttons_.value(QStringLiteral("PushButton8")), &QPushButton::clicked, this, &Form1::PushButton8_Click);
    connect(buttons_.value(QStringLiteral("PushButton2")), &QPushButton::clicked, this, &Form1::PushButton2_Click);
    // The lists' filters and the outputs work on the window's context.
    const std::pair<const char*, void (*)(platform::CommandContext&)> outputs[] = {
        {"PushButton3", &output::RemoveFilesContaining},     {"PushButton11", &output::RemoveFilesNotContaining},
        {"PushButton9", &output::ClearResults},              {"PushButton19", &output::RemoveResultsContaining},
        {"PushButton20", &output::RemoveResultsNotContaining}, {"PushButton6", &output::SaveResultsAsTextFile},
        {"PushButton12", &output::ExportResultsToSpreadsheet}, {"PushButton18", &output::CopyResultsToClipboard},
    };
    const std::pair<const char*, void (*)(platform::CommandContext&)> fillers[] = {
        {"PushButton5", &filelist::AddAllRtfFilesInFolder},
        {"PushButton21", &filelist::LoadListOfFilesFromTextFile},
        {"PushButton23", &filelist::LoadSampleFiles},
    };
    // Each command is captured by value. It receives the context when clicked, not when it is
    // connected.
    for (const auto& [name, command] : fillers)
        connect(buttons_.value(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, command = command] { command(*context_); });
    for (const auto& [name, command] : outputs)
        connect(buttons_.value(QString::fromLatin1(name)), &QPushButton::clicked, this,
                [this, command = command] { command(*context_); });
    connect(listView1_, &platform::ListView::RowDoubleClicked, this, &Form1::ListView1_Remove);
    connect(listView1_, &platform::ListView::DeletePressed, this, &Form1::ListView1_Remove);
    connect(listView1_, &platform::ListView::MousePressed, this, &Form1::ListView1_MouseDown);
    connect(listView1_, &platform::ListView::MouseMoved, this, &Form1::ListView1_MouseMove);
    connect(listView1_, &platform::ListView::MouseReleased, this, &Form1::ListView1_MouseUp);
    connect(listView2_, &platform::ListView::RowDoubleClicked, this, &Form1::ListView2_DblClick);

    // Settings write-through: every change is stored at once.
    platform::SettingsStore* store = env_.settings;
    connect(check1_, &QCheckBox::stateChanged, this, [this, store](int) {
        // Leaving the partly checked state turns tristate off, so a box restored as partly checked
        // goes back to cycling only between unchecked and checked.
        if (check1_->checkState() != Qt::PartiallyChecked) check1_->setTristate(false);
        store->Write(QStringLiteral("Check1"), QString::number(ValueOf(check1_)));
    });
    connect(check14_, &QCheckBox::stateChanged, this, [this, store](int) {
        if (check14_->checkState() != Qt::PartiallyChecked) check14_->setTristate(false);
        store->Write(QStringLiteral("Check14"), QString::number(ValueOf(check14_)));
    });
    connect(text1_, &QLineEdit::textChanged, this, [store](const QString& t) { store->Write(QStringLiteral("Text1"), t); });
    connect(text2_, &QLineEdit::textChanged, this, [store](const QString& t) { store->Write(QStringLiteral("Text2"), t); });
    connect(text5_, &QLineEdit::textChanged, this, [store](const QString& t) { store->Write(QStringLiteral("Text5"), t); });

    // The designed size is also the minimum size, so resizeEvent's extra width and height never go
    // below zero.
    const QSize client = DefaultClientSize();
    resize(client);
    setMinimumSize(client);
}

// A missing setting reads as "0". A value that fails to parse is reported under `line`, and the
// box keeps the state it had.
void Form1::RestoreCheck(QCheckBox* box, const QString& key, int line, ErrorTrap& trap) {
    trap.Run(line, [&] {
        const int value = ParseCheckValue(env_.settings->Read(key, QStringLiteral("0")));
        box->setCheckState(value == 0 ? Qt::Unchecked : value == 1 ? Qt::Checked : Qt::PartiallyChecked);
    });
}

// Each step is trapped under its own number. The skin comes first, and appClosing_ is reset before
// the remaining steps.
void Form1::Load() {
    ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.Form_Load"));
    trap.Run(100, [&] { ApplySkin(); });
    appClosing_ = false;
    trap.Run(106, [&] { LoadCursors(); });
    trap.Run(110, [&] { filelist::RecordSampleSnapshotIfEmpty(*env_.settings, env_.programFolder); });
    trap.Run(128, [&] {
        setWindowTitle(QString::fromLatin1(kProductName));
        setWindowIcon(QIcon(QStringLiteral(":/plinthor/plinthor.svg")));
        // The title for message boxes is computed once here and shared with the context.
        appTitle_ = ApplicationTitle(QString::fromLatin1(kProductName));
    });
    trap.Run(130, [&] { fileList_.SetColumns({{QStringLiteral("RTF File(s)"), 6700}}); });
    trap.Run(134, [&] { SetUpStartupResultColumns(resultList_); });
    RestoreCheck(check14_, QStringLiteral("Check14"), 138, trap);
    RestoreCheck(check1_, QStringLiteral("Check1"), 140, trap);
    trap.Run(142, [&] { text1_->setText(env_.settings->Read(QStringLiteral("Text1"))); });
    trap.Run(144, [&] { text2_->setText(env_.settings->Read(QStringLiteral("Text2"))); });
    trap.Run(146, [&] { text5_->setText(env_.settings->Read(QStringLiteral("Text5"))); });
}

// A missing skin file is skipped without a word, but one that exists and cannot be read is
// reported as an error.
void Form1::ApplySkin() {
    const QString skin = env_.programFolder + QStringLiteral("/x/o.cjs");
    if (!QFileInfo(skin).isFile()) return;
    QFile f(skin);
    if (!f.open(QIODevice::ReadOnly))
        throw platform::AppError(QStringLiteral("The skin file cannot be read: %1").arg(f.errorString()));
    const QString sheet = QString::fromUtf8(f.readAll());
    // Frames, check boxes and the window take the button face colour; the
    // skin's style sheet then dresses the window.
    QPalette face = palette();
    face.setColor(QPalette::Window, palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    for (QWidget* w : std::initializer_list<QWidget*>{frame2_, check1_, check14_}) {
        w->setPalette(face);
        w->setAutoFillBackground(true);
    }
    setStyleSheet(sheet);
}

void Form1::LoadCursors() {
    handCursor_ = CursorFromFile(env_.programFolder + QStringLiteral("/HAND-M.CUR"), Qt::PointingHandCursor);
    dragCursor_ = CursorFromFile(env_.programFolder + QStringLiteral("/drag.ico"), Qt::ClosedHandCursor);
}

// Default and Arrow look the same, yet pointer_ keeps which of them was asked for. Only Hourglass
// blocks pointer changes elsewhere.
void Form1::SetPointer(Pointer pointer) {
    pointer_ = pointer;
    switch (pointer) {
    case Pointer::Hourglass: setCursor(Qt::WaitCursor); break;
    case Pointer::Custom: setCursor(handCursor_); break;
    case Pointer::Default:
    case Pointer::Arrow: setCursor(Qt::ArrowCursor); break;
    }
}

// ------------------------------------------------------------ events

void Form1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize base = DefaultClientSize();
    const int extraW = std::max(0, width() - base.width());
    const int extraH = std::max(0, height() - base.height());
    for (const Placement& p : placements_) {
        if (!p.widget) continue;
        const QRect px(TwipsToPixels(p.twips.left(), this), TwipsToPixels(p.twips.top(), this),
                       TwipsToPixels(p.twips.width(), this), TwipsToPixels(p.twips.height(), this));
        p.widget->setGeometry(px.left() + static_cast<int>(extraW * p.growX),
                              px.top() + static_cast<int>(extraH * p.growY),
                              px.width() + static_cast<int>(extraW * p.growWidth),
                              px.height() + static_cast<int>(extraH * p.growHeight));
    }
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    if (pointer_ != Pointer::Hourglass) SetPointer(Pointer::Default);
    QWidget::mouseMoveEvent(event);
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // DragEnter, DragMove and Drop are all handled, so the no-drop pointer shows throughout the
    // drag. Files are added only on Drop.
    if (watched == listView1_->viewport() &&
        (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
        auto* drag = static_cast<QDropEvent*>(event);
        if (!filelist::FileListAcceptsDrop(drag->mimeData())) {
            drag->ignore();  // the no-drop pointer
            return true;
        }
        drag->acceptProposedAction();
        if (type == QEvent::Drop) filelist::DropOnFileList(*context_, drag->mimeData());
        return true;
    }
    // Over buttons the pointer becomes the hand cursor; over the frame and the result list it
    // becomes the default, unless the window is busy.
    if (type == QEvent::Enter || type == QEvent::MouseMove || type == QEvent::HoverMove) {
        if (pointer_ != Pointer::Hourglass) {
            if (qobject_cast<QPushButton*>(watched)) SetPointer(Pointer::Custom);
            else if (watched == frame2_ || watched == listView2_->viewport()) SetPointer(Pointer::Default);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
    // On the first close the flag is set before events are processed, so whatever those events run
    // sees the application closing.
    if (!appClosing_) {
        ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.Form_QueryUnload"));
        appClosing_ = true;
        trap.Run(102, [] { platform::ProcessEventsNow(); });
        trap.Run(104, [] { platform::ProcessEventsNow(); });
    }
    event->accept();
    // The secondary windows really close now instead of hiding.
    if (form2_) form2_->close();
    if (form3_) form3_->close();
    // Nothing is saved here: every setting was written when it changed. A
    // run in progress sees AppClosing at its next yield and ends.
    QCoreApplication::quit();
}

// ------------------------------------------------------------ FileList

void Form1::PushButton1_Click() {
    // OpenFiles returns either one full path, or a folder followed by names, all separated by
    // NULs. Example: "/home/a\0x.rtf\0y.rtf" adds "/home/a/x.rtf" and "/home/a/y.rtf". A dialog
    // error that means too many files gets its own message.
    ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.PushButton1_Click"));
    QString chosen;
    platform::OpenFileRequest request;
    request.title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    request.filter = QStringLiteral("RTF Files (*.rtf)|*.rtf|");
    request.multiSelect = true;
    try {
        chosen = env_.dialogs->OpenFiles(request);
    } catch (const platform::DialogError& e) {
        if (e.Number() == platform::kErrorBufferTooSmall) {
            env_.dialogs->ShowMessage(QStringLiteral("You've selected too many files to add.\r\rPlease try adding via "
                                                     "the \"Add All\" button."),
                                      appTitle_);
        } else {
            trap.Report(QString::fromUtf8(e.what()), 100);
        }
        return;
    } catch (const std::exception& e) {
        trap.Report(QString::fromUtf8(e.what()), 100);
        return;
    }
    if (chosen.isEmpty()) return;
    const QStringList parts = chosen.split(QChar(u'\0'));
    if (parts.size() == 1) {
        fileList_.AddRow(chosen);
    } else {
        for (qsizetype i = 1; i < parts.size(); ++i)
            fileList_.AddRow(NormalizePath(parts[0] + QChar(kPathSeparator) + parts[i]));
    }
    // The added rows go to the view in one Flush.
    fileList_.Flush();
}

void Form1::PushButton14_Click() {
    // Ignored while a run holds the hourglass.
    if (pointer_ == Pointer::Hourglass) return;
    fileList_.Clear();
}

void Form1::ListView1_Remove() {
    if (pointer_ == Pointer::Hourglass || fileList_.Count() == 0) return;
    const qsizetype row = listView1_->SelectedRow();
    if (row >= 0) fileList_.RemoveAt(row);
}

void Form1::ListView1_MouseDown(QPoint point) {
    // A drag counts as active on any press, but it records a row to move only when the press lands
    // on a row.
    fileListDragActive_ = true;
    // A press on a row is the row click that picks the row to drag.
    if (listView1_->RowAt(point) >= 0) {
        listView1_->viewport()->setCursor(dragCursor_);
        fileListDraggedRow_ = listView1_->SelectedRow();
    }
}

// Moving over another row swaps the two rows' texts and follows the dragged one. Dragging from row
// 2 to row 4 therefore swaps through row 3. If the two rows hold equal texts, nothing is swapped.
void Form1::ListView1_MouseMove(QPoint point) {
    if (pointer_ != Pointer::Hourglass) SetPointer(Pointer::Default);
    if (!fileListDragActive_) return;
    const qsizetype under = listView1_->RowAt(point);
    if (under < 0 || fileListDraggedRow_ < 0 || fileListDraggedRow_ >= fileList_.Count()) return;
    const QString dragged = fileList_.Text(fileListDraggedRow_);
    if (dragged == fileList_.Text(under)) return;
    fileList_.SetText(fileListDraggedRow_, fileList_.Text(under));
    fileList_.SetText(under, dragged);
    listView1_->SelectRow(under);
    fileListDraggedRow_ = under;
    // Scroll on when the pointer nears the list's top or bottom edge, so the
    // drag can go on past the visible rows.
    const int edge = std::max(1, listView1_->sizeHintForRow(0));
    if (point.y() < edge && under > 0) listView1_->ScrollIntoView(under - 1);
    else if (point.y() >= listView1_->viewport()->height() - edge && under + 1 < fileList_.Count())
        listView1_->ScrollIntoView(under + 1);
}

void Form1::ListView1_MouseUp(QPoint) {
    fileListDragActive_ = false;
    listView1_->viewport()->setCursor(Qt::ArrowCursor);
}

// ------------------------------------------------------------ runs and results

RunOptions Form1::Options() const {
    RunOptions options;
    // Any nonzero state, including partly checked, removes duplicates. The source name is shown
    // only when its box is fully checked.
    options.removeDuplicates = Check1Value() != 0;
    options.showSource = Check14Value() == 1;
    return options;
}

template <class Run>
void Form1::RunMode(const QString& location, Run&& run) {
    // The host lives in its own scope, which closes before the results are flushed and the run is
    // ended.
    if (!context_->beginRun()) return;  // one run at a time
    {
        WindowRunHost host(
            *context_, location, [this](bool busy) { SetPointer(busy ? Pointer::Hourglass : Pointer::Default); },
            [this](bool enabled) { listView2_->setEnabled(enabled); });
        run(host);
    }
    resultList_.Flush();
    context_->endRun();
}

void Form1::PushButton13_Click() {
    RunMode(QStringLiteral("Form1.PushButton13_Click"),
            [this](WindowRunHost& host) { RunAllLines(host, resultList_, Options()); });
}

void Form1::PushButton2_Click() {
    RunMode(QStringLiteral("Form1.PushButton2_Click"), [this](WindowRunHost& host) {
        RunContaining(host, resultList_, Options(), true, [this] { return text1_->text(); });
    });
}

void Form1::PushButton8_Click() {
    RunMode(QStringLiteral("Form1.PushButton8_Click"), [this](WindowRunHost& host) {
        RunContaining(host, resultList_, Options(), false, [this] { return text2_->text(); });
    });
}

void Form1::PushButton7_Click() {
    RunMode(QStringLiteral("Form1.PushButton7_Click"),
            [this](WindowRunHost& host) { RunByNumber(host, resultList_, Options(), text5_->text()); });
}

void Form1::ShowHelp(const QString& location, const QString& text) {
    ErrorTrap trap(*env_.dialogs, location);
    trap.Run(100, [&] { env_.dialogs->ShowMessage(text, appTitle_); });
}

template <class Window>
void Form1::ShowSecondary(const QString& location, std::unique_ptr<Window>& window) {
    // Created once, on first use, and shown again with the texts it kept.
    ErrorTrap trap(*env_.dialogs, location);
    trap.Run(100, [&] {
        // Each window gets the context and a function that reads Options when it is called, so its
        // runs use the check boxes as they are at that time.
        if (!window) window = std::make_unique<Window>(*context_, [this] { return Options(); });
        window->show();
        window->raise();
        window->activateWindow();
    });
}

void Form1::PushButton10_Click() { ShowHelp(QStringLiteral("Form1.PushButton10_Click"), NumberHelpText()); }

void Form1::PushButton4_Click() { ShowSecondary(QStringLiteral("Form1.PushButton4_Click"), form2_); }

void Form1::PushButton16_Click() { ShowHelp(QStringLiteral("Form1.PushButton16_Click"), BetweenHelpText()); }

void Form1::PushButton15_Click() { ShowSecondary(QStringLiteral("Form1.PushButton15_Click"), form3_); }

void Form1::PushButton17_Click() { ShowHelp(QStringLiteral("Form1.PushButton17_Click"), TextSetHelpText()); }

void Form1::ListView2_DblClick() {
    // Ignored while busy or when the list is empty. A double-click removes the selected row.
    if (pointer_ == Pointer::Hourglass || resultList_.Count() == 0) return;
    const qsizetype row = listView2_->SelectedRow();
    if (row >= 0) resultList_.RemoveAt(row);
}

void Form1::PushButton22_Click() {
    ErrorTrap trap(*env_.dialogs, QStringLiteral("Form1.PushButton22_Click"));
    trap.Run(100, [&] {
        env_.dialogs->ShowMessage(
            QStringLiteral("Questions? Please contact Team Tarnwick at ") + QString::fromLatin1(platform::kContactPage),
            appTitle_);
    });
}

void Form1::DumpResultsForTests() const {
    // End-to-end tests read the rows from here; users never set this.
    const QString target = qEnvironmentVariable("PLINTHOR_TEST_DUMP_RESULTS");
    if (target.isEmpty()) return;
    // QSaveFile writes the whole dump, or nothing, once committed. Each row is written as UTF-8
    // with its sub-item after a tab when the list has more than one column.
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly)) return;
    for (qsizetype i = 0; i < resultList_.Count(); ++i) {
        QString row = resultList_.Text(i);
        if (resultList_.Columns().size() > 1) row += u'\t' + resultList_.SubItem(i);
        out.write(row.toUtf8() + '\n');
    }
    out.commit();
}

}  // namespace plinthor::app
