// The match rule: the text as typed, whole words and regular expressions,
// with and without letter case, for lines (the modes), texts (the filters)
// and places (X of between-X-and-Y, the document window's highlights).
#include <gtest/gtest.h>

#include "extract/matcher.h"

namespace plinthor {
namespace {

// Every match kind, with and without letter case, as the case tables use them.
constexpr MatchOptions kPlain{};
constexpr MatchOptions kPlainCase{MatchKind::Plain, true};
constexpr MatchOptions kWords{MatchKind::WholeWords, false};
constexpr MatchOptions kWordsCase{MatchKind::WholeWords, true};
constexpr MatchOptions kRegex{MatchKind::Regex, false};
constexpr MatchOptions kRegexCase{MatchKind::Regex, true};

// If compiling fails, the test records a failure with the description and returns a default
// Matcher, so the other cases still run.
Matcher Compiled(const QString& text, MatchOptions options) {
    PatternError error;
    std::optional<Matcher> m = Matcher::Compile(text, options, &error);
    EXPECT_TRUE(m.has_value()) << text.toStdString() << ": " << error.description.toStdString();
    return m ? *m : Matcher();
}

// Builds the line's forms and asks the compiled matcher whether the line holds the text.
bool InLine(const QString& text, MatchOptions options, const QString& line) {
    LineForms forms(line);
    return Compiled(text, options).InLine(forms);
}

// Empty text differs by option. Plain without case finds it in " " but not in "", plain with case
// finds it in "x", and words never finds it in "". Whole words look at the neighbour before the
// text even when the text starts with a mark, so "-x" fails in "a-x". A letter outside the BMP
// counts as a letter, but an emoji does not.
TEST(Matcher, DecidesLinesAsEachOptionSays) {
    const QString mathA = QString::fromUcs4(U"\U0001D400");  // a letter outside the BMP
    const struct {
        const char* name;
        QString text;
        MatchOptions options;
        QString line;
        bool in;
    } cases[] = {
        // The text as typed, case off: the lowered rule the modes always had.
        {"any case", "rtf", kPlain, "Convert.RTF files", true},
        {"lowered both ways", "RTF", kPlain, "rtf", true},
        {"empty line", "rtf", kPlain, "", false},
        {"empty text, empty line", "", kPlain, "", false},
        {"empty text, any line", "", kPlain, " ", true},
        {"blank text", " ", kPlain, "a b", true},
        {"longer than the line", "rtf files", kPlain, "rtf", false},
        {"non-Latin lowered", "ΑΒΓ", kPlain, "αβγ", true},
        // Case counts.
        {"exact case", "Apple", kPlainCase, "Apple pie", true},
        {"other case", "Apple", kPlainCase, "apple pie", false},
        {"empty text, case", "", kPlainCase, "x", true},
        // Whole words: no letter, digit or underscore on either side.
        {"word", "pie", kWords, "apple pie", true},
        {"word ends in a letter", "pie", kWords, "apple pies", false},
        {"word after a letter", "pie", kWords, "applepie", false},
        {"underscore", "pie", kWords, "pie_x", false},
        {"digit", "x", kWords, "1x", false},
        {"hyphen is no letter", "pie", kWords, "pie-x", true},
        {"a later occurrence", "aa", kWords, "aaa aa", true},
        {"no occurrence alone", "aa", kWords, "aaaa", false},
        {"non-Latin letter", "in", kWords, "ünin", false},
        {"accented neighbour apart", "in", kWords, "é in", true},
        {"letter outside the BMP", "in", kWords, mathA + "in", false},
        {"emoji is no letter", "in", kWords, "😀in😀", true},
        {"words any case", "PIE", kWords, "Apple Pie.", true},
        {"words with case", "PIE", kWordsCase, "Apple Pie.", false},
        {"text with a blank", "apple pie", kWords, "an apple pie.", true},
        {"text starting with a mark", "-x", kWords, "a-x", false},
        {"empty text, words", "", kWords, "", false},
        // Regular expressions.
        {"pattern", "\\d{4}-\\d{2}", kRegex, "invoice 2024-03 paid", true},
        {"no such pattern", "\\d{4}-\\d{2}", kRegex, "invoice 24-03", false},
        {"empty line found", "^$", kRegex, "", true},
        {"empty line only", "^$", kRegex, " ", false},
        {"anchored at the line", "^a$", kRegex, "a", true},
        {"case off", "colou?r", kRegex, "COLOR", true},
        {"case on", "colou?r", kRegexCase, "COLOR", false},
        {"in-pattern flag", "(?i)colou?r", kRegexCase, "COLOR", true},
        {"non-Latin class", "\\pL+ \\d", kRegex, "αβγ 7", true},
        {"dot is one character", "^.$", kRegex, "😀", true},
        {"word boundary", "\\bpie\\b", kRegex, "apple pies", false},
    };
    // Each case compiles its own matcher, so no state passes between cases.
    for (const auto& c : cases) EXPECT_EQ(InLine(c.text, c.options, c.line), c.in) << c.name;
}

// InText finds the empty text even in the empty text, unlike InLine, which refuses empty plain
// text on an empty line.
TEST(Matcher, FiltersFindTheEmptyTextEverywhere) {
    // The filters' rule: every text contains the empty text.
    for (const MatchOptions options : {kPlain, kPlainCase, kWords}) {
        LineForms empty{QStringView()};
        EXPECT_TRUE(Compiled(QString(), options).InText(empty));
    }
    // "ME" matches "me" as a whole word in any case. "mov" sits inside "Remove" and is not one.
    LineForms text(u"Remove me");
    EXPECT_TRUE(Compiled(QStringLiteral("ME"), kWords).InText(text));
    EXPECT_FALSE(Compiled(QStringLiteral("mov"), kWords).InText(text));
    EXPECT_TRUE(Compiled(QStringLiteral("^rem"), kRegex).InText(text));
}

// Hits are start and length in UTF-16 units of the given text, searched from `from`. The emoji is
// two units, so the x after it is at 2. Starting at 1 skips the first x and finds the one at 3.
// "y*" yields an empty span at 1. Lowering "İ" changes its length, yet the X still reports at unit
// 2 of the original.
TEST(Matcher, FindsPlacesInUtf16Units) {
    const struct {
        const char* name;
        QString text;
        MatchOptions options;
        QString hay;
        qsizetype from;
        std::optional<Span> hit;
    } cases[] = {
        {"plain, any case", "b", kPlain, "aBcb", 0, Span{1, 1}},
        {"plain, from", "b", kPlain, "aBcb", 2, Span{3, 1}},
        {"plain, case", "b", kPlainCase, "aBcb", 0, Span{3, 1}},
        {"word", "aa", kWords, "aaa aa", 0, Span{4, 2}},
        {"word, lowering changes the length", "x", kWords, "İ X", 0, Span{2, 1}},
        {"regex after non-Latin text", "\\d+", kRegex, "αβ 2024", 0, Span{3, 4}},
        {"regex after a pair", "x", kRegex, "😀x😀", 0, Span{2, 1}},
        {"regex from inside", "x", kRegex, "x😀x", 1, Span{3, 1}},
        {"regex, empty hit", "y*", kRegex, "ab", 1, Span{1, 0}},
        {"regex none", "z", kRegex, "ab", 0, std::nullopt},
        {"empty plain text has no place", "", kPlain, "ab", 0, std::nullopt},
    };
    // Start and length are compared only when both sides agree that a hit exists.
    for (const auto& c : cases) {
        LineForms forms(c.hay);
        const std::optional<Span> hit = Compiled(c.text, c.options).Find(forms, c.from);
        ASSERT_EQ(hit.has_value(), c.hit.has_value()) << c.name;
        if (!hit) continue;
        EXPECT_EQ(hit->start, c.hit->start) << c.name;
        EXPECT_EQ(hit->length, c.hit->length) << c.name;
    }
}

// The position counts characters from 1. In "éa{2,1}", "é" counts as one character and "{" is the
// third, giving 3. "a**" gives 2, the second star. When the error is at the end, no position is
// checked, and neither is a position of 0.
TEST(Matcher, RefusesBrokenPatternsWithRe2sWordsAndThePlace) {
    const struct {
        QString pattern;
        const char* description;
        qsizetype position;
        bool atEnd;
        const char* sentence;
    } cases[] = {
        {"(ab", "missing ): (ab", 0, true,
         "The regular expression \"(ab\" cannot be used: missing ): (ab (at the end)."},
        {"a**", "bad repetition operator: **", 2, false, nullptr},
        {"x[a-", "missing ]: [a-", 2, false, nullptr},
        {"éa{2,1}", "invalid repetition size: {2,1}", 3, false,
         "The regular expression \"éa{2,1}\" cannot be used: invalid repetition size: {2,1} (at character 3)."},
        {"a)", "unexpected ): a)", 0, false, nullptr},
        {"ab\\", "trailing \\", 0, true, nullptr},
        {"\\q", "invalid escape sequence: \\q", 1, false, nullptr},
    };
    for (const auto& c : cases) {
        PatternError error;
        EXPECT_FALSE(Matcher::Compile(c.pattern, kRegex, &error).has_value()) << c.pattern.toStdString();
        EXPECT_EQ(error.description.toStdString(), c.description) << c.pattern.toStdString();
        EXPECT_EQ(error.atEnd, c.atEnd) << c.pattern.toStdString();
        if (!c.atEnd && c.position > 0) {
            EXPECT_EQ(error.position, c.position) << c.pattern.toStdString();
        }
        if (c.sentence) {
            // The sentence ends "(at the end)" or "(at character N)", depending on atEnd.
            EXPECT_EQ(PatternRefusal(c.pattern, error).toStdString(), c.sentence);
        }
    }
    // The same texts are fine as plain text and as words.
    EXPECT_TRUE(Matcher::Compile(QStringLiteral("(ab"), kPlain).has_value());
    EXPECT_TRUE(Matcher::Compile(QStringLiteral("a**"), kWords).has_value());
}

// A line of 2^20 'a' followed by '!'. None of the patterns can match it, and each must give a
// plain false.
TEST(Matcher, PathologicalPatternsTakeLinearTime) {
    // A backtracking engine would not finish these in a lifetime; here each
    // is one pass. (Speed is measured in bench/; this only shows an end.)
    QString line(1 << 20, u'a');
    line += u'!';
    for (const char* pattern : {"(a+)+$", "(x|x)*y", "(a|aa)*b", "(a*)*c"}) {
        LineForms forms(line);
        EXPECT_FALSE(Compiled(QString::fromLatin1(pattern), kRegex).InLine(forms)) << pattern;
    }
}

// The offset table follows UTF-8 lengths. "é" takes two bytes, so unit 2 maps to byte 3. The pair
// takes two units and four bytes, so unit 4 maps to byte 7. The replacement character takes three
// bytes, so unit 6 maps to byte 11.
TEST(Matcher, LineFormsMapOffsetsBothWays) {
    const QString text = QStringLiteral("aé😀b\xD800z");  // a lone surrogate becomes U+FFFD
    LineForms forms(text);
    EXPECT_EQ(forms.Utf8(), std::string_view("a\xC3\xA9\xF0\x9F\x98\x80" "b\xEF\xBF\xBDz"));
    const std::pair<qsizetype, std::size_t> places[] = {{0, 0}, {1, 1}, {2, 3}, {4, 7}, {5, 8}, {6, 11}, {7, 12}};
    for (const auto& [unit, byte] : places) EXPECT_EQ(forms.ByteOffset(unit), byte) << unit;
    // UnitOffset is checked in reverse order over the same pairs, so the mapping holds both ways.
    for (auto it = std::rbegin(places); it != std::rend(places); ++it) EXPECT_EQ(forms.UnitOffset(it->second), it->first);
}

}  // namespace
}  // namespace plinthor
