// The options every run reads: the two check boxes, how typed texts are
// matched, and (the batch's alone) the context lines around each result.
//
// A check box value is 0 (clear), 1 (ticked) or 2 (greyed). A greyed
// "Remove duplicate results" counts as on (any value but 0), while a greyed
// "Show source filename next to extracted text" counts as off (only 1).
#pragma once

#include <QString>

#include <optional>

namespace plinthor {

enum class MatchKind {
    Plain,       // the text as typed, anywhere
    WholeWords,  // the text where no letter, digit or underscore touches it
    Regex,       // the text is a regular expression (RE2's syntax)
};

// How the typed texts are found (extract/matcher.h has the rule).
struct MatchOptions {
    MatchKind kind = MatchKind::Plain;  // default: the text as typed
    bool matchCase = false;             // default: any case, as lowered texts
    friend bool operator==(const MatchOptions&, const MatchOptions&) = default;
};

// The lines around each result of a line mode, as grep's -B and -A give them.
struct ContextLines {
    bool on = false;  // default: no context (and no groups)
    int before = 0;
    int after = 0;
};

struct RunOptions {
    RunOptions(bool removeDuplicatesOn = false, bool showSourceOn = false)
        : removeDuplicates(removeDuplicatesOn), showSource(showSourceOn) {}
    bool removeDuplicates = false;  // "Remove duplicate results"
    bool showSource = false;        // "Show source filename next to extracted text"
    MatchOptions match;             // default: the text as typed, any case
    ContextLines context;           // default: none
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
