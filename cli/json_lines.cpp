#include "cli/json_lines.h"

#include <QStringDecoder>
#include <QStringEncoder>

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
    explicit Reader(QByteArrayView line) : s_(line) {}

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
        if (!Take('"')) return false;
        QByteArray bytes;
        while (true) {
            if (i_ >= s_.size()) return false;
            const char c = s_[i_++];
            if (c == '"') break;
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

private:
    bool Hex4(char16_t& unit) {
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

void AppendJsonLine(QByteArray& out, QStringView source, bool withSource, QStringView text) {
    out.append('{');
    if (withSource) {
        out.append("\"source\":");
        AppendString(out, source);
        out.append(',');
    }
    out.append("\"text\":");
    AppendString(out, text);
    out.append("}\n");
}

bool ParseJsonLine(QByteArrayView line, JsonLine& result, QString& error) {
    Reader r(line);
    result = JsonLine();
    bool hasText = false;
    if (!r.Take('{')) {
        error = QStringLiteral("not a JSON object");
        return false;
    }
    if (!r.Take('}')) {
        do {
            QString key, value;
            if (!r.String(key) || !r.Take(':')) {
                error = QStringLiteral("not a JSON object of strings");
                return false;
            }
            if (!r.String(value)) {
                error = QStringLiteral("the value of \"%1\" is not a string").arg(key);
                return false;
            }
            if (key == QStringLiteral("text") && !hasText) {
                result.text = value;
                hasText = true;
            } else if (key == QStringLiteral("source") && !result.withSource) {
                result.source = value;
                result.withSource = true;
            } else {
                error = QStringLiteral("unexpected member \"%1\"").arg(key);
                return false;
            }
        } while (r.Take(','));
        if (!r.Take('}')) {
            error = QStringLiteral("not a JSON object of strings");
            return false;
        }
    }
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

qsizetype JsonLinePrefix::TakeRun(QByteArrayView bytes) {
    const char* const data = bytes.data();
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        if (state_ == State::String) {
            while (i < n && static_cast<unsigned char>(data[i]) >= 0x20 && data[i] != '"' && data[i] != '\\') ++i;
            if (i == n) break;
        }
        if (data[i] == '\n' || !Take(data[i])) break;
        ++i;
    }
    return i;
}

bool JsonLinePrefix::Take(char c) {
    const bool blank = c == ' ' || c == '\t' || c == '\r';
    switch (state_) {
    case State::Before:
        if (c == '{') state_ = State::KeyOrEnd;
        return blank || c == '{';
    case State::KeyOrEnd:
    case State::Key:
        if (blank) return true;
        if (c == '}' && state_ == State::KeyOrEnd) {
            state_ = State::After;
            return true;
        }
        inKey_ = true;
        state_ = State::String;
        return c == '"';
    case State::Colon:
        if (c == ':') state_ = State::Value;
        return blank || c == ':';
    case State::Value:
        if (blank) return true;
        inKey_ = false;
        state_ = State::String;
        return c == '"';
    case State::CommaOrEnd:
        if (c == ',') state_ = State::Key;
        if (c == '}') state_ = State::After;
        return blank || c == ',' || c == '}';
    case State::After:
        return blank;
    case State::String:
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c == '\\') state_ = State::Escape;
        if (c == '"') state_ = inKey_ ? State::Colon : State::CommaOrEnd;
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
