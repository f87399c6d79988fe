// How a typed text is found in a line: the one rule that "containing", "not
// containing", the X of between-X-and-Y (and its Y, as a pattern), every
// text-set item and the two result filters share, in the window and in the
// batch.
//
//   MatchOptions  (options.h) the user's choice: the text as typed, as whole
//                 words, or as a regular expression; and whether case counts. With
//                 both at their defaults the rule is the one the modes always
//                 had: line and text lowered (QString::toLower), then an
//                 exact substring search.
//   Matcher       one text compiled for one choice, once per run. Regular
//                 expressions go through RE2, whose time is linear in the
//                 text whatever the pattern, so no pattern can hang a run.
//   LineForms     one line and the forms matchers ask of it (lowered, UTF-8),
//                 each made once per line however many matchers look at it.
#pragma once

#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "extract/options.h"

namespace plinthor {

// As QString::toLower lowers `line`, into `out` (modes.h).
void LowerLine(QStringView line, QString& out);

// Where a hit lies, in UTF-16 units of the text searched.
struct Span {
    qsizetype start = 0;
    qsizetype length = 0;
};

// Why a regular expression was refused.
struct PatternError {
    QString description;     // RE2's own words, e.g. "missing ): (ab"
    qsizetype position = 0;  // 1-based character of the pattern; 0: none to name
    bool atEnd = false;      // the pattern ends too soon
};

// The sentence a refused pattern is shown with (message box, or error line):
// The regular expression "(ab" cannot be used: missing ): (ab (at the end).
QString PatternRefusal(const QString& pattern, const PatternError& error);

// One line (or any text) and its lowered and UTF-8 forms, made when first
// asked for. The viewed text must outlive the forms' use; Reset between lines
// reuses the buffers.
class LineForms {
public:
    LineForms() = default;
    explicit LineForms(QStringView text) { Reset(text); }
    // Called for every line of a run: kept cheap and inline.
    void Reset(QStringView text) {
        text_ = text;
        hasLowered_ = hasUtf8_ = false;
        cursorUnit_ = 0;
        cursorByte_ = 0;
    }

    QStringView Text() const { return text_; }
    // As QString::toLower lowers it.
    QStringView Lowered() {
        if (!hasLowered_) {
            LowerLine(text_, lowered_);
            hasLowered_ = true;
        }
        return lowered_;
    }
    // UTF-8; a lone surrogate becomes U+FFFD.
    std::string_view Utf8() {
        if (!hasUtf8_) MakeUtf8();
        return {utf8_.get(), utf8Size_};
    }
    // Between UTF-16 units of Text() and bytes of Utf8(); quickest when the
    // offsets asked for grow.
    std::size_t ByteOffset(qsizetype unit);
    qsizetype UnitOffset(std::size_t byte);

private:
    void MakeUtf8();

    QStringView text_;
    QString lowered_;
    // Reused from line to line; grown without being filled first.
    std::unique_ptr<char[]> utf8_;
    std::size_t utf8Size_ = 0;
    std::size_t utf8Capacity_ = 0;
    bool hasLowered_ = false;
    bool hasUtf8_ = false;
    // The last pair of offsets mapped, where the next walk starts.
    qsizetype cursorUnit_ = 0;
    std::size_t cursorByte_ = 0;
};

class Matcher {
public:
    // The plain empty text with case not counting.
    Matcher();
    ~Matcher();
    Matcher(const Matcher&);
    Matcher& operator=(const Matcher&);
    Matcher(Matcher&&) noexcept;
    Matcher& operator=(Matcher&&) noexcept;

    // `text` compiled for `options`. A regular expression RE2 refuses gives
    // nothing, and why in `error`.
    static std::optional<Matcher> Compile(const QString& text, MatchOptions options, PatternError* error = nullptr);

    const QString& Text() const { return text_; }
    MatchOptions Options() const { return options_; }

    // The test of the line modes. An empty text (plain or whole words)
    // occurs in every line except an empty one; a regular expression decides
    // for itself (^$ finds the empty lines).
    bool InLine(LineForms& line) const;
    // The test of the list filters: the same, except that every text,
    // the empty one too, contains the empty text.
    bool InText(LineForms& text) const;
    // The first hit starting at or after `from`; an empty hit of a regular
    // expression counts. Plain text with case off finds as Qt's
    // case-insensitive search does (the between-X-and-Y rule for X).
    std::optional<Span> Find(LineForms& text, qsizetype from = 0) const;

private:
    struct Compiled;
    bool PlainOrWordsIn(LineForms& line) const;

    QString text_;
    QString lowered_;  // text_ lowered, for the plain and word tests with case off
    MatchOptions options_;
    std::shared_ptr<const Compiled> regex_;
};

// True when the character that starts at `i` (or ends just before `i`) is
// a letter, a digit or an underscore: what a whole word may not touch.
bool WordCharacterAt(QStringView text, qsizetype i);
bool WordCharacterBefore(QStringView text, qsizetype i);

}  // namespace plinthor
