// The JSON lines plinthor-batch writes with --format jsonl and reads back
// with --merge: one object per result, {"text":"..."} or, with the source
// shown, {"source":"...","text":"..."}, compact, keys in that order, text as
// UTF-8 with only what JSON must escape escaped.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace plinthor::cli {

// Appends one result's line, line end included. A null `source` is left out.
void AppendJsonLine(QByteArray& out, QStringView source, bool withSource, QStringView text);

struct JsonLine {
    bool withSource = false;
    QString source;
    QString text;
};

// Reads one line (without its line end): an object whose members are "text"
// (a string, required) and "source" (a string, optional), in any order, with
// any JSON white space. False with a reason in `error` for anything else.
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
    enum class State : unsigned char { Before, KeyOrEnd, Key, Colon, Value, CommaOrEnd, After, String, Escape, Hex };
    State state_ = State::Before;
    bool inKey_ = false;  // the string being read is a member's name
    int hexLeft_ = 0;
};

}  // namespace plinthor::cli
