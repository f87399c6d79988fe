/*
 * Builds the text of the "Application Error" box and shows it through the trap's dialogs with an
 * exclamation icon.
 */
#include "platform/error_trap.h"

namespace plinthor::platform {

QString ErrorBoxText(const QString& description, const QString& prefix, const QString& location, int line) {
    return description + QStringLiteral("\r\nin ") + prefix + u'.' + location + QStringLiteral(" at line ") +
           QString::number(line) + QStringLiteral("\r\rPlease email screenshot of this message to ") +
           QString::fromLatin1(kSupportAddress);
}

void ErrorTrap::Report(const QString& description, int line) {
    dialogs_.ShowMessage(ErrorBoxText(description, prefix_, location_, line), QStringLiteral("Application Error"),
                         MessageIcon::Exclamation);
}

}  // namespace plinthor::platform
