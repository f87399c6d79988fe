// The help messages of the modes. Lines are joined by a single CR; an empty
// line is two CRs in a row.
#pragma once

#include <QString>

namespace plinthor {

QString NumberHelpText();   // "Help >" beside "Extract Lines By Number:"
QString BetweenHelpText();  // "Help >" beside "Extract Between X and Y (Repeatedly)", and that window's "Help"
QString TextSetHelpText();  // "Help >" beside "Extract Lines Containing These Text Sets", and that window's "Help"

// The HTML sample of the between-X-and-Y help and the address it extracts.
inline const QString kBetweenHtmlSample = QStringLiteral(
    "<p>You get this newsletter from Tarnwick Garden Supplies. To stop it, <a "
    "href=\"https://news.example.org/unsubscribe?list=spring&remove=jane.doe@example.com\" target=\"_blank\">"
    "unsubscribe here</a>.</p>");
inline const QString kBetweenHtmlAddress = QStringLiteral("jane.doe@example.com");

}  // namespace plinthor
