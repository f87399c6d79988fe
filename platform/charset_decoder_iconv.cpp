/*
 * Implements CharsetDecoder with iconv, converting a named encoding to UTF-16 in the machine's
 * byte order, so the bytes iconv writes are whole char16_t units. handle_ holds the iconv_t, or
 * iconv's (iconv_t)-1 when no name is given or the encoding is unknown. Decode hands the whole
 * input to one iconv call and maps its errno to a Stop, falling back to one character at a time
 * after EILSEQ; Finish flushes a stateful encoding's pending output and Reset returns it to its
 * initial state.
 */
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
    const char* start = in;
    const std::size_t startLeft = inLeft;
    char* src = const_cast<char*>(in);
    char* dst = reinterpret_cast<char*>(out);
    // iconv counts bytes, the caller counts char16_t units; an odd byte left over is dropped on
    // the way back.
    std::size_t dstLeft = outLeft * sizeof(char16_t);
    const std::size_t r = iconv(Handle(handle_), &src, &inLeft, &dst, &dstLeft);
    // Saved at once, before anything can change errno.
    const int error = errno;
    if (r == static_cast<std::size_t>(-1) && error == EILSEQ) {
        // glibc's CP949 steps over some characters it has no mapping for
        // before it reports them, so `in` would point past the bad bytes
        // (or past the end). Found again one character at a time.
        in = start;
        inLeft = startLeft;
        return DecodeUpToInvalid(in, inLeft, out, outLeft);
    }
    in = src;
    out = reinterpret_cast<char16_t*>(dst);
    outLeft = dstLeft / sizeof(char16_t);
    // Any result but -1 is a count of irreversible conversions, not an error.
    if (r != static_cast<std::size_t>(-1)) return Stop::AllTaken;
    if (error == E2BIG) return Stop::OutputFull;
    if (error == EINVAL) return Stop::Incomplete;
    return Stop::Invalid;
}

CharsetDecoder::Stop CharsetDecoder::DecodeUpToInvalid(const char*& in, std::size_t& inLeft, char16_t*& out,
                                                       std::size_t& outLeft) {
    // Each character is given one more byte at a time until it decodes, so
    // iconv never sees the bytes after it.
    constexpr std::size_t kLongestCharacter = 4;
    while (inLeft > 0) {
        bool whole = false;
        // A character is tried at 1, 2, 3, then 4 bytes: EINVAL means it needs more. For a
        // two-byte character, 1 byte gives EINVAL, 2 bytes decode and in moves on by 2.
        for (std::size_t bytes = 1; bytes <= inLeft && bytes <= kLongestCharacter && !whole; ++bytes) {
            char* src = const_cast<char*>(in);
            std::size_t srcLeft = bytes;
            char* dst = reinterpret_cast<char*>(out);
            std::size_t dstLeft = outLeft * sizeof(char16_t);
            if (iconv(Handle(handle_), &src, &srcLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) {
                in += bytes;
                inLeft -= bytes;
                out = reinterpret_cast<char16_t*>(dst);
                outLeft = dstLeft / sizeof(char16_t);
                whole = true;
            } else if (errno == E2BIG) {
                return Stop::OutputFull;
            } else if (errno != EINVAL) {
                return Stop::Invalid;
            }
        }
        // No length up to four decoded: with four bytes or fewer left it may be a character cut at
        // the end of the input; with more, the bytes start no character.
        if (!whole) return inLeft <= kLongestCharacter ? Stop::Incomplete : Stop::Invalid;
    }
    return Stop::AllTaken;
}

void CharsetDecoder::Finish(char16_t*& out, std::size_t& outLeft) {
    char* dst = reinterpret_cast<char*>(out);
    std::size_t dstLeft = outLeft * sizeof(char16_t);
    // Null input asks iconv to write what a stateful encoding still holds, such as a return to its
    // initial shift state.
    iconv(Handle(handle_), nullptr, nullptr, &dst, &dstLeft);
    out = reinterpret_cast<char16_t*>(dst);
    outLeft = dstLeft / sizeof(char16_t);
}

void CharsetDecoder::Reset() { iconv(Handle(handle_), nullptr, nullptr, nullptr, nullptr); }

}  // namespace plinthor::platform
