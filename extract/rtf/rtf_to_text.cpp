/*
 * Reads an RTF file into a reused byte buffer, converts it with a reused converter, and turns
 * every failure into a ConversionError. Each conversion runs Read, then the converter's Convert,
 * then Finish, which trims memory and throws when the result has no text. Out-of-memory during
 * reading or converting trims the buffer before rethrowing as a ConversionError. ConvertToView
 * gathers the sink's pieces into the Buffer's string and returns a view of it, good until the next
 * conversion clears that string.
 */
#include "extract/rtf/rtf_to_text.h"

#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <limits>
#include <new>

#include "extract/rtf/rtf_converter.h"

namespace plinthor {

ConversionError::ConversionError(QString description)
    : description_(std::move(description)), utf8_(description_.toStdString()) {}

// Keeps the text of ConvertToView.
class TextCollector : public rtf::TextSink {
public:
    explicit TextCollector(std::u16string& text) : text_(text) {}
    void Append(std::u16string_view piece) override { text_.append(piece); }

private:
    std::u16string& text_;
};

class RtfFileConverter::Buffer {
public:
    rtf::RtfConverter converter;
    std::u16string text;  // ConvertToView's

    // Reads the whole file into the reused buffer.
    std::string_view Read(const QString& path) {
        // Folder and existence checks come first or only after a failed open, so a file that
        // exists but cannot be opened reports Qt's own error text.
        if (path.isEmpty()) throw ConversionError(QStringLiteral("No file name was given."));
        const QFileInfo info(path);
        if (info.isDir()) throw ConversionError(QStringLiteral("The path is a folder, not a file."));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (!info.exists()) throw ConversionError(QStringLiteral("File not found."));
            throw ConversionError(QStringLiteral("The file cannot be opened: %1.").arg(file.errorString()));
        }
        // The size is a hint: the file may grow or shrink while we read.
        std::size_t size = 0;
        qint64 hint = file.size();
        if (hint < 0) hint = 0;
        // One byte past the hint lets a file of exactly that size finish without growing. For 1000
        // bytes, capacity is 1001, the first read gets 1000, and the next returns 0.
        Ensure(static_cast<std::size_t>(hint) + 1, 0);
        while (true) {
            // A file that grew past its hint doubles the room, keeping the bytes already read.
            if (size == capacity_) Ensure(capacity_ * 2, size);
            // Each read asks for at most 2^30 bytes.
            const qint64 want = static_cast<qint64>(std::min<std::size_t>(capacity_ - size, std::size_t{1} << 30));
            const qint64 got = file.read(data_.get() + size, want);
            if (got < 0) throw ConversionError(QStringLiteral("The file cannot be read: %1.").arg(file.errorString()));
            if (got == 0) break;
            size += static_cast<std::size_t>(got);
        }
        // The view points into data_, which the next Read may replace.
        return {data_.get(), size};
    }

    // Gives memory back after an unusually large file.
    void Trim() {
        // 64 MiB.
        constexpr std::size_t kKeep = std::size_t{64} << 20;
        if (capacity_ > kKeep) {
            data_.reset();
            capacity_ = 0;
        }
    }

private:
    // Room for `capacity` bytes, keeping the first `keep`.
    void Ensure(std::size_t capacity, std::size_t keep) {
        // Never shrinks; only Trim gives memory back.
        if (capacity <= capacity_) return;
        std::unique_ptr<char[]> bigger(new char[capacity]);
        if (keep) std::memcpy(bigger.get(), data_.get(), keep);
        data_ = std::move(bigger);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> data_;
    std::size_t capacity_ = 0;
};

RtfFileConverter::RtfFileConverter() : buffer_(std::make_unique<Buffer>()) {}
RtfFileConverter::~RtfFileConverter() = default;

std::string_view RtfFileConverter::Read(const QString& path) {
    std::string_view bytes;
    try {
        bytes = buffer_->Read(path);
    } catch (const std::bad_alloc&) {
        buffer_->Trim();
        throw ConversionError(QStringLiteral("There is not enough memory to read the file."));
    }
    // Counts every file read, even one whose conversion then fails.
    bytesRead_ += static_cast<qint64>(bytes.size());
    return bytes;
}

void RtfFileConverter::Finish(const rtf::ConvertResult& result) {
    // Trimming comes before the throw, so a failed conversion gives memory back too.
    buffer_->Trim();
    if (!result.HasText()) throw ConversionError(result.Description());
}

QString RtfFileConverter::Convert(const QString& path) {
    const std::string_view bytes = Read(path);
    rtf::ConvertResult result;
    try {
        result = buffer_->converter.Convert(bytes);
    } catch (const std::bad_alloc&) {
        buffer_->Trim();
        throw ConversionError(QStringLiteral("There is not enough memory to convert the file."));
    }
    Finish(result);
    return std::move(result.text);
}

void RtfFileConverter::Convert(const QString& path, rtf::TextSink& sink) {
    const std::string_view bytes = Read(path);
    rtf::ConvertResult result;
    try {
        result = buffer_->converter.Convert(bytes, sink);
    } catch (const std::bad_alloc&) {
        buffer_->Trim();
        throw ConversionError(QStringLiteral("There is not enough memory to convert the file."));
    }
    Finish(result);
}

std::u16string_view RtfFileConverter::ConvertToView(const QString& path) {
    // The previous view is given up now, so an unusually long text's room
    // can go back.
    constexpr std::size_t kKeepUnits = std::size_t{16} << 20;
    // Assigning a new string frees the room; clear() alone would keep it. The limit is 16M units.
    if (buffer_->text.capacity() > kKeepUnits) buffer_->text = std::u16string();
    buffer_->text.clear();
    TextCollector collector(buffer_->text);
    Convert(path, collector);
    return buffer_->text;
}

QString RtfToText(const QString& path) {
    // One converter per thread, because its buffers are reused from call to call.
    thread_local RtfFileConverter converter;
    return converter.Convert(path);
}

}  // namespace plinthor
