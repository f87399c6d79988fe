/*
 * Implements the byte shift of the sample record: Walk pairs each byte with the key byte at the
 * same position modulo the key length, and the text forms carry the shifted bytes as Latin-1
 * characters so the settings store can keep them as text.
 */
#include "filelist/scramble.h"

#include "platform/error.h"

namespace plinthor {
namespace {

template <class Shift>
QByteArray Walk(const QByteArray& bytes, const QByteArray& key, Shift shift) {
    if (key.isEmpty()) throw Error(QStringLiteral("Invalid procedure call or argument"));
    QByteArray out(bytes.size(), Qt::Uninitialized);
    qsizetype k = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const int c = static_cast<unsigned char>(bytes[i]);
        const int v = shift(c, static_cast<unsigned char>(key[k]));
        out[i] = static_cast<char>(v);
        // k wraps to 0 at the key's end, so the key repeats over the input.
        if (++k == key.size()) k = 0;
    }
    return out;
}

}  // namespace

QByteArray ScrambleBytes(const QByteArray& bytes, const QByteArray& key) {
    return Walk(bytes, key, [](int c, int k) {
        const int v = c + k;
        // Example: c = 200, k = 100 gives 300, stored as 45; unscrambling gives 45 - 100 = -55,
        // plus 255, which is 200 again.
        return v >= 256 ? v - 255 : v;
    });
}

QByteArray UnscrambleBytes(const QByteArray& bytes, const QByteArray& key) {
    return Walk(bytes, key, [](int c, int k) {
        const int v = c - k;
        return v <= 0 ? v + 255 : v;
    });
}

QString ScrambleText(const QString& text, const QString& key) {
    return QString::fromLatin1(ScrambleBytes(text.toUtf8(), key.toUtf8()));
}

QString UnscrambleText(const QString& scrambled, const QString& key) {
    QByteArray bytes(scrambled.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < scrambled.size(); ++i) {
        const char16_t u = scrambled[i].unicode();
        bytes[i] = static_cast<char>(u <= 0xFF ? u : u'?');
    }
    return QString::fromUtf8(UnscrambleBytes(bytes, key.toUtf8()));
}

}  // namespace plinthor
