// libFuzzer target for the RTF converter. Besides crashes, hangs and
// sanitizer reports, it checks what every caller relies on: no NUL and no
// unpaired surrogate in the text, and text that stays proportional to the
// input.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "extract/rtf/rtf_converter.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static plinthor::rtf::RtfConverter converter;
    const auto r = converter.Convert(std::string_view(reinterpret_cast<const char*>(data), size));
    const QString& t = r.text;
    if (static_cast<std::size_t>(t.size()) > 4 * size + 16) std::abort();
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t u = t[i].unicode();
        if (u == 0) std::abort();
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 1 >= t.size() || t[i + 1].unicode() < 0xDC00 || t[i + 1].unicode() > 0xDFFF) std::abort();
            ++i;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            std::abort();
        }
    }
    return 0;
}
