/*
 * Reads a whole file into a buffer kept from call to call, hands the bytes to rtf::RtfConverter
 * and turns each failure into a ConversionError. RegularFile opens the path and refuses anything
 * that is not a regular file before any byte is read. Buffer grows by doubling while reading, and
 * Trim drops it once it passes 4 MiB, both after every conversion and after running out of memory.
 * Both whole-text calls go through ConvertWhole, the sink call streams instead, and both end in
 * Finish, which throws when the converter produced no text.
 */
#include "extract/rtf_to_text.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "extract/rtf/rtf_converter.h"
#include "platform/system.h"

namespace plinthor {

namespace {

const QString kNotRegular = QStringLiteral("The path is not a regular file.");
const QString kFolder = QStringLiteral("The path is a folder, not a file.");
const QString kNotFound = QStringLiteral("File not found.");

// `sentence` carries a %1 for the cause; an empty cause is replaced by a fixed phrase so the
// sentence never ends in a bare colon.
[[noreturn]] void Fail(const QString& sentence, const QString& cause) {
    throw ConversionError(sentence.arg(cause.isEmpty() ? QStringLiteral("the system gave no reason") : cause));
}

// The file to convert: a regular file only (see platform/system.h), so
// reading it cannot block. Failures name their cause in the system's words.
class RegularFile {
public:
    // The path's kind is checked before the handle, so a missing path, a folder and any other
    // non-regular kind each get their own sentence; only a regular file that still failed to open
    // reports the system's error.
    explicit RegularFile(const QString& path) : file_(platform::OpenRegularFileForReading(path)) {
        switch (file_.kind) {
        case platform::PathKind::Nothing: throw ConversionError(kNotFound);
        case platform::PathKind::Folder: throw ConversionError(kFolder);
        case platform::PathKind::RegularFile: break;
        default: throw ConversionError(kNotRegular);
        }
        if (file_.handle == platform::kNoFile) Fail(QStringLiteral("The file cannot be opened: %1."), file_.error);
    }
    ~RegularFile() {
        // A close error is dropped: a destructor has no way to report it.
        QString ignored;
        platform::CloseFile(file_.handle, ignored);
    }
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    qint64 Size() const { return file_.size; }
    // Bytes read into `data`; 0 at the end.
    std::size_t Read(char* data, std::size_t size) {
        QString error;
        // A negative count is a read error and throws; zero is the end of the file.
        const qint64 got = platform::ReadSome(file_.handle, data, static_cast<qint64>(size), error);
        if (got < 0) Fail(QStringLiteral("The file cannot be read: %1."), error);
        return static_cast<std::size_t>(got);
    }

private:
    platform::ReadableFile file_;
};

}  // namespace

class RtfFileConverter::Buffer {
public:
    rtf::RtfConverter converter;

    // Reads the whole file into the reused buffer.
    std::string_view Read(const QString& path) {
        if (path.isEmpty()) throw ConversionError(QStringLiteral("No file name was given."));
        RegularFile file(path);
        // The size is a hint: the file may grow or shrink while we read.
        std::size_t size = 0;
        // A negative size is taken as 0. The extra byte lets a file that matches its hint finish
        // without growing: 1000 bytes give room for 1001, the read fills 1000, and the next read
        // returns 0 before the buffer is full.
        const qint64 hint = std::max<qint64>(file.Size(), 0);
        Ensure(static_cast<std::size_t>(hint) + 1, 0);
        while (true) {
            // The Ensure above guarantees capacity_ is at least 1, so doubling always makes room;
            // the bytes read so far are kept.
            if (size == capacity_) Ensure(capacity_ * 2, size);
            // Each read asks for at most 1 GiB.
            const std::size_t got = file.Read(data_.get() + size, std::min<std::size_t>(capacity_ - size, std::size_t{1} << 30));
            if (got == 0) break;
            size += got;
        }
        return {data_.get(), size};
    }

    // Gives memory back after an unusually large file.
    void Trim() {
        // Buffers up to 4 MiB stay for the next file; a larger one is freed.
        constexpr std::size_t kKeep = std::size_t{4} << 20;
        if (capacity_ > kKeep) {
            data_.reset();
            capacity_ = 0;
        }
    }

private:
    // Room for `capacity` bytes, keeping the first `keep`.
    void Ensure(std::size_t capacity, std::size_t keep) {
        if (capacity <= capacity_) return;
        // A failed allocation throws std::bad_alloc, which RtfFileConverter::Read turns into a
        // ConversionError.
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
        // Frees a large buffer so the next file starts small.
        buffer_->Trim();
        throw ConversionError(QStringLiteral("There is not enough memory to read the file."));
    }
    return bytes;
}

void RtfFileConverter::Finish(const rtf::ConvertResult& result) {
    buffer_->Trim();
    // No text means the conversion failed; the converter's UTF-8 description becomes the user's
    // sentence.
    if (!result.HasText()) {
        const std::string_view description = result.Description();
        throw ConversionError(QString::fromUtf8(description.data(), static_cast<qsizetype>(description.size())));
    }
}

std::u16string_view RtfFileConverter::ConvertWhole(const QString& path) {
    const std::string_view bytes = Read(path);
    rtf::ConvertResult result;
    try {
        result = buffer_->converter.Convert(bytes);
    } catch (const std::bad_alloc&) {
        buffer_->Trim();
        throw ConversionError(QStringLiteral("There is not enough memory to convert the file."));
    }
    Finish(result);
    return result.text;
}

QString RtfFileConverter::Convert(const QString& path) {
    const std::u16string_view text = ConvertWhole(path);
    try {
        // QChar and char16_t are both 16-bit code units, so the text is copied into the QString
        // unit for unit.
        return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
    } catch (const std::bad_alloc&) {
        throw ConversionError(QStringLiteral("There is not enough memory to convert the file."));
    }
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

std::u16string_view RtfFileConverter::ConvertToView(const QString& path) { return ConvertWhole(path); }

}  // namespace plinthor
