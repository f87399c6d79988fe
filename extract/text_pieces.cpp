/*
 * Concatenates every piece of a TextPieces into one QString, reserving the first piece's size up
 * front.
 */
#include "extract/text_pieces.h"

namespace plinthor {

QString JoinPieces(TextPieces& pieces) {
    QString text;
    QStringView piece;
    bool first = true;
    while (pieces.Next(piece)) {
        if (first) text.reserve(piece.size());
        first = false;
        text.append(piece);
    }
    return text;
}

}  // namespace plinthor
