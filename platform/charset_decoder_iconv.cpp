#include "platform/charset_decoder.h"

#include <iconv.h>

#include <bit>
#include <cerrno>

namespace plinthor::platform {
namespace {

const iconv_t kClosed = reinterpret_cast<iconv_t>(-1);

iconv_t Handle(void* h) { return static_cast<iconv_t>(h); }

}  // namespace

CharsetDecoder::CharsetDecoder(const char* name)
    : handle_(name ? iconv_open(std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE", name)
                   : kClosed) {}

CharsetDecoder::~CharsetDecoder() {
    if (IsOpen()) iconv_close(Handle(handle_));
}

bool CharsetDecoder::IsOpen() const { return Handle(handle_) != kClosed; }

CharsetDecoder::Stop CharsetDecoder::Decode(const char*& in, std::size_t& inLeft, char16_t*& out,
                                            std::size_t& outLeft) {
    char* src = const_cast<char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dstLeft = outLeft * sizeof(char16_t);
    const std::size_t r = iconv(Handle(handle_), &src, &inLeft, &dst, &dstLeft);
    const int error = errno;
    in = src;
    out = reinterpret_cast<char16_t*>(dst);
    outLeft = dstLeft / sizeof(char16_t);
    if (r != static_cast<std::size_t>(-1)) return Stop::AllTaken;
    if (error == E2BIG) return Stop::OutputFull;
    if (error == EINVAL) return Stop::Incomplete;
    return Stop::Invalid;
}

void CharsetDecoder::Finish(char16_t*& out, std::size_t& outLeft) {
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dstLeft = outLeft * sizeof(char16_t);
    iconv(Handle(handle_), nullptr, nullptr, &dst, &dstLeft);
    out = reinterpret_cast<char16_t*>(dst);
    outLeft = dstLeft / sizeof(char16_t);
}

void CharsetDecoder::Reset() { iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr); }

}  // namespace plinthor::platform
