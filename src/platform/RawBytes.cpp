#include "platform/RawBytes.h"

#include "platform/Windows1252.h"

#include <QStringDecoder>

namespace kestrel {

namespace {

constexpr char16_t kRawBase = 0xDC00;

// A kept byte is a lone low surrogate U+DC80 to U+DCFF; after a high surrogate the same unit
// is the second half of a character beyond U+FFFF.
bool isKeptByte(QStringView text, qsizetype i)
{
    const char16_t unit = text[i].unicode();
    return unit >= 0xDC80 && unit <= 0xDCFF && (i == 0 || !text[i - 1].isHighSurrogate());
}

bool isContinuation(unsigned char c)
{
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of s, or 0 when there is none
// (a stray byte, a cut sequence, an overlong form, a surrogate or a code point past U+10FFFF).
qsizetype sequenceLength(const unsigned char* s, qsizetype available)
{
    const unsigned char c = s[0];
    if (c < 0x80)
        return 1;
    qsizetype length = 0;
    unsigned char low = 0x80, high = 0xBF; // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (available < length || s[1] < low || s[1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i)
        if (!isContinuation(s[i]))
            return 0;
    return length;
}

// Valid UTF-8 as text; a byte-order mark is a character like any other here, where
// QString::fromUtf8 would drop it at the start.
QString fromUtf8(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless |
                                                       QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

} // namespace

QString decodeRawBytes(QByteArrayView bytes)
{
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString text;
    text.reserve(n);
    qsizetype runStart = 0;
    qsizetype i = 0;
    while (i < n) {
        const qsizetype length = sequenceLength(s + i, n - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += fromUtf8(bytes.sliced(runStart, i - runStart));
        text += QChar(char16_t(kRawBase + s[i]));
        runStart = ++i;
    }
    if (runStart == 0)
        return fromUtf8(bytes);
    text += fromUtf8(bytes.sliced(runStart));
    return text;
}

QByteArray encodeRawBytes(const QString& text)
{
    if (!holdsRawBytes(text))
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isKeptByte(text, i))
            continue;
        bytes += QStringView(text).sliced(runStart, i - runStart).toUtf8();
        bytes += char(text[i].unicode() - kRawBase);
        runStart = i + 1;
    }
    bytes += QStringView(text).sliced(runStart).toUtf8();
    return bytes;
}

bool holdsRawBytes(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isKeptByte(text, i))
            return true;
    return false;
}

QString toUpperKeepingBytes(const QString& text)
{
    if (!holdsRawBytes(text))
        return text.toUpper();
    QString upper;
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isKeptByte(text, i))
            continue;
        upper += QStringView(text).sliced(runStart, i - runStart).toString().toUpper();
        upper += text[i];
        runStart = i + 1;
    }
    upper += QStringView(text).sliced(runStart).toString().toUpper();
    return upper;
}

QString displayRawBytes(const QString& text)
{
    if (!holdsRawBytes(text))
        return text;
    QString shown = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isKeptByte(text, i))
            continue;
        const char16_t byte = text[i].unicode() - kRawBase;
        shown[i] = cp1252::decode(char(byte));
    }
    return shown;
}

} // namespace kestrel
