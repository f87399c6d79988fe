/*
 * Writes each result as one JSON object on a line, and reads such lines back. AppendJsonLine puts
 * the members in a fixed order (after, before, group, line, source, text), escapes strings itself
 * and leaves other characters in UTF-8. ParseJsonLine reads a whole line with the Reader cursor
 * and accepts only those members, each at most once and in any order, with "text" required.
 * JsonLinePrefix checks a line byte by byte as it arrives, keeps its state between calls to
 * TakeRun, and stops at the first byte that no line of these members could have.
 */
#include "cli/json_lines.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <limits>

namespace plinthor::cli {
namespace {

void AppendString(QByteArray& out, QStringView text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.append('"');
    // Runs of characters that need no escape go through the encoder at once.
    QStringEncoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    qsizetype run = 0;
    const auto flush = [&](qsizetype end) {
        if (end > run) out.append(utf8.encode(text.mid(run, end - run)));
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\') continue;
        // Writes the plain run before this character; the next run starts just after it.
        flush(i);
        run = i + 1;
        out.append('\\');
        switch (c) {
        case u'"': out.append('"'); break;
        case u'\\': out.append('\\'); break;
        case u'\b': out.append('b'); break;
        case u'\f': out.append('f'); break;
        case u'\n': out.append('n'); break;
        case u'\r': out.append('r'); break;
        case u'\t': out.append('t'); break;
        default:
            out.append("u00");
            out.append(kHex[c >> 4]);
            out.append(kHex[c & 0xF]);
        }
    }
    flush(text.size());
    out.append('"');
}

class Reader {
public:
    // A cursor over one line's bytes; each reading method moves i_ past what it accepted.
    explicit Reader(QByteArrayView line) : s_(line) {}

    // Skips JSON's four blank characters.
    void SkipBlanks() {
        while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n')) ++i_;
    }
    bool Take(char c) {
        SkipBlanks();
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }
    bool AtEnd() {
        SkipBlanks();
        return i_ >= s_.size();
    }
    // A JSON string; false when there is none or it is broken.
    bool String(QString& out) {
        // The string's bytes are gathered first and decoded from UTF-8 at the end, so a raw
        // multi-byte character passes as it is and broken UTF-8 makes the string fail.
        if (!Take('"')) return false;
        QByteArray bytes;
        while (true) {
            if (i_ >= s_.size()) return false;
            const char c = s_[i_++];
            if (c == '"') break;
            // JSON allows no raw control character inside a string.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                bytes.append(c);
                continue;
            }
            if (i_ >= s_.size()) return false;
            const char e = s_[i_++];
            switch (e) {
            case '"': bytes.append('"'); break;
            case '\\': bytes.append('\\'); break;
            case '/': bytes.append('/'); break;
            case 'b': bytes.append('\b'); break;
            case 'f': bytes.append('\f'); break;
            case 'n': bytes.append('\n'); break;
            case 'r': bytes.append('\r'); break;
            case 't': bytes.append('\t'); break;
            case 'u': {
                char16_t unit = 0;
                // The escape is read as one UTF-16 unit and turned into UTF-8 with the rest.
                if (!Hex4(unit)) return false;
                // A surrogate pair arrives as two escapes.
                char16_t units[2] = {unit, 0};
                qsizetype n = 1;
                if (QChar::isHighSurrogate(unit) && i_ + 1 < s_.size() && s_[i_] == '\\' && s_[i_ + 1] == 'u') {
                    i_ += 2;
                    if (!Hex4(units[1])) return false;
                    n = 2;
                }
                bytes.append(QStringView(units, n).toUtf8());
                break;
            }
            default: return false;
            }
        }
        // A leading U+FEFF is a character of the result, not a byte-order mark.
        QStringDecoder decode(QStringConverter::Utf8,
                              QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        out = decode(bytes);
        return !decode.hasError();
    }

    // A whole number from 0 (no sign, fraction or exponent).
    bool Count(qsizetype& out) {
        SkipBlanks();
        const qsizetype start = i_;
        qsizetype value = 0;
        while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '9') {
            // Stops before overflow: a value above (max − 9) / 10 could not take another digit, so
            // a number past qsizetype's range fails.
            if (value > (std::numeric_limits<qsizetype>::max() - 9) / 10) return false;
            value = value * 10 + (s_[i_++] - '0');
        }
        const qsizetype digits = i_ - start;
        // JSON allows no leading zero.
        if (digits == 0 || (digits > 1 && s_[start] == '0')) return false;
        out = value;
        return true;
    }
    bool Strings(QStringList& out) {
        if (!Take('[')) return false;
        // An empty array is accepted; otherwise strings separated by commas, so a trailing comma
        // fails when String finds no quote.
        if (Take(']')) return true;
        do {
            QString item;
            if (!String(item)) return false;
            out << item;
        } while (Take(','));
        return Take(']');
    }

private:
    bool Hex4(char16_t& unit) {
        // Exactly four hex digits, in either case, must remain.
        if (i_ + 4 > s_.size()) return false;
        unit = 0;
        for (int k = 0; k < 4; ++k) {
            const char h = s_[i_++];
            const int v = h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
            if (v < 0) return false;
            unit = static_cast<char16_t>(unit * 16 + v);
        }
        return true;
    }

    QByteArrayView s_;
    qsizetype i_ = 0;
};

}  // namespace

// Members come in the same order every time with "text" last, so it alone needs no comma after it;
// with context, a missing before or after list is written as an empty array.
void AppendJsonLine(QByteArray& out, QStringView source, bool withSource, const Result& result, bool withContext) {
    out.append('{');
    if (withContext) {
        const auto strings = [&out](const char* key, const QStringList* lines) {
            out.append(key);
            out.append('[');
            for (qsizetype i = 0; lines && i < lines->size(); ++i) {
                if (i > 0) out.append(',');
                AppendString(out, (*lines)[i]);
            }
            out.append("],");
        };
        strings("\"after\":", result.after);
        strings("\"before\":", result.before);
        out.append("\"group\":");
        out.append(QByteArray::number(result.group));
        out.append(',');
    }
    out.append("\"line\":");
    out.append(QByteArray::number(result.line));
    out.append(',');
    if (withSource) {
        out.append("\"source\":");
        AppendString(out, source);
        out.append(',');
    }
    out.append("\"text\":");
    AppendString(out, result.text);
    out.append("}\n");
}

bool ParseJsonLine(QByteArrayView line, JsonLine& result, QString& error) {
    Reader r(line);
    // The result starts empty, so nothing from an earlier line stays.
    result = JsonLine();
    bool hasText = false;
    if (!r.Take('{')) {
        error = QStringLiteral("not a JSON object");
        return false;
    }
    // "{}" passes this brace but fails below for having no "text".
    if (!r.Take('}')) {
        bool hasLine = false, hasGroup = false, hasBefore = false, hasAfter = false;
        do {
            QString key;
            // Keys go through String, so escapes in a key are decoded before it is compared.
            if (!r.String(key) || !r.Take(':')) {
                error = QStringLiteral("not a JSON object of our members");
                return false;
            }
            // once marks a member as seen; a second member of the same name fails the line with
            // "unexpected member".
            const auto once = [&](bool& seen) {
                if (seen) error = QStringLiteral("unexpected member \"%1\"").arg(key);
                const bool first = !seen;
                seen = true;
                return first;
            };
            bool ok = true;
            if (key == QStringLiteral("text")) {
                if (!once(hasText)) return false;
                ok = r.String(result.text);
                if (!ok) error = QStringLiteral("the value of \"text\" is not a string");
            } else if (key == QStringLiteral("source")) {
                // The presence of "source" is what sets withSource.
                if (!once(result.withSource)) return false;
                ok = r.String(result.source);
                if (!ok) error = QStringLiteral("the value of \"source\" is not a string");
            } else if (key == QStringLiteral("line") || key == QStringLiteral("group")) {
                const bool isLine = key == QStringLiteral("line");
                if (!once(isLine ? hasLine : hasGroup)) return false;
                ok = r.Count(isLine ? result.line : result.group);
                if (!ok) error = QStringLiteral("the value of \"%1\" is not a whole number").arg(key);
            } else if (key == QStringLiteral("before") || key == QStringLiteral("after")) {
                const bool isBefore = key == QStringLiteral("before");
                if (!once(isBefore ? hasBefore : hasAfter)) return false;
                ok = r.Strings(isBefore ? result.before : result.after);
                if (!ok) error = QStringLiteral("the value of \"%1\" is not an array of strings").arg(key);
            } else {
                error = QStringLiteral("unexpected member \"%1\"").arg(key);
                return false;
            }
            if (!ok) return false;
        } while (r.Take(','));
        // Any of group, before or after marks the line as carrying context; line and source alone
        // do not.
        result.withContext = hasBefore || hasAfter || hasGroup;
        if (!r.Take('}')) {
            error = QStringLiteral("not a JSON object of our members");
            return false;
        }
    }
    // Only blanks may follow the object.
    if (!r.AtEnd()) {
        error = QStringLiteral("more than one JSON object on the line");
        return false;
    }
    if (!hasText) {
        error = QStringLiteral("no \"text\" member");
        return false;
    }
    return true;
}

// Returns how many bytes fit a line of our members. It stops at a newline, which it does not take,
// or at the first byte that cannot follow; the state carries over, so a line may come in several
// pieces.
qsizetype JsonLinePrefix::TakeRun(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (state_ == State::String && !inKey_) {  // names go byte by byte: they say what follows
            while (i < n && static_cast<unsigned char>(data[i]) >= 0x20 && data[i] != '"' && data[i] != '\\') ++i;
            // A run that ends the bytes leaves the string open for the next call.
            if (i == n) break;
        }
        if (data[i] == '\n' || !Take(data[i])) break;
        ++i;
    }
    return i;
}

void JsonLinePrefix::KeyEnded() {
    // A key with an escape, one longer than key_ holds, or an unknown one allows any value, so
    // this check rejects no member by its name; ParseJsonLine does that.
    const QByteArrayView key(key_, keyLength_);
    holds_ = Holds::Anything;
    if (!keyPlain_) return;
    if (key == "text" || key == "source") holds_ = Holds::String;
    else if (key == "line" || key == "group") holds_ = Holds::Number;
    else if (key == "before" || key == "after") holds_ = Holds::Strings;
}

bool JsonLinePrefix::Take(char c) {
    // Blanks here exclude the newline, since TakeRun stops at it before calling Take.
    const bool blank = c == ' ' || c == '\t' || c == '\r';
    const bool digit = c >= '0' && c <= '9';
    switch (state_) {
    case State::Before:
        if (c == '{') state_ = State::KeyOrEnd;
        return blank || c == '{';
    case State::KeyOrEnd:
    case State::Key:
        if (blank) return true;
        // A closing brace is taken only right after the opening one; after a comma a key must
        // follow.
        if (c == '}' && state_ == State::KeyOrEnd) {
            state_ = State::After;
            return true;
        }
        // Any other byte begins a key, and only a quote is accepted as its start.
        inKey_ = true;
        keyLength_ = 0;
        keyPlain_ = true;
        state_ = State::String;
        return c == '"';
    case State::Colon:
        if (c == ':') state_ = State::Value;
        return blank || c == ':';
    case State::Value:
        if (blank) return true;
        inKey_ = inArray_ = false;
        // The key decides which values may start: a string for text or source, digits for line or
        // group, an array for before or after. true, false, null, a sign or a nested object never
        // pass.
        if (c == '"' && (holds_ == Holds::Anything || holds_ == Holds::String)) {
            state_ = State::String;
            return true;
        }
        if (digit && (holds_ == Holds::Anything || holds_ == Holds::Number)) {
            state_ = State::Number;
            return true;
        }
        if (c == '[' && (holds_ == Holds::Anything || holds_ == Holds::Strings)) {
            state_ = State::ArrayOpen;
            return true;
        }
        return false;
    case State::Number:
        // Leading zeros and numbers of any length pass here; ParseJsonLine rejects them.
        if (digit) return true;
        if (blank) state_ = State::CommaOrEnd;
        if (c == ',') state_ = State::Key;
        if (c == '}') state_ = State::After;
        return blank || c == ',' || c == '}';
    case State::ArrayOpen:
    case State::ArrayValue:
        if (blank) return true;
        // As with objects, ']' closes only an empty array here; after a comma a string must
        // follow.
        if (c == ']' && state_ == State::ArrayOpen) {
            state_ = State::CommaOrEnd;
            return true;
        }
        inArray_ = true;
        state_ = State::String;
        return c == '"';
    case State::ArrayCommaOrEnd:
        if (c == ',') state_ = State::ArrayValue;
        if (c == ']') state_ = State::CommaOrEnd;
        return blank || c == ',' || c == ']';
    case State::CommaOrEnd:
        if (c == ',') state_ = State::Key;
        if (c == '}') state_ = State::After;
        return blank || c == ',' || c == '}';
    case State::After:
        // After the object only blanks remain.
        return blank;
    case State::String:
        // In a key the bytes are kept until key_ is full; past that, or after an escape, the key
        // no longer counts as plain.
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c == '\\') {
            state_ = State::Escape;
            if (inKey_) keyPlain_ = false;
            return true;
        }
        if (c == '"') {
            if (inKey_) KeyEnded();
            // A closed string goes on according to what it was: a key wants its colon, an array
            // item a comma or ']', and a value a comma or '}'.
            state_ = inKey_ ? State::Colon : inArray_ ? State::ArrayCommaOrEnd : State::CommaOrEnd;
            return true;
        }
        if (inKey_) {
            if (keyLength_ < static_cast<int>(sizeof key_)) key_[keyLength_++] = c;
            else keyPlain_ = false;
        }
        return true;
    case State::Escape:
        if (c == 'u') {
            state_ = State::Hex;
            hexLeft_ = 4;
            return true;
        }
        state_ = State::String;
        return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' || c == 't';
    case State::Hex:
        if (--hexLeft_ == 0) state_ = State::String;
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    }
    return false;
}

}  // namespace plinthor::cli
