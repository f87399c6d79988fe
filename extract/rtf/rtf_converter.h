// RtfConverter turns the bytes of one RTF document into its body text:
// what a reader of the document sees, without formatting, with CR LF at every
// paragraph end and line break, a tab between table cells and one line per
// table row. Headers, footers, footnote bodies, comments, hidden and deleted
// text, pictures, objects' data and field instructions are not body text;
// field results, text boxes and list numbers are. A list paragraph shows the
// mark its writer stored (\listtext, \pntext); without one, the mark a word
// processor computes from the list table (ListTable, rtf_lists.h).
//
// It reads the bytes once (RtfTokenizer), keeps the group state on an
// explicit stack, and decodes 8-bit text through the code page of the current
// font (CodePages). A converter keeps its buffers and decoders between
// documents, so convert many files with one converter per thread; nothing
// else of one document reaches the next. The text comes back whole, as a view
// of the converter's own buffer, or goes to a TextSink in pieces as it is
// produced, so a large document never needs its whole text in memory.
//
// The converter is plain C++ and UTF-16 (char16_t) throughout: it needs no
// Qt, and a build check keeps it so. Reading files and turning failures into
// the program's errors is the caller's part (extract/rtf_to_text.h).
//
// Hostile input has named limits (group depth, \uc skip, control-word length
// and \bin length in the tokenizer, list table sizes in rtf_lists.h, and
// list marks of at most half the input's size in all); nothing in the input
// can make it recurse, allocate without bound or read outside the buffer.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace plinthor::rtf {

// Groups nested deeper than this still count, so their closing braces match,
// but they share the state of the deepest kept group.
inline constexpr int kMaxGroupDepth = 10000;
// A \ucN larger than this skips this many fallback characters.
inline constexpr int kMaxUnicodeSkip = 8;
// The longest piece a TextSink receives by default, in UTF-16 code units.
inline constexpr std::size_t kDefaultPieceUnits = std::size_t{64} << 10;

// Receives a document's text as it is produced. A piece never ends between
// the two halves of a surrogate pair; pieces arrive in order and together
// are exactly the text Convert() would return.
class TextSink {
public:
    virtual ~TextSink() = default;
    virtual void Append(std::u16string_view piece) = 0;
};

enum class ConvertStatus {
    Ok,         // the root group was closed
    Truncated,  // the input ended inside the root group: the text read so far
    Empty,      // no bytes at all
    NotRtf,     // does not start with {\rtf (after a byte-order mark or blanks)
};

struct ConvertResult {
    ConvertStatus status = ConvertStatus::Ok;
    // Where reading stopped: after the root group's "}", at the end of a
    // truncated input, or where "{\rtf" was expected.
    std::size_t offset = 0;
    // The text, as a view of the converter's own buffer: valid until that
    // converter's next conversion. Empty when the text went to a TextSink.
    std::u16string_view text;

    // True when the document gave text (a truncated one included): in
    // `text`, or to the sink.
    bool HasText() const { return status == ConvertStatus::Ok || status == ConvertStatus::Truncated; }
    // What went wrong, in words a user understands (ASCII); empty when
    // HasText().
    std::string_view Description() const;
};

class RtfConverter {
public:
    // `pieceUnits`: the longest piece a sink receives (at least 2, so a
    // surrogate pair fits).
    explicit RtfConverter(std::size_t pieceUnits = kDefaultPieceUnits);
    ~RtfConverter();
    RtfConverter(const RtfConverter&) = delete;
    RtfConverter& operator=(const RtfConverter&) = delete;

    // The whole text in `text`, without a copy: the view holds until the
    // next conversion, which also gives back the room of an unusually long
    // text.
    ConvertResult Convert(std::string_view bytes);
    // The text to `sink`, in pieces of at most `pieceUnits`, as soon as no
    // later byte can change it; `text` stays empty. Nothing reaches the sink
    // for an input that is empty or not RTF. An exception thrown by the sink
    // ends the conversion; the converter stays usable.
    ConvertResult Convert(std::string_view bytes, TextSink& sink);

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

// One-off conversion with a converter of the calling thread; its text holds
// until the thread's next ConvertRtf.
ConvertResult ConvertRtf(std::string_view bytes);

}  // namespace plinthor::rtf
