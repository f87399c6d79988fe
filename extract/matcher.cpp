/*
 * Matcher finds a search text in a line in one of three ways: plain text, whole words bounded by
 * non-word characters, or an RE2 regular expression. A LineForms holds one line's forms (the text,
 * its lowered form, its UTF-8 bytes) and a cursor pairing a UTF-16 unit with a UTF-8 byte, because
 * RE2 works on bytes while callers count units. Copies of a Matcher share the compiled expression.
 * A pattern RE2 refuses becomes a PatternError, which PatternRefusal turns into a message.
 */
#include "extract/matcher.h"

#include <re2/re2.h>

#include <algorithm>

#include "extract/modes.h"

namespace plinthor {

// ------------------------------------------------------------ words

namespace {

bool IsWordCodePoint(char32_t c) { return c == U'_' || QChar::isLetterOrNumber(c); }

}  // namespace

// Out of range counts as no word character, so line edges bound words; a valid surrogate pair is
// judged as its one code point.
bool WordCharacterAt(QStringView text, qsizetype i) {
    if (i < 0 || i >= text.size()) return false;
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(c, text[i + 1]));
    return IsWordCodePoint(c.unicode());
}

// Looks at the unit before `i`, or at the whole pair when that unit closes one.
bool WordCharacterBefore(QStringView text, qsizetype i) {
    if (i <= 0 || i > text.size()) return false;
    const QChar c = text[i - 1];
    if (c.isLowSurrogate() && i >= 2 && text[i - 2].isHighSurrogate())
        return IsWordCodePoint(QChar::surrogateToUcs4(text[i - 2], c));
    return IsWordCodePoint(c.unicode());
}

namespace {

// The first occurrence of `needle` in `hay` at or after `from` that no word
// character touches; -1 when none. A failed candidate moves the search on by
// one unit only, so "aa" is found in "aaa aa".
qsizetype FindWord(QStringView hay, QStringView needle, qsizetype from, Qt::CaseSensitivity cs) {
    for (qsizetype at = hay.indexOf(needle, from, cs); at >= 0; at = hay.indexOf(needle, at + 1, cs))
        if (!WordCharacterBefore(hay, at) && !WordCharacterAt(hay, at + needle.size())) return at;
    return -1;
}

// UTF-16 to UTF-8 at `out`, which holds three bytes a unit; a lone
// surrogate becomes U+FFFD, three bytes, as one unit. The bytes written.
std::size_t EncodeUtf8(QStringView text, char* out) {
    // Three bytes a unit is always enough: a pair is two units and four bytes. Example: U+00E9
    // gives 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
    const qsizetype n = text.size();
    const char16_t* in = text.utf16();
    char* o = out;
    qsizetype i = 0;
    while (i < n) {
        const char16_t c = in[i];
        if (c < 0x80) {
            *o++ = static_cast<char>(c);
            ++i;
            continue;
        }
        if (c < 0x800) {
            *o++ = static_cast<char>(0xC0 | (c >> 6));
            *o++ = static_cast<char>(0x80 | (c & 0x3F));
            ++i;
            continue;
        }
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(in[i + 1])) {
            const char32_t u = QChar::surrogateToUcs4(c, in[i + 1]);
            *o++ = static_cast<char>(0xF0 | (u >> 18));
            *o++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
            *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (u & 0x3F));
            i += 2;
            continue;
        }
        // Units from U+0800 up that are not part of a valid pair take three bytes.
        const char16_t u = QChar::isSurrogate(c) ? char16_t{0xFFFD} : c;
        *o++ = static_cast<char>(0xE0 | (u >> 12));
        *o++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
        *o++ = static_cast<char>(0x80 | (u & 0x3F));
        ++i;
    }
    return static_cast<std::size_t>(o - out);
}

// UTF-16 units of the UTF-8 sequence that starts with `lead`.
int UnitsOfLead(unsigned char lead) { return lead >= 0xF0 ? 2 : 1; }
// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// ------------------------------------------------------------ LineForms

void LineForms::MakeUtf8() {
    // The buffer is kept and reused while the line fits, and is never smaller than 256 bytes.
    const std::size_t most = static_cast<std::size_t>(text_.size()) * 3;
    if (most > utf8Capacity_ || !utf8_) {
        utf8Capacity_ = std::max<std::size_t>(most, 256);
        utf8_.reset(new char[utf8Capacity_]);
    }
    utf8Size_ = EncodeUtf8(text_, utf8_.get());
    hasUtf8_ = true;
}

std::size_t LineForms::ByteOffset(qsizetype unit) {
    const std::string_view bytes = Utf8();
    // The cursor only moves forward; asking for an earlier unit restarts from the line's start, so
    // rising queries cost one walk in all.
    if (unit < cursorUnit_) cursorUnit_ = 0, cursorByte_ = 0;
    while (cursorUnit_ < unit && cursorByte_ < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[cursorByte_]);
        const int units = UnitsOfLead(lead);
        // A unit inside a pair maps to the pair's start.
        if (cursorUnit_ + units > unit) break;
        cursorUnit_ += units;
        ++cursorByte_;
        while (cursorByte_ < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[cursorByte_]))) ++cursorByte_;
    }
    return cursorByte_;
}

qsizetype LineForms::UnitOffset(std::size_t byte) {
    const std::string_view bytes = Utf8();
    // Shares the cursor with ByteOffset. A byte inside a sequence counts up to the end of that
    // sequence.
    if (byte < cursorByte_) cursorUnit_ = 0, cursorByte_ = 0;
    while (cursorByte_ < byte && cursorByte_ < bytes.size()) {
        cursorUnit_ += UnitsOfLead(static_cast<unsigned char>(bytes[cursorByte_]));
        ++cursorByte_;
        while (cursorByte_ < bytes.size() && IsContinuation(static_cast<unsigned char>(bytes[cursorByte_]))) ++cursorByte_;
    }
    return cursorUnit_;
}

// ------------------------------------------------------------ Matcher

struct Matcher::Compiled {
    explicit Compiled(std::string_view pattern, const RE2::Options& options)
        : re(re2::StringPiece(pattern.data(), pattern.size()), options) {}
    RE2 re;
};

Matcher::Matcher() = default;
Matcher::~Matcher() = default;
Matcher::Matcher(const Matcher&) = default;
Matcher& Matcher::operator=(const Matcher&) = default;
Matcher::Matcher(Matcher&&) noexcept = default;
Matcher& Matcher::operator=(Matcher&&) noexcept = default;

namespace {

// RE2 names the offending fragment in UTF-8; finding it in the pattern's bytes and turning that
// byte offset into units gives a 1-based character position.
PatternError ErrorOf(const RE2& re, const QString& pattern) {
    PatternError e;
    e.description = QString::fromStdString(re.error());
    LineForms forms(pattern);
    const std::string_view bytes = forms.Utf8();
    const std::string& arg = re.error_arg();
    switch (re.error_code()) {
    case RE2::ErrorMissingParen:
    case RE2::ErrorTrailingBackslash:
        e.atEnd = true;
        break;
    case RE2::ErrorPatternTooLarge:
    case RE2::ErrorInternal:
        break;
    case RE2::ErrorMissingBracket: {
        // The fragment runs from the open bracket to the end.
        const std::size_t at = arg.empty() ? std::string_view::npos : bytes.rfind(arg);
        if (at != std::string_view::npos) e.position = forms.UnitOffset(at) + 1;
        break;
    }
    default: {
        const std::size_t at = arg.empty() ? std::string_view::npos : bytes.find(arg);
        if (at != std::string_view::npos) e.position = forms.UnitOffset(at) + 1;
        break;
    }
    }
    return e;
}

}  // namespace

// Example: position 3 gives " (at character 3)"; position 0 without atEnd adds nothing.
QString PatternRefusal(const QString& pattern, const PatternError& error) {
    QString where;
    if (error.atEnd) where = QStringLiteral(" (at the end)");
    else if (error.position > 0) where = QStringLiteral(" (at character %1)").arg(error.position);
    return QStringLiteral("The regular expression \"%1\" cannot be used: %2%3.").arg(pattern, error.description, where);
}

// Plain and word matchers never fail and keep a lowered text only when case is off; a regex is
// compiled from the pattern's UTF-8 bytes.
std::optional<Matcher> Matcher::Compile(const QString& text, MatchOptions options, PatternError* error) {
    Matcher m;
    m.text_ = text;
    m.options_ = options;
    if (options.kind != MatchKind::Regex) {
        if (!options.matchCase) m.lowered_ = text.toLower();
        return m;
    }
    RE2::Options re2Options;
    // Failures come back only through `error`, not through RE2's log.
    re2Options.set_log_errors(false);
    re2Options.set_case_sensitive(options.matchCase);
    // Only where a whole hit lies is ever asked for.
    re2Options.set_never_capture(true);
    LineForms forms(text);
    auto compiled = std::make_shared<Compiled>(forms.Utf8(), re2Options);
    if (!compiled->re.ok()) {
        if (error) *error = ErrorOf(compiled->re, text);
        return std::nullopt;
    }
    m.regex_ = std::move(compiled);
    return m;
}

// With case off both line and needle are lowered, so the words search itself is case-sensitive; an
// empty needle in words mode matches any non-empty line.
bool Matcher::PlainOrWordsIn(LineForms& line) const {
    const bool exact = options_.matchCase;
    const QStringView hay = exact ? line.Text() : line.Lowered();
    const QStringView needle = exact ? QStringView(text_) : QStringView(lowered_);
    if (options_.kind == MatchKind::Plain) return OccursInNonEmptyLine(hay, needle);
    if (needle.isEmpty()) return !hay.isEmpty();
    return FindWord(hay, needle, 0, Qt::CaseSensitive) >= 0;
}

bool Matcher::InLine(LineForms& line) const {
    // The rule the modes always had comes first: most runs use it.
    if (options_.kind == MatchKind::Plain && !options_.matchCase) return OccursInNonEmptyLine(line.Lowered(), lowered_);
    if (options_.kind != MatchKind::Regex) return PlainOrWordsIn(line);
    const std::string_view bytes = line.Utf8();
    // Unanchored over the whole line with no submatches: only whether there is a hit at all.
    return regex_->re.Match(re2::StringPiece(bytes.data(), bytes.size()), 0, bytes.size(), RE2::UNANCHORED, nullptr, 0);
}

bool Matcher::InText(LineForms& text) const {
    // An empty non-regex text accepts every text, an empty one included, without a line test.
    if (options_.kind != MatchKind::Regex && text_.isEmpty()) return true;
    return InLine(text);
}

std::optional<Span> Matcher::Find(LineForms& text, qsizetype from) const {
    const QStringView hay = text.Text();
    // `from` may equal the size, so an empty regex hit at the line's end can still be found.
    if (from < 0 || from > hay.size()) return std::nullopt;
    if (options_.kind == MatchKind::Regex) {
        const std::string_view bytes = text.Utf8();
        const std::size_t start = text.ByteOffset(from);
        re2::StringPiece hit;
        if (!regex_->re.Match(re2::StringPiece(bytes.data(), bytes.size()), start, bytes.size(), RE2::UNANCHORED, &hit, 1))
            return std::nullopt;
        const auto hitStart = static_cast<std::size_t>(hit.data() - bytes.data());
        // Example: in "é1" the regex 1 hits at byte 2; the lead 0xC3 counts one unit and its
        // continuation is skipped, so the span is {1, 1}. ByteOffset and both UnitOffset calls
        // move forward, so the cursor walks the line once.
        const qsizetype unitStart = text.UnitOffset(hitStart);
        const qsizetype unitEnd = text.UnitOffset(hitStart + hit.size());
        return Span{unitStart, unitEnd - unitStart};
    }
    // An empty plain or word text has no places to report.
    if (text_.isEmpty()) return std::nullopt;
    const Qt::CaseSensitivity cs = options_.matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    if (options_.kind == MatchKind::Plain) {
        const qsizetype at = hay.indexOf(text_, from, cs);
        return at < 0 ? std::nullopt : std::optional<Span>(Span{at, text_.size()});
    }
    // Whole words with case off compare lowered texts, as the line test
    // does, wherever lowering keeps the line's length (and so its places).
    if (!options_.matchCase && text.Lowered().size() == hay.size()) {
        const qsizetype at = FindWord(text.Lowered(), lowered_, from, Qt::CaseSensitive);
        return at < 0 ? std::nullopt : std::optional<Span>(Span{at, lowered_.size()});
    }
    // Lowering changed the length, so places in the lowered line would not be the line's own: the
    // original texts are compared, ignoring case, instead.
    const qsizetype at = FindWord(hay, text_, from, cs);
    return at < 0 ? std::nullopt : std::optional<Span>(Span{at, text_.size()});
}

}  // namespace plinthor
