// TextPieces: one file's text as its converter hands it over, piece after
// piece, so a run can work through a document of any size without holding
// all of it. ForEachLine cuts the pieces into lines exactly as the whole
// text would be cut (at every CR LF and nowhere else, a CR LF split across
// two pieces included).
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <utility>

#include "platform/yield.h"

namespace plinthor {

class TextPieces {
public:
    virtual ~TextPieces() = default;
    // The next piece; false at the end of the text. A piece stays valid until
    // the next call.
    virtual bool Next(QStringView& piece) = 0;
    // After Next gave false: the description of a failure that cut the text
    // short; empty when the text came whole.
    virtual QString Failure() const { return {}; }
};

// A text already whole, as one piece.
class WholeText final : public TextPieces {
public:
    explicit WholeText(QString text) : text_(std::move(text)) {}
    bool Next(QStringView& piece) override {
        if (done_) return false;
        done_ = true;
        piece = text_;
        return !text_.isEmpty();
    }

private:
    QString text_;
    bool done_ = false;
};

// Every piece joined.
QString JoinPieces(TextPieces& pieces);

// Calls `f(line)` for each line, first to last, until `f` returns false.
// k separators give k + 1 lines; an empty text gives none. `yield` runs
// after each piece (a line of megabytes spans many) and stops it too when it
// returns false. False when stopped.
template <class F>
bool ForEachLine(TextPieces& pieces, F&& f, const Yield& yield = kNoYield) {
    QString carry;          // the start of a line that began in an earlier piece
    bool any = false;       // some text was seen
    QStringView piece;
    while (pieces.Next(piece)) {
        if (piece.isEmpty()) continue;
        any = true;
        qsizetype start = 0;
        // A CR at the end of the carried text and an LF at the start of this
        // piece end the carried line.
        if (!carry.isEmpty() && carry.back() == u'\r' && piece.front() == u'\n') {
            carry.chop(1);
            if (!f(QStringView(carry))) return false;
            carry.clear();
            start = 1;
        }
        while (true) {
            const qsizetype end = piece.indexOf(u"\r\n", start);
            if (end < 0) break;
            if (carry.isEmpty()) {
                if (!f(piece.mid(start, end - start))) return false;
            } else {
                carry.append(piece.mid(start, end - start));
                if (!f(QStringView(carry))) return false;
                carry.clear();
            }
            start = end + 2;
        }
        carry.append(piece.mid(start));
        if (!yield()) return false;
    }
    return !any || f(QStringView(carry));
}

}  // namespace plinthor
