// ConversionOutcome: what converting one file gave a run: its text (whole,
// or as pieces while it is being converted), or why it failed.
#pragma once

#include <QString>

#include <memory>

#include "extract/text_pieces.h"

namespace plinthor {

struct ConversionOutcome {
    bool ok = false;
    bool abandoned = false;  // the caller stopped waiting
    QString text;            // the whole text, unless it comes as `pieces`
    std::unique_ptr<TextPieces> pieces;
    QString error;  // the failure's description when !ok

    // The text, whichever way it came (once).
    std::unique_ptr<TextPieces> TakeText();
};

class RtfFileConverter;

// Converts `path` whole with `converter`, every failure becoming the
// outcome's error.
ConversionOutcome ConvertToOutcome(RtfFileConverter& converter, const QString& path);

}  // namespace plinthor
