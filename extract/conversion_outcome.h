// ConversionOutcome: what converting one file gave a run: its text as
// pieces (while it is being converted), or why it failed.
#pragma once

#include <QString>

#include <memory>

#include "extract/text_pieces.h"

namespace plinthor {

struct ConversionOutcome {
    bool ok = false;
    bool abandoned = false;  // the caller stopped waiting
    std::unique_ptr<TextPieces> pieces;  // the text, when ok
    QString error;  // the failure's description when !ok
};

}  // namespace plinthor
