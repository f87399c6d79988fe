// CharsetDecoder: text in one of the legacy encodings RTF files name (code
// pages such as 1252, 932 or 950) decoded to UTF-16. The system's converter
// does the work (iconv, MultiByteToWideChar on Windows), so no table of a
// double-byte code page is written by hand; this header is all the
// converter sees of it.
#pragma once

#include <cstddef>

namespace plinthor::platform {

class CharsetDecoder {
public:
    // A decoder from the encoding `name` (iconv's names, e.g. "CP1252").
    explicit CharsetDecoder(const char* name);
    ~CharsetDecoder();
    CharsetDecoder(const CharsetDecoder&) = delete;
    CharsetDecoder& operator=(const CharsetDecoder&) = delete;

    // False when the system does not know the encoding.
    bool IsOpen() const;

    enum class Stop {
        AllTaken,    // every input byte was decoded
        OutputFull,  // `out` has no more room
        Invalid,     // no character starts at `in`
        Incomplete,  // the input ends inside a character
    };
    // Decodes from `in` into `out`, moving both on and counting down what is
    // left of each.
    Stop Decode(const char*& in, std::size_t& inLeft, char16_t*& out, std::size_t& outLeft);
    // After all input: writes what a stateful encoding still holds.
    void Finish(char16_t*& out, std::size_t& outLeft);
    // Forgets any state: the next input starts afresh.
    void Reset();

private:
    // Decode's slow path after an invalid sequence, where the system's
    // converter needs it.
    Stop DecodeUpToInvalid(const char*& in, std::size_t& inLeft, char16_t*& out, std::size_t& outLeft);

    void* handle_;
};

}  // namespace plinthor::platform
