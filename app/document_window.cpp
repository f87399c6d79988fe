/*
 * Shows one document in a DocumentView after converting it on a worker thread. Open cancels
 * earlier loads, empties the view and starts a Load whose thread runs LoadDocumentText. The thread
 * posts the result back to the window's thread with a queued call. Delivered joins that thread and
 * shows the text only if it came from the current, uncancelled load. loads_ owns each Load until
 * it is delivered or until the destructor cancels and joins it. current_ marks the load that was
 * asked for and drives Loading. Hit stepping, copying and opening the file work on the view's
 * state and on Services.
 */
#include "app/document_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

#include "app/document_view.h"
#include "app/window_setup.h"

namespace plinthor::app {

// The four buttons take no focus, so F3, Ctrl+C and the arrow keys keep going to the view.
DocumentWindow::DocumentWindow(Services services) : s_(std::move(services)) {
    SetUpWindow(this, QStringLiteral("DocumentWindow"), s_.appTitle);
    auto* previous = new QPushButton(QStringLiteral("Previous Hit"), this);
    previous->setObjectName(QStringLiteral("PreviousHit"));
    previous->setToolTip(QStringLiteral("The hit before the current one (Shift+F3)"));
    auto* next = new QPushButton(QStringLiteral("Next Hit"), this);
    next->setObjectName(QStringLiteral("NextHit"));
    next->setToolTip(QStringLiteral("The hit after the current one (F3)"));
    auto* copy = new QPushButton(QStringLiteral("Copy"), this);
    copy->setObjectName(QStringLiteral("Copy"));
    copy->setToolTip(QStringLiteral("Copies the selected lines, or the marked line, to the clipboard (Ctrl+C)"));
    openButton_ = new QPushButton(QStringLiteral("Open Document"), this);
    openButton_->setObjectName(QStringLiteral("OpenDocument"));
    openButton_->setToolTip(QStringLiteral("Opens the RTF file with the desktop's program for it"));
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("Status"));
    view_ = new DocumentView(this);
    view_->setObjectName(QStringLiteral("DocumentText"));

    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {previous, next, copy, openButton_}) {
        b->setFocusPolicy(Qt::NoFocus);  // the keys stay with the text
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(status_);
    layout->addWidget(view_, 1);
    // The default size is 12000 by 9000 twips, converted for this window's screen.
    resize(TwipsRect(this, 0, 0, 12000, 9000).size());

    connect(previous, &QPushButton::clicked, this, &DocumentWindow::PreviousHit);
    connect(next, &QPushButton::clicked, this, &DocumentWindow::NextHit);
    connect(copy, &QPushButton::clicked, this, &DocumentWindow::CopyText);
    connect(openButton_, &QPushButton::clicked, this, &DocumentWindow::OpenDocument);
    // These shortcuts belong to the window, so they work whichever child has focus.
    new QShortcut(QKeySequence(Qt::Key_F3), this, this, &DocumentWindow::NextHit);
    new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), this, this, &DocumentWindow::PreviousHit);
    new QShortcut(QKeySequence::Copy, this, this, &DocumentWindow::CopyText);
    new QShortcut(QKeySequence(Qt::Key_Escape), this, this, &QWidget::close);
    view_->setFocus();
}

DocumentWindow::~DocumentWindow() {
    // A conversion still running is told to stop; its thread ends before
    // anything it could post to is gone.
    for (const auto& load : loads_) load->cancelled = true;
    for (const auto& load : loads_)
        if (load->thread.joinable()) load->thread.join();
}

void DocumentWindow::Open(const QString& path, qsizetype line, std::vector<Matcher> matchers) {
    // Earlier loads are only flagged. They stay in loads_ until their result arrives or the window
    // goes.
    for (const auto& load : loads_) load->cancelled = true;
    // The text shown goes before the next is made: one document at a time.
    view_->SetDocument(nullptr);
    path_ = path;
    line_ = line;
    failure_.clear();
    setWindowTitle(path + QStringLiteral(" - ") + s_.appTitle);
    auto load = std::make_unique<Load>();
    Load* raw = load.get();
    // The thread captures the raw Load pointer. That Load stays alive in loads_ until Delivered
    // has joined the thread. The path is copied and the matchers are moved in.
    raw->thread = std::thread([this, raw, path, matchers = std::move(matchers)] {
        std::optional<DocumentText> document =
            LoadDocumentText(path, matchers, [raw] { return raw->cancelled.load(); });
        // Posted to the window's thread. The window joins this thread before
        // it goes, so it is there to post to.
        auto shared = std::make_shared<std::optional<DocumentText>>(std::move(document));
        // The queued call runs Delivered on the window's thread, and the shared pointer carries
        // the converted text into it.
        QMetaObject::invokeMethod(
            this, [this, raw, shared] { Delivered(raw, std::move(*shared)); }, Qt::QueuedConnection);
    });
    loads_.push_back(std::move(load));
    current_ = raw;
    ShowStatus();
}

void DocumentWindow::Delivered(Load* load, std::optional<DocumentText> document) {
    // A Load not in loads_ is ignored.
    const auto it = std::find_if(loads_.begin(), loads_.end(), [load](const auto& l) { return l.get() == load; });
    if (it == loads_.end()) return;
    // Decided before the erase below destroys the Load. A cancelled or superseded load is dropped
    // together with its text.
    const bool wanted = load == current_ && !load->cancelled;
    // The thread has already posted, so this join only waits for it to return.
    load->thread.join();  // it has posted: it is ending
    loads_.erase(it);
    if (!wanted) return;
    current_ = nullptr;
    if (document) {
        failure_ = document->failure;
        view_->SetDocument(std::make_unique<DocumentText>(std::move(*document)));
        // Marking the line also scrolls it about a third down the view.
        view_->MarkLine(line_);
    }
    ShowStatus();
    emit Loaded();
}

QString DocumentWindow::Status() const { return status_->text(); }

void DocumentWindow::ShowStatus() {
    const QLocale locale;
    const DocumentText* doc = view_->Document();
    if (Loading() || !doc) {
        status_->setText(QStringLiteral("Converting %1 ...").arg(path_));
        return;
    }
    QString text = QStringLiteral("Line %1 of %2").arg(locale.toString(line_), locale.toString(doc->LineCount()));
    const auto hits = static_cast<qsizetype>(doc->hits.size());
    if (view_->CurrentHit() >= 0)
        text += QStringLiteral(", hit %1 of %2").arg(locale.toString(view_->CurrentHit() + 1), locale.toString(hits));
    else
        text += hits == 1 ? QStringLiteral(", 1 hit") : QStringLiteral(", %1 hits").arg(locale.toString(hits));
    if (doc->hitsCut) text += QStringLiteral(" (only the first are shown)");
    if (!failure_.isEmpty()) text += QStringLiteral(" - ") + failure_;
    status_->setText(text);
}

void DocumentWindow::StepHit(bool forward) {
    const DocumentText* doc = view_->Document();
    if (!doc || doc->hits.empty()) return;
    const auto& hits = doc->hits;
    const auto count = static_cast<qsizetype>(hits.size());
    qsizetype index = view_->CurrentHit();
    if (index < 0) {
        // From the marked line: its first hit, or the first one after it.
        const qsizetype from = view_->MarkedLine() > 0 ? doc->lineStarts[static_cast<std::size_t>(view_->MarkedLine() - 1)] : 0;
        // The first hit starting at or after that offset. Stepping backward takes the hit just
        // before it.
        const auto at = std::lower_bound(hits.begin(), hits.end(), from,
                                         [](const Span& h, qsizetype offset) { return h.start < offset; });
        index = at - hits.begin();
        if (!forward) --index;
    } else {
        index += forward ? 1 : -1;
    }
    // Past either end it goes round.
    index = (index % count + count) % count;
    view_->SetCurrentHit(index);
    ShowStatus();
}

void DocumentWindow::NextHit() { StepHit(true); }
void DocumentWindow::PreviousHit() { StepHit(false); }

void DocumentWindow::CopyText() {
    const QString text = view_->SelectedText();
    // An empty selection with no marked line leaves the clipboard as it was.
    if (!text.isEmpty()) s_.clipboard.SetText(text);
}

void DocumentWindow::OpenDocument() {
    if (path_.isEmpty()) return;
    // The failure callback holds copies of the title and path, because the shell may call it after
    // this method has returned. The dialogs are held by reference. A false return from the shell
    // reports here with a reason of its own.
    const auto failed = [&dialogs = s_.dialogs, title = s_.appTitle, path = path_](const QString& why) {
        dialogs.ShowMessage(QStringLiteral("The document could not be opened (%1):\r%2").arg(why, path), title);
    };
    if (!s_.shell.OpenDocument(path_, kRtfMimeType, kRtfPrograms, failed))
        failed(QStringLiteral("no program for RTF documents could be started"));
}

}  // namespace plinthor::app
