// The light scrambling of the sample record in the settings store: each byte
// of the text's UTF-8 form is shifted by the matching byte of a repeating
// key, within the codes 1 to 255. It hides the paths from a casual reader;
// it is not encryption.
#pragma once

#include <QByteArray>
#include <QString>

namespace plinthor {

// Byte by byte: v = c + k, less 255 when it reaches 256, so codes 1 to 255
// stay within 1 to 255. Throws Error for an empty key.
QByteArray ScrambleBytes(const QByteArray& bytes, const QByteArray& key);
// The reverse: v = c - k, plus 255 when it falls to 0 or below.
QByteArray UnscrambleBytes(const QByteArray& bytes, const QByteArray& key);

// Scrambles the UTF-8 bytes of `text`; each resulting byte becomes the
// character of that code (U+0001 to U+00FF), which the settings store keeps
// as text. A text of any script comes back exactly from UnscrambleText.
QString ScrambleText(const QString& text, const QString& key);
// The text ScrambleText made. A character above U+00FF (not made by
// ScrambleText) counts as "?", as a conversion to a single-byte code page
// would make it.
QString UnscrambleText(const QString& scrambled, const QString& key);

}  // namespace plinthor
