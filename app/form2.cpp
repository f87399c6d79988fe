/*
 * Builds a window with two line boxes, X and Y, restores both from the settings and stores every
 * edit at once. Start Extracting passes the current run options and both texts to RunBetween,
 * which writes into the context's result list. The run sits between beginRun and endRun on the
 * shared context, and the list is flushed before endRun.
 */
#include "app/form2.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/window_run_host.h"
#include "extract/help_texts.h"
#include "platform/error_trap.h"

namespace plinthor::app {

Form2::Form2(platform::CommandContext& context, std::function<RunOptions()> options)
    : SecondaryWindow(context, QStringLiteral("Form2"), QStringLiteral("Extract Between X and Y (Repeatedly)"), 2745),
      options_(std::move(options)) {
    auto* help = AddButton("PushButton11", "Help", 120, 120, 7800, 405);
    // Both frames share this shape and differ only in names, caption and top. The frame is placed
    // on the window and the box inside the frame, and only the box is kept, with the frame as its
    // parent.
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
    text3_ = frameWithBox("Frame2", "Start with (X)", 570, "Text3");
    text4_ = frameWithBox("Frame1", "End with (Y)", 1395, "Text4");
    auto* start = AddButton("PushButton4", "Start Extracting", 120, 2295, 3840, 405);
    auto* close = AddButton("PushButton1", "Close This Window", 4080, 2295, 3840, 405);
    // Tab goes from Help to X, Y, Start and Close, in the order the window reads from top to
    // bottom.
    setTabOrder(help, text3_);
    setTabOrder(text3_, text4_);
    setTabOrder(text4_, start);
    setTabOrder(start, close);
    connect(help, &QPushButton::clicked, this, &Form2::PushButton11_Click);
    connect(start, &QPushButton::clicked, this, &Form2::PushButton4_Click);
    connect(close, &QPushButton::clicked, this, &Form2::PushButton1_Click);

    // The number given to each Run labels the step in an error box; a failing step is reported and
    // the steps after it still run.
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form2.Form_Load"));
    trap.Run(100, [this] { SetFormFaceColor(this); });
    // The write-through is connected before the stored texts are restored below, so restoring also
    // writes each value back unchanged.
    connect(text3_, &QLineEdit::textChanged, this,
            [this](const QString& t) { context_.settings.Write(QStringLiteral("StartWith"), t); });
    connect(text4_, &QLineEdit::textChanged, this,
            [this](const QString& t) { context_.settings.Write(QStringLiteral("EndWith"), t); });
    trap.Run(108, [this] { text3_->setText(context_.settings.Read(QStringLiteral("StartWith"))); });
    trap.Run(110, [this] { text4_->setText(context_.settings.Read(QStringLiteral("EndWith"))); });
}

void Form2::PushButton4_Click() {
    // A false answer means no run may start now; the click then does nothing at all, not even the
    // flush.
    if (!context_.beginRun()) return;
    // The host turns the pointer into an hourglass while it reports busy and back to the default
    // one afterwards.
    WindowRunHost host(context_, QStringLiteral("Form2.PushButton4_Click"),
                       [this](bool busy) { SetPointer(busy ? Pointer::Hourglass : Pointer::Default); });
    // The options and both texts are read once, at the click; edits made during the run do not
    // reach it.
    RunBetween(host, context_.resultList, options_(), text3_->text(), text4_->text());
    context_.resultList.Flush();
    context_.endRun();
}

void Form2::PushButton11_Click() {
    platform::ErrorTrap trap(context_.dialogs, QStringLiteral("Form2.PushButton11_Click"));
    trap.Run(100, [this] { context_.dialogs.ShowMessage(BetweenHelpText(), context_.appTitle); });
}

void Form2::PushButton1_Click() { close(); }

}  // namespace plinthor::app
