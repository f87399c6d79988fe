/*
 * Wraps the application clipboard: SetText clears it, writes the text, then reads it back,
 * answering true only when the stored text equals the given one; both methods tolerate a missing
 * clipboard.
 */
#include "gui/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace plinthor::gui {

bool QtClipboard::SetText(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return false;
    clipboard->clear();
    clipboard->setText(text);
    return clipboard->text() == text;
}

QString QtClipboard::Text() const {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

}  // namespace plinthor::gui
