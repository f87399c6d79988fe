#include "extract/conversion_outcome.h"

#include "extract/rtf_to_text.h"

namespace plinthor {

std::unique_ptr<TextPieces> ConversionOutcome::TakeText() {
    if (pieces) return std::move(pieces);
    return std::make_unique<WholeText>(std::move(text));
}

ConversionOutcome ConvertToOutcome(RtfFileConverter& converter, const QString& path) {
    ConversionOutcome outcome;
    try {
        outcome.text = converter.Convert(path);
        outcome.ok = true;
    } catch (const std::exception& e) {
        // Out of memory on a huge file must not take the whole run down.
        outcome.error = DescriptionOf(e);
    }
    return outcome;
}

}  // namespace plinthor
