// The main window's start: its size, its skin and pointers, and the values
// of its controls read from the settings, which every change writes back at
// once.
#include "app/main_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QScreen>
#include <QTimer>

#include "app/app_title.h"
#include "app/main_window_controls.h"
#include "commands/result_list_sink.h"

namespace plinthor::app {

using namespace controls;
using gui::ErrorTrap;
using gui::Location;

namespace {

// Error-box labels of the start-up steps.
namespace load_step {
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

constexpr int kSizeWriteDelayMs = 500;

}  // namespace

void MainWindow::OpenAtFittingSize() {
    // The size the user left the window at, else the designed one; either
    // no taller than the screen: the lists give up their height first.
    const QSize stored = SizeFromText(env_.settings->Read(Setting::MainWindowSize));
    const QSize wanted = stored.isValid() ? stored : DefaultClientSize();
    const QRect room = screen() ? screen()->availableGeometry() : QRect(QPoint(), wanted);
    startSize_ = FittedClientSize(wanted, minimumSize(), room.size());
    resize(startSize_);
    // A size the user chooses is stored once the resizing has stopped.
    sizeWrite_ = new QTimer(this);
    sizeWrite_->setSingleShot(true);
    sizeWrite_->setInterval(kSizeWriteDelayMs);
    connect(sizeWrite_, &QTimer::timeout, this, &MainWindow::StoreSize);
}

void MainWindow::StoreSize() {
    sizeWrite_->stop();
    if (size() == startSize_) return;
    startSize_ = size();
    env_.settings->Write(Setting::MainWindowSize, SizeText(size()));
}

void MainWindow::ConnectSettings() {
    // Settings write-through: every change is stored at once. A store that
    // cannot be written loses every change at the end: say so once, and where.
    gui::SettingsStore* store = env_.settings;
    // The first write can come from start-up, before the title is recorded.
    store->OnFirstWriteFailure([this](const QString& file) {
        env_.dialogs->ShowMessage(gui::SettingsNotKeptMessage(file),
                                  ApplicationTitle(QString::fromLatin1(kProductName)));
    });
    for (const auto& [box, control] : {std::pair{removeDuplicatesBox_, &kRemoveDuplicatesSpec},
                                    std::pair{showSourceBox_, &kShowSourceSpec},
                                    std::pair{matchCaseBox_, &kMatchCaseSpec}}) {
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
    connect(matchKindBox_, &QComboBox::currentIndexChanged, this,
            [store](int index) { store->Write(Setting::MatchKind, QString::number(index)); });
}

void MainWindow::RestoreCheck(QCheckBox* box, Setting setting, int line, ErrorTrap& trap) {
    trap.Run(line, [&] {
        const CheckValue stored = ParseStoredCheckValue(env_.settings->Read(setting));
        if (!stored.value) throw Error(stored.error);
        box->setCheckState(*stored.value == 0 ? Qt::Unchecked : *stored.value == 1 ? Qt::Checked : Qt::PartiallyChecked);
    });
}

void MainWindow::Load() {
    ErrorTrap trap(*env_.dialogs, Location("Form_Load"));
    trap.Run(load_step::kSkin, [&] { ApplySkin(); });
    appClosing_ = false;
    trap.Run(load_step::kCursors, [&] {
        pointer_.SetHand(CursorFromFile(env_.programFolder + QStringLiteral("/HAND-M.CUR"), Qt::PointingHandCursor));
        dragCursor_ = CursorFromFile(env_.programFolder + QStringLiteral("/drag.ico"), Qt::ClosedHandCursor);
    });
    trap.Run(load_step::kSampleRecord,
             [&] { commands::RecordSampleSnapshotIfEmpty(*env_.settings, env_.programFolder); });
    trap.Run(load_step::kOldWorkbooks, [&] { commands::RemoveOldWorkbooks(QDateTime::currentDateTime()); });
    trap.Run(load_step::kTitle, [&] {
        setWindowTitle(QString::fromLatin1(kProductName));
        appTitle_ = ApplicationTitle(QString::fromLatin1(kProductName));
    });
    trap.Run(load_step::kFileListColumns,
             [&] { fileList_.SetColumns({{QString::fromLatin1(kFileListSpec.caption), 6700}}); });
    trap.Run(load_step::kResultListColumns, [&] { resultList_.SetColumns(commands::ModelColumns(StartupResultColumns())); });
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
    const QString skin = env_.programFolder + QStringLiteral("/x/o.cjs");
    if (!QFileInfo(skin).isFile()) return;
    QFile f(skin);
    if (!f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("The skin file cannot be read: %1").arg(f.errorString()));
    const QString sheet = QString::fromUtf8(f.readAll());
    // Frames, check boxes and the window take the button face colour; the
    // skin's style sheet then dresses the window.
    QPalette face = palette();
    face.setColor(QPalette::Window, palette().color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    for (QWidget* w : std::initializer_list<QWidget*>{optionsFrame_, removeDuplicatesBox_, showSourceBox_, matchCaseBox_}) {
        w->setPalette(face);
        w->setAutoFillBackground(true);
    }
    setStyleSheet(sheet);
}

}  // namespace plinthor::app
