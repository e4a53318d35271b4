#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kestrel {

// Settings values and file names are bytes on Linux and need not be UTF-8. They are held as
// text all the same: the bytes that form valid UTF-8 become their characters, and every other
// byte b becomes the lone surrogate U+DC00 + b (U+DC80 to U+DCFF), which no valid UTF-8 text
// can hold. Turning such a text back into bytes gives the very bytes it was made from.

// The text of the bytes, UTF-8 where they are valid UTF-8.
QString decodeRawBytes(QByteArrayView bytes);

// The bytes of a text: its kept bytes as they were, every other character in UTF-8. A lone
// surrogate that holds no byte becomes "?", as QString::toUtf8 writes it.
QByteArray encodeRawBytes(const QString& text);

// Whether the text holds bytes that are not UTF-8.
bool holdsRawBytes(const QString& text);

// The text in capitals, its kept bytes unchanged (QString::toUpper drops them).
QString toUpperKeepingBytes(const QString& text);

// The text as it is shown to the user: every kept byte as its Windows-1252 character.
QString displayRawBytes(const QString& text);

} // namespace kestrel
