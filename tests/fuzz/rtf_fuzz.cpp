// libFuzzer target for the RTF converter. Besides crashes, hangs and
// sanitizer reports, it checks what every caller relies on: no NUL and no
// unpaired surrogate in the text, text that stays proportional to the
// input, and pieces for a TextSink (of a size the input picks) that make
// exactly the whole text without ending on half a surrogate pair.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "extract/rtf/rtf_converter.h"

namespace {

class Joiner : public plinthor::rtf::TextSink {
public:
    void Append(std::u16string_view piece) override {
        if (piece.empty() || piece.size() > maxUnits) std::abort();
        if (piece.back() >= 0xD800 && piece.back() <= 0xDBFF) std::abort();
        text += piece;
    }
    std::size_t maxUnits = 0;
    std::u16string text;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plinthor::rtf::RtfConverter converter;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto r = converter.Convert(bytes);
    const std::u16string_view t = r.text;
    if (t.size() > 4 * size + 16) std::abort();
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char16_t u = t[i];
        if (u == 0) std::abort();
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= t.size() || t[i + 1] < 0xDC00 || t[i + 1] > 0xDFFF) std::abort();
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            std::abort();
        }
    }

    static std::unique_ptr<plinthor::rtf::RtfConverter> byPieceSize[7];
    Joiner sink;
    sink.maxUnits = 2 + size % 7;
    auto& pieces = byPieceSize[size % 7];
    if (!pieces) pieces = std::make_unique<plinthor::rtf::RtfConverter>(sink.maxUnits);
    const auto p = pieces->Convert(bytes, sink);
    if (p.status != r.status || p.offset != r.offset || sink.text != t) std::abort();
    return 0;
}
