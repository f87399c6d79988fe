/*
 * Turns stored check-box values into run options, following the greyed-value rule of options.h.
 */
#include "extract/options.h"

#include <cmath>

namespace plinthor {

RunOptions OptionsFromCheckValues(int removeDuplicates, int showSource) {
    RunOptions options;
    options.removeDuplicates = removeDuplicates != 0;
    options.showSource = showSource == 1;
    return options;
}

CheckValue ParseStoredCheckValue(const QString& stored) {
    bool ok = false;
    const double v = stored.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v)) return {std::nullopt, QStringLiteral("Type mismatch")};
    // The bounds lie half a unit past 16 bits, so 32767.4 passes here and then fails as an invalid
    // value.
    if (v < -32768.5 || v > 32767.5) return {std::nullopt, QStringLiteral("Overflow")};
    const int value = static_cast<int>(std::nearbyint(v));
    if (value < 0 || value > 2) return {std::nullopt, QStringLiteral("Invalid property value")};
    return {value, {}};
}

}  // namespace plinthor
