#include "platform/Windows1252.h"

#include <QList>
#include <QStringDecoder>
#include <iconv.h>

namespace kestrel {

namespace cp1252 {

std::optional<std::array<char16_t, 256>> qtTable()
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return std::nullopt;
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        const char byte = char(b);
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        if (decoder.hasError() || s.size() != 1)
            return std::nullopt;
        t[b] = s.at(0).unicode();
    }
    return t;
}

std::optional<std::array<char16_t, 256>> iconvTable()
{
    iconv_t cd = iconv_open("UTF-16LE", "WINDOWS-1252");
    if (cd == iconv_t(-1))
        return std::nullopt;
    std::array<char16_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // The five bytes the code page leaves free read as the control characters of the
        // same number, as Windows itself reads them.
        t[b] = char16_t(b);
        char in = char(b);
        unsigned char out[4];
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != size_t(-1) &&
            sizeof out - outLeft == 2)
            t[b] = char16_t(out[0] | (out[1] << 8));
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
    iconv_close(cd);
    return t;
}

const std::array<char16_t, 256>& decodingTable()
{
    // The C library's converter first: it is a small module, where Qt's converter for this
    // code page would bring in ICU's conversion tables (about a megabyte of pages).
    static const std::array<char16_t, 256> t = [] {
        if (auto table = iconvTable())
            return *table;
        if (auto table = qtTable())
            return *table;
        // Neither converter knows the code page: each byte reads as the character of its
        // number, so that records still read back and write out byte for byte.
        std::array<char16_t, 256> latin1{};
        for (int b = 0; b < 256; ++b)
            latin1[b] = char16_t(b);
        return latin1;
    }();
    return t;
}

QChar decode(char byte)
{
    return QChar(decodingTable()[static_cast<unsigned char>(byte)]);
}

QString decode(const char* bytes, int length)
{
    QString s(length, Qt::Uninitialized);
    QChar* out = s.data();
    const auto& t = decodingTable();
    for (int i = 0; i < length; ++i)
        out[i] = QChar(t[static_cast<unsigned char>(bytes[i])]);
    return s;
}

std::optional<char> encode(char32_t character)
{
    const auto& t = decodingTable();
    if (character < 256 && t[character] == character)
        return char(character);
    for (int b = 0; b < 256; ++b) {
        if (t[b] == character)
            return char(b);
    }
    return std::nullopt;
}

std::optional<char32_t> firstForeignCharacter(const QString& text)
{
    for (const char32_t c : text.toUcs4()) {
        if (!encode(c))
            return c;
    }
    return std::nullopt;
}

bool canHold(const QString& text)
{
    return !firstForeignCharacter(text);
}

} // namespace cp1252

} // namespace kestrel
