#pragma once

#include <QChar>
#include <QString>
#include <array>
#include <optional>

namespace kestrel {

// Windows-1252, the code page of the book files and of names shown from bytes that are not
// UTF-8. The table comes from the system's own
// converter; every one of the 256 bytes reads as a character of its own, so any stored
// record reads back and writes out byte for byte.
namespace cp1252 {

// The character of each byte.
const std::array<char16_t, 256>& decodingTable();
QChar decode(char byte);
QString decode(const char* bytes, int length);
// The byte of a character; nothing for a character the code page cannot hold.
std::optional<char> encode(char32_t character);
// Whether every character of the text has a byte in the code page.
bool canHold(const QString& text);
// The first character of the text the code page cannot hold, or nothing.
std::optional<char32_t> firstForeignCharacter(const QString& text);

// The decoding table as the system's iconv builds it, and as Qt's converter does; nothing
// when that converter does not know Windows-1252. The code page above uses iconv's table and
// Qt's when iconv has none. Both must agree.
std::optional<std::array<char16_t, 256>> iconvTable();
std::optional<std::array<char16_t, 256>> qtTable();

} // namespace cp1252

} // namespace kestrel
