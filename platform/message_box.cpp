/*
 * Builds a modal dialog around a vertical layout. A top row holds an optional icon and the text
 * label inside a scroll area, and below it come an optional check box and a button row pushed
 * right by a stretch. Each AddButton closes the box with its result, and the first such button
 * becomes the default. exec() calls FitScreen before showing the box, which chooses whether the
 * text wraps and how tall its scroll area is from the screen's available room, so the buttons stay
 * on screen.
 */
#include "platform/message_box.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace plinthor::platform {
namespace {

// A title bar needs room for its buttons beside the title.
constexpr int kTitleBarButtons = 160;

QStyle::StandardPixmap IconOf(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QStyle::SP_MessageBoxInformation;
    case MessageIcon::Exclamation: return QStyle::SP_MessageBoxWarning;
    case MessageIcon::Question: return QStyle::SP_MessageBoxQuestion;
    case MessageIcon::Critical: return QStyle::SP_MessageBoxCritical;
    // The constructor adds no icon for None, so only other values need a pixmap here.
    case MessageIcon::None: break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// Message texts break lines at CR LF or CR; a label breaks them at LF.
QString ForDisplay(QString text) {
    // CR LF must go first: replacing lone CRs first would turn "a\r\nb" into "a\n\nb", two line
    // breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

}  // namespace

MessageBox::MessageBox(QWidget* parent, MessageIcon icon, const QString& title, const QString& text)
    : QDialog(parent) {
    setWindowTitle(title);
    setModal(true);
    column_ = new QVBoxLayout(this);
    // The dialog takes its layout's size hint, so the sizes FitScreen gives the scroll area decide
    // the box's size.
    column_->setSizeConstraint(QLayout::SetFixedSize);
    top_ = new QHBoxLayout;
    if (icon != MessageIcon::None) {
        icon_ = new QLabel(this);
        const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        icon_->setPixmap(style()->standardIcon(IconOf(icon), nullptr, this).pixmap(size, size));
        top_->addWidget(icon_, 0, Qt::AlignTop);
    }
    text_ = new QLabel(ForDisplay(text));
    // Plain text, so characters that look like markup show as written.
    text_->setTextFormat(Qt::PlainText);
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    area_ = new QScrollArea(this);
    area_->setWidget(text_);
    // The label follows the area's width, which word wrapping needs.
    area_->setWidgetResizable(true);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setFocusPolicy(Qt::NoFocus);
    // The text lies on the box, not on a panel of its own.
    area_->viewport()->setAutoFillBackground(false);
    text_->setAutoFillBackground(false);
    top_->addWidget(area_, 1);
    column_->addLayout(top_);
    buttons_ = new QHBoxLayout;
    buttons_->addStretch(1);
    column_->addLayout(buttons_);
}

QPushButton* MessageBox::AddButton(const QString& caption, int result, QStyle::StandardPixmap icon) {
    auto* button = new QPushButton(caption, this);
    if (style()->styleHint(QStyle::SH_DialogButtonBox_ButtonsHaveIcons, nullptr, this))
        button->setIcon(style()->standardIcon(icon, nullptr, this));
    buttons_->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    // The first button that closes the box answers Return.
    bool first = true;
    // Action buttons have autoDefault off and are never made default, so only an earlier AddButton
    // can keep this one from being the default.
    for (QPushButton* other : findChildren<QPushButton*>())
        if (other != button && other->isDefault()) first = false;
    if (first) {
        button->setDefault(true);
        button->setFocus();
    }
    // A check box added before this button is tabbed to just before it.
    if (checkBox_) setTabOrder(checkBox_, button);
    return button;
}

QPushButton* MessageBox::AddActionButton(const QString& caption) {
    auto* button = new QPushButton(caption, this);
    button->setAutoDefault(false);
    buttons_->addWidget(button);
    return button;
}

QCheckBox* MessageBox::AddCheckBox(const QString& caption) {
    checkBox_ = new QCheckBox(caption, this);
    // The check box goes directly above the button row.
    column_->insertWidget(column_->indexOf(buttons_), checkBox_);
    return checkBox_;
}

int MessageBox::exec() {
    FitScreen();
    return QDialog::exec();
}

void MessageBox::FitScreen() {
    QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    // Without any screen, 1024 x 768 is assumed.
    const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    const int widest = room.width() - kWindowFrameAllowance.width();
    const int tallest = room.height() - kWindowFrameAllowance.height();

    // The widest the text may be beside the icon, a scroll bar kept in hand.
    const QMargins margins = column_->contentsMargins();
    const int iconWidth = icon_ ? icon_->sizeHint().width() + top_->spacing() : 0;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area_);
    // At least 20 average characters, even on a tiny screen. Example: 1920 pixels wide gives
    // widest 1904; with 11-pixel margins, a 32-pixel icon plus 6 spacing and a 17-pixel bar, 1904
    // - 22 - 38 - 17 = 1827.
    const int textRoom = std::max(fontMetrics().averageCharWidth() * 20,
                                  widest - margins.left() - margins.right() - iconWidth - bar);
    text_->setWordWrap(false);
    // Measured unwrapped: the width of the longest line.
    const int natural = text_->sizeHint().width();
    // Lines stay whole while they fit; a wider one wraps (a path too).
    const bool wrap = natural > textRoom;
    text_->setWordWrap(wrap);
    const int textWidth = wrap ? textRoom : natural;
    // A wrapped label's height depends on its width, so it is asked for at textRoom.
    const int textHeight = wrap ? text_->heightForWidth(textWidth) : text_->sizeHint().height();

    // At least as wide as the title needs.
    const int titleWidth = std::min(widest, fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarButtons);
    // A zero-height spacer sets the column's minimum width.
    column_->addItem(new QSpacerItem(titleWidth - margins.left() - margins.right(), 0, QSizePolicy::Minimum,
                                     QSizePolicy::Fixed));

    // Everything but the text, measured with an empty text area.
    area_->setFixedSize(0, 0);
    column_->activate();
    const int iconHeight = icon_ ? icon_->sizeHint().height() : 0;
    const int others = column_->sizeHint().height() - iconHeight;
    // Example: room 1080 tall gives tallest 1032; with others 100 and text 2000 tall, the area
    // gets 932 and scrolls. It is never under three lines.
    const int areaHeight = std::max(std::min(textHeight, tallest - others), fontMetrics().lineSpacing() * 3);
    const bool scrolls = areaHeight < textHeight;
    // The scroll bar's width is added only when it shows, so wrapped lines keep their width.
    area_->setFixedSize(textWidth + (scrolls ? bar : 0), areaHeight);
    column_->activate();
}

void MessageBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            clipboard->setText(text_->hasSelectedText() ? text_->selectedText() : text_->text());
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace plinthor::platform
