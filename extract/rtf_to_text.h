// RtfFileConverter: the whole of an RTF file as plain text, for the extraction
// modes. It reads the file, hands its bytes to an RtfConverter and turns
// every way of failing (missing, unreadable, a folder, not a regular file,
// empty, not RTF) into a ConversionError whose description the caller shows
// or prints. A named pipe, a socket or a device is refused without ever
// waiting on it. The text comes back whole, or goes to a TextSink as it is
// produced.
//
// It is the converter's edge to the rest of the program: extract/rtf knows
// neither Qt nor files, so the path, the QString and the errors are met here.
#pragma once

#include <QString>

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "extract/rtf/rtf_converter.h"
#include "platform/error.h"

namespace plinthor {

// A file that could not be converted. Its description is a sentence for
// the user; it does not repeat the path.
class ConversionError : public Error {
public:
    using Error::Error;
};

// Converts files one after another, keeping its read buffer and converter
// (decoders, output buffer) from file to file. One per thread.
class RtfFileConverter {
public:
    RtfFileConverter();
    ~RtfFileConverter();
    RtfFileConverter(const RtfFileConverter&) = delete;
    RtfFileConverter& operator=(const RtfFileConverter&) = delete;

    // The document's text, paragraphs separated by CR LF, in a QString of
    // its own (the one copy of the text). Throws ConversionError. A
    // truncated document gives the text read so far.
    QString Convert(const QString& path);
    // The same text to `sink` in pieces as it is produced, so the whole text
    // is never held. Throws ConversionError; a failure found before any text
    // (missing, not a regular file, unreadable, empty, not RTF) sends nothing.
    void Convert(const QString& path, rtf::TextSink& sink);
    // The same text without a copy: a view of the converter's own buffer,
    // valid until the next call on this converter. Nothing is allocated once
    // the buffers are large enough.
    std::u16string_view ConvertToView(const QString& path);

private:
    class Buffer;
    std::string_view Read(const QString& path);
    // The whole text, or a ConversionError.
    std::u16string_view ConvertWhole(const QString& path);
    void Finish(const rtf::ConvertResult& result);

    std::unique_ptr<Buffer> buffer_;
};

}  // namespace plinthor
