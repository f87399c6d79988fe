// The two options every run reads, from the check boxes that hold them.
//
// A check box value is 0 (clear), 1 (ticked) or 2 (greyed). A greyed
// "Remove duplicate results" counts as on (any value but 0), while a greyed
// "Show source filename next to extracted text" counts as off (only 1).
#pragma once

#include <QString>

#include <optional>

namespace plinthor {

struct RunOptions {
    bool removeDuplicates = false;  // "Remove duplicate results"
    bool showSource = false;        // "Show source filename next to extracted text"
};

RunOptions OptionsFromCheckValues(int removeDuplicates, int showSource);

// A check box value as the settings store keeps it ("0", "1"): a whole
// number from 0 to 2 (blanks around it and a fraction rounded half to even
// are accepted). Otherwise no value, and why not in `error`: "Type mismatch"
// (not a number), "Overflow" (beyond 16 bits), "Invalid property value".
struct CheckValue {
    std::optional<int> value;
    QString error;
};
CheckValue ParseStoredCheckValue(const QString& stored);

}  // namespace plinthor
