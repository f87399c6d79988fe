/*
 * Cuts the name at its last space inside a do-while, so one cut happens even when the name already
 * fits; a name with no space ends the loop untouched.
 */
#include "app/app_title.h"

namespace plinthor {

QString ApplicationTitle(const QString& productName) {
    constexpr qsizetype kMaxTitle = 40;
    QString title = productName;
    do {
        const qsizetype space = title.lastIndexOf(u' ');
        if (space < 0) break;
        title.truncate(space);
    } while (title.size() > kMaxTitle);
    return title;
}

}  // namespace plinthor
