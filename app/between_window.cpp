/*
 * Builds the between-X-and-Y window on SecondaryWindow: two framed line edits for X and Y, laid
 * out in twips, with help, start and close buttons chained in tab order. Each edit writes its text
 * to the settings store on every change. The constructor's load then fills both edits from the
 * store, one error-trapped step each. Start hands the run to Launch with functions that read the
 * two edits.
 */
#include "app/between_window.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "extract/help_texts.h"
#include "extract/run.h"
#include "platform/error_trap.h"

namespace plinthor::app {

using platform::Setting;

namespace {

// Client height in twips, handed to SecondaryWindow, which sizes the window from it.
constexpr int kClientHeightTwips = 2745;

// Error-box labels of the window's load.
namespace load_step {
constexpr int kFaceColour = 100;
constexpr int kStartWith = 108;
constexpr int kEndWith = 110;
}  // namespace load_step

}  // namespace

BetweenWindow::BetweenWindow(SecondaryServices services)
    : SecondaryWindow(std::move(services), QStringLiteral("Form2"), QStringLiteral("Extract Between X and Y (Repeatedly)"),
                      kClientHeightTwips) {
    auto* help = AddButton("PushButton11", "Help", 120, 120, 7800, 405);
    // Each call makes a group box owned by this window with one line edit inside it at fixed twips
    // offsets, and returns the edit. The frame is registered with WatchBackground like the
    // window's other surfaces.
    const auto frameWithBox = [this](const char* frameName, const char* caption, int top, const char* boxName) {
        auto* frame = new QGroupBox(QString::fromLatin1(caption), this);
        frame->setObjectName(QString::fromLatin1(frameName));
        frame->setGeometry(Twips(120, top, 7800, 795));
        WatchBackground(frame);
        auto* box = new QLineEdit(frame);
        box->setObjectName(QString::fromLatin1(boxName));
        box->setGeometry(Twips(240, 300, 7320, 345));
        return box;
    };
    startWith_ = frameWithBox("Frame2", "Start with (X)", 570, "Text3");
    endWith_ = frameWithBox("Frame1", "End with (Y)", 1395, "Text4");
    auto* start = AddButton("PushButton4", "Start Extracting", 120, 2295, 3840, 405);
    auto* close = AddButton("PushButton1", "Close This Window", 4080, 2295, 3840, 405);
    // Focus moves help, X, Y, start, close, in the order the controls appear from top to bottom.
    setTabOrder(help, startWith_);
    setTabOrder(startWith_, endWith_);
    setTabOrder(endWith_, start);
    setTabOrder(start, close);
    connect(help, &QPushButton::clicked, this, &BetweenWindow::ShowBetweenHelp);
    connect(start, &QPushButton::clicked, this, &BetweenWindow::StartExtracting);
    connect(close, &QPushButton::clicked, this, &BetweenWindow::CloseWindow);

    // Every Run below is labelled with its load_step number, so a failing step is named in the
    // error box by that number.
    platform::ErrorTrap trap(*dialogs_, QStringLiteral("Form2.Form_Load"));
    trap.Run(load_step::kFaceColour, [this] { SetFormFaceColor(this); });
    platform::SettingsStore* store = &s_.settings;
    // The change handlers are connected before the stored values are set, so restoring X and Y
    // also writes the same texts back to the store.
    connect(startWith_, &QLineEdit::textChanged, this,
            [store](const QString& t) { store->Write(Setting::StartWith, t); });
    connect(endWith_, &QLineEdit::textChanged, this, [store](const QString& t) { store->Write(Setting::EndWith, t); });
    trap.Run(load_step::kStartWith, [this] { startWith_->setText(s_.settings.Read(Setting::StartWith)); });
    trap.Run(load_step::kEndWith, [this] { endWith_->setText(s_.settings.Read(Setting::EndWith)); });
}

void BetweenWindow::StartExtracting() {
    Launch(
        "PushButton4_Click",
        [this](const RunParts& parts, const RunOptions& options) {
            // RunBetween gets functions that read the edits rather than copies of their text, so
            // it reads X and Y whenever it asks for them.
            RunBetween(
                parts, options, [this] { return startWith_->text(); }, [this] { return endWith_->text(); });
        },
        {startWith_->text()});
}

void BetweenWindow::ShowBetweenHelp() { ShowHelp("PushButton11_Click", BetweenHelpText()); }

}  // namespace plinthor::app
