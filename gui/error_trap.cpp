/*
 * Builds the error box text from a failure's description, the trap's prefix and location and the
 * step label, then shows it through the dialogs as an exclamation-marked "Application Error" box.
 */
#include "gui/error_trap.h"

namespace plinthor::gui {

// The window name comes first: Location("PushButton9_Click") with the default window gives
// "Form1.PushButton9_Click".
QString Location(const char* handler, const QString& window) { return window + u'.' + QString::fromLatin1(handler); }

QString ErrorBoxText(const QString& description, const QString& prefix, const QString& location, int line) {
    return description + QStringLiteral("\r\nin ") + prefix + u'.' + location + QStringLiteral(" at line ") +
           QString::number(line) + QStringLiteral("\r\rPlease email screenshot of this message to ") +
           QString::fromLatin1(kSupportAddress);
}

void ErrorTrap::Report(const QString& description, int line) {
    dialogs_.ShowMessage(ErrorBoxText(description, prefix_, location_, line), QStringLiteral("Application Error"),
                         MessageIcon::Exclamation);
}

}  // namespace plinthor::gui
