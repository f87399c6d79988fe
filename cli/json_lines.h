// The JSON lines plinthor-batch writes with --format jsonl and reads back
// with --merge: one object per result, {"line":3,"text":"..."} or, with the
// source shown, {"line":3,"source":"...","text":"..."}; with context lines
// {"after":[...],"before":[...],"group":1,"line":3,"source":...} (the source
// then always, shown or not: it tells files apart). Compact, keys in
// alphabetical order (as Qt's own JSON writer puts them), text as UTF-8 with
// only what JSON must escape escaped.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "extract/run.h"

namespace plinthor::cli {

// Appends one result's line, line end included. The source only
// `withSource`, the context members only `withContext`.
void AppendJsonLine(QByteArray& out, QStringView source, bool withSource, const Result& result, bool withContext);

struct JsonLine {
    bool withSource = false;
    QString source;
    QString text;
    qsizetype line = 0;  // 0: the line did not say (an older run's output)
    bool withContext = false;
    QStringList before;
    QStringList after;
    qsizetype group = 0;
};

// Reads one line (without its line end): an object whose members are "text"
// (a string, required), "source" (a string), "line" and "group" (whole
// numbers from 0), "before" and "after" (arrays of strings), in any order,
// with any JSON white space. False with a reason in `error` for anything
// else.
bool ParseJsonLine(QByteArrayView line, JsonLine& result, QString& error);

// Follows a line as its bytes arrive (its line end excluded) and says at the
// first byte that no line ParseJsonLine reads can have there, so a reader
// can stop before it holds more of something that is not ours.
class JsonLinePrefix {
public:
    // False when `c` cannot come next.
    bool Take(char c);
    // Takes `bytes` up to the first line end (LF) or the first byte that
    // cannot come next, and says how many it took: the text of a string, the
    // bulk of a line, goes by without a test per state.
    qsizetype TakeRun(QByteArrayView bytes);
    void Reset() { *this = JsonLinePrefix(); }

private:
    enum class State : unsigned char {
        Before, KeyOrEnd, Key, Colon, Value, CommaOrEnd, After, String, Escape, Hex,
        Number, ArrayOpen, ArrayValue, ArrayCommaOrEnd
    };
    // What the member being read may hold, by its name: "text" and "source"
    // a string, "line" and "group" a number, "before" and "after" an array
    // of strings; a name spelled with escapes, or not ours, anything (the
    // whole line's reading then decides).
    enum class Holds : unsigned char { Anything, String, Number, Strings };
    void KeyEnded();

    State state_ = State::Before;
    bool inKey_ = false;    // the string being read is a member's name
    bool inArray_ = false;  // the string being read is an item of an array
    int hexLeft_ = 0;
    char key_[8] = {};
    int keyLength_ = 0;
    bool keyPlain_ = true;  // no escape in the name and no longer than key_
    Holds holds_ = Holds::Anything;
};

}  // namespace plinthor::cli
