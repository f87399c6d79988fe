/*
 * Makes text printable on a terminal without any control character reaching it. EscapedForTerminal
 * works on UTF-16 text and escapes each control code unit it finds. EscapedName works on raw name
 * bytes: it decodes them as strict UTF-8 through SequenceAt and writes any byte that starts no
 * valid sequence as three octal digits. Both share AppendEscape, which uses a short named escape
 * where one exists and otherwise falls back to per-byte octal through AppendOctal.
 */
#include "cli/terminal_text.h"

namespace plinthor::cli {
namespace {

// The top digit holds bits 6 and 7, so it is at most 3. For example, 0x1F (31) gives \037, because
// 31>>6 is 0, (31>>3)&7 is 3 and 31&7 is 7.
void AppendOctal(QString& out, unsigned char byte) {
    out += u'\\';
    out += QChar(u'0' + (byte >> 6));
    out += QChar(u'0' + ((byte >> 3) & 7));
    out += QChar(u'0' + (byte & 7));
}

// Covers the C0 controls, DEL and the C1 range; every other code point is left as it is.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Appends the escape of control character `c`, whose UTF-8 bytes are `bytes`.
void AppendEscape(QString& out, char32_t c, QByteArrayView bytes) {
    const char* named = nullptr;
    switch (c) {
    case 0x07: named = "\\a"; break;
    case 0x08: named = "\\b"; break;
    case 0x09: named = "\\t"; break;
    case 0x0A: named = "\\n"; break;
    case 0x0B: named = "\\v"; break;
    case 0x0C: named = "\\f"; break;
    case 0x0D: named = "\\r"; break;
    case 0x1B: named = "\\e"; break;
    default: break;
    }
    if (named) {
        out += QLatin1String(named);
        return;
    }
    // A control with no named escape gets an octal escape for each of its UTF-8 bytes. For
    // example, U+0085 (bytes C2 85) becomes \302\205.
    for (const char b : bytes) AppendOctal(out, static_cast<unsigned char>(b));
}

// The length of the valid UTF-8 sequence at `i` (its code point in `c`), or
// 0 when the byte there does not start one.
int SequenceAt(QByteArrayView s, qsizetype i, char32_t& c) {
    const auto byte = [&](qsizetype k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) {
        c = b0;
        return 1;
    }
    int length = 0;
    char32_t min = 0;
    // Lead bytes C0 and C1 are refused because they could only start overlong two-byte forms. Lead
    // bytes from F5 up are refused because they would pass U+10FFFF.
    if (b0 >= 0xC2 && b0 <= 0xDF) length = 2, c = b0 & 0x1F, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF) length = 3, c = b0 & 0x0F, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4) length = 4, c = b0 & 0x07, min = 0x10000;
    else return 0;
    // A sequence cut short by the end of the input counts as invalid, so only its lead byte is
    // escaped and decoding resumes at the next byte.
    if (i + length > s.size()) return 0;
    for (int k = 1; k < length; ++k) {
        const unsigned char b = byte(i + k);
        if ((b & 0xC0) != 0x80) return 0;
        c = (c << 6) | (b & 0x3F);
    }
    // Rejects overlong forms, values above U+10FFFF and surrogate halves. For example, E0 80 80
    // decodes to 0, which is below the three-byte minimum of 0x800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

QString EscapedForTerminal(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && !IsControl(text[i].unicode())) ++i;
    // The input is copied only from the first control onward; text with no control is returned as
    // it is.
    if (i == text.size()) return text;  // the usual case: nothing to do
    QString out = text.left(i);
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (!IsControl(c)) {
            out += text[i];
            continue;
        }
        // Every control is below U+00A0, so it is a single UTF-16 unit and this conversion yields
        // its exact UTF-8 bytes. For example, U+009B gives C2 9B and prints as \233 preceded by
        // \302.
        const QByteArray bytes = QString(text[i]).toUtf8();
        AppendEscape(out, c, bytes);
    }
    return out;
}

QString EscapedName(QByteArrayView bytes) {
    QString out;
    for (qsizetype i = 0; i < bytes.size();) {
        char32_t c = 0;
        const int length = SequenceAt(bytes, i, c);
        if (length == 0) {
            // A byte that starts no valid sequence is escaped on its own and the scan moves one
            // byte on, so the bytes after it are judged afresh.
            AppendOctal(out, static_cast<unsigned char>(bytes[i]));
            ++i;
            continue;
        }
        if (IsControl(c)) AppendEscape(out, c, bytes.sliced(i, length));
        else out += QStringView(QChar::fromUcs4(c));
        i += length;
    }
    return out;
}

}  // namespace plinthor::cli
