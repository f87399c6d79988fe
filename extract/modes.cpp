/*
 * Carries out the rules that modes.h declares: lowering lines, reading line-number lists, cutting
 * text between X and Y, and storing text sets. ParseNumberList tries ToInteger16 on each comma
 * piece and falls back to LeadingNumber, so LineSelected compares only doubles.
 * ForEachPieceBetween looks for Y across the whole text and for X only inside each segment before
 * a Y hit. GetTextBetween is that walk with the default options.
 */
#include "extract/modes.h"

#include <cmath>


namespace plinthor {
namespace {

bool IsNumberBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

void LowerLine(QStringView line, QString& out) {
    // Most lines are plain ASCII: lowered here without an allocation. Any
    // other character may change length when lowered, so Qt lowers it.
    const qsizetype n = line.size();
    const char16_t* in = line.utf16();
    // A single character at or above 0x80 hands the whole line to Qt, and the ASCII loop below
    // does not run.
    for (qsizetype i = 0; i < n; ++i)
        if (in[i] >= 0x80) {
            out = line.toString().toLower();
            return;
        }
    // `out` keeps its buffer from the last line. Adding 32 turns 'A' to 'Z' into 'a' to 'z': u'Q'
    // (0x51) becomes u'q' (0x71).
    out.resize(n);
    char16_t* o = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = in[i];
        o[i] = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    }
}

double LeadingNumber(QStringView text) {
    // Collect the characters of the number, skipping blanks wherever they are.
    QString number;
    qsizetype i = 0;
    // Skips blanks from i and looks at the character there without using it up. A null QChar means
    // the text ran out, and every test below fails on it.
    const auto next = [&]() -> QChar {
        while (i < text.size() && IsNumberBlank(text[i])) ++i;
        return i < text.size() ? text[i] : QChar();
    };
    QChar c = next();
    if (c == u'+' || c == u'-') {
        number += c;
        ++i;
        c = next();
    }
    // Appends the digits from `ch` on; true when there was at least one.
    const auto takeDigits = [&](QString& into, QChar& ch) {
        bool any = false;
        while (IsDigit(ch)) {
            into += ch;
            any = true;
            ++i;
            ch = next();
        }
        return any;
    };
    bool digits = takeDigits(number, c);
    if (c == u'.') {
        number += c;
        ++i;
        c = next();
        // A fraction counts with no integer digits: ".5" reads as 0.5. A lone "." has no digits
        // and gives 0.
        digits = takeDigits(number, c) || digits;
    }
    if (!digits) return 0;
    if (c == u'e' || c == u'E' || c == u'd' || c == u'D') {
        const qsizetype mark = i;
        QString exponent = QStringLiteral("e");
        ++i;
        QChar s = next();
        if (s == u'+' || s == u'-') {
            exponent += s;
            ++i;
            s = next();
        }
        // With no digits after the mark, the exponent is dropped: "2e" reads as 2.
        if (takeDigits(exponent, s)) number += exponent;
        else i = mark;
    }
    bool ok = false;
    const double v = number.toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

Integer16 ToInteger16(const QString& piece) {
    const QString t = piece.trimmed();
    bool ok = false;
    const double v = t.toDouble(&ok);
    // An empty or blank piece is a type mismatch, not 0.
    if (t.isEmpty() || !ok || !std::isfinite(v)) return {std::nullopt, QStringLiteral("Type mismatch")};
    // Under the default rounding mode nearbyint rounds half to even: 2.5 gives 2 and 3.5 gives 4.
    const double rounded = std::nearbyint(v);
    if (rounded < -32768 || rounded > 32767) return {std::nullopt, QStringLiteral("Overflow")};
    return {static_cast<int>(rounded), {}};
}

std::vector<NumberEntry> ParseNumberList(const QString& list,
                                         const std::function<void(const QString&, const QString&)>& onError) {
    std::vector<NumberEntry> entries;
    // split keeps empty pieces, so "1,,3" gives three entries. The middle one fails as a type
    // mismatch and gets the value 0, which no 1-based line number has.
    for (const QString& piece : list.split(u',')) {
        NumberEntry e;
        e.raw = piece;
        const Integer16 number = ToInteger16(piece);
        e.integer = number.value;
        if (number.value) {
            e.value = *number.value;
        } else {
            if (onError) onError(piece, number.error);
            // "2-5" fails ToInteger16 and matches by 2. The raw text stays in e.raw, and e.integer
            // stays empty.
            e.value = LeadingNumber(piece);
        }
        entries.push_back(e);
    }
    return entries;
}

bool LineSelected(const std::vector<NumberEntry>& entries, qsizetype lineNumber) {
    const auto n = static_cast<double>(lineNumber);
    for (const NumberEntry& e : entries)
        if (e.value == n) return true;
    return false;
}

QStringList GetTextBetween(const QString& text, const QString& x, const QString& y) {
    QStringList pieces;
    // X is plain text in any case; BetweenYOptions makes Y plain with case counting.
    const std::optional<Matcher> xm = Matcher::Compile(x, MatchOptions{});
    const std::optional<Matcher> ym = Matcher::Compile(y, BetweenYOptions(MatchOptions{}));
    ForEachPieceBetween(text, *xm, *ym, [&pieces](QStringView piece, qsizetype) {
        pieces << piece.toString();
        return true;
    });
    return pieces;
}

MatchOptions BetweenYOptions(const MatchOptions& options) {
    // matchCase is always true here. Whole words for X still leaves Y plain, and a regex Y stays a
    // regex.
    return MatchOptions{options.kind == MatchKind::Regex ? MatchKind::Regex : MatchKind::Plain, true};
}

bool ForEachPieceBetween(const QString& text, const Matcher& x, const Matcher& y,
                         const std::function<bool(QStringView, qsizetype)>& piece) {
    LineForms whole(text);
    LineForms segmentForms;
    qsizetype start = 0;       // where the current segment begins
    qsizetype searchFrom = 0;  // where the next Y is looked for
    while (true) {
        const std::optional<Span> cut = y.Find(whole, searchFrom);
        if (!cut) break;  // the text after the last Y is never used
        // An empty Y hit at the segment start would cut an empty segment on the same spot again
        // and again. Instead, only the Y search moves on one character (two for a surrogate pair)
        // while start stays where it is.
        if (cut->length == 0 && cut->start == start) {
            if (start >= text.size()) break;
            searchFrom = start + (text[start].isHighSurrogate() && start + 1 < text.size() ? 2 : 1);
            continue;
        }
        // With X "[" and Y "]", text "a[b]c[d]" gives the segment "a[b" and the piece "[b" at
        // offset 1. Then start moves to 4, giving the segment "c[d" and the piece "[d" at offset
        // 5.
        const QStringView segment = QStringView(text).mid(start, cut->start - start);
        // X as written in the file starts the piece.
        segmentForms.Reset(segment);
        // Only the first X in a segment is used. A segment with no X gives nothing, but start
        // still moves past its Y.
        if (const std::optional<Span> at = x.Find(segmentForms))
            if (!piece(segment.mid(at->start), start + at->start)) return false;
        start = searchFrom = cut->start + cut->length;
    }
    return true;
}

QString JoinTextSet(const QStringList& items) { return items.join(kTwine); }

QStringList SplitTextSet(const QString& stored) {
    // Without this check, split would give one empty item.
    if (stored.isEmpty()) return {};
    return stored.split(kTwine);
}

QStringList TextSetItemsFromLines(const QStringList& lines) {
    QStringList items;
    for (const QString& line : lines)
        if (!line.trimmed().isEmpty()) items << line;
    return items;
}

}  // namespace plinthor
