#pragma once

#include "foundation/Shared.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace kestrel {

// The ten fields of an address record, in the order they lie in its 190 bytes.
enum class AddressField
{
    FirstName,
    LastName,
    Street,
    City,
    State,
    Zip,
    HomePhone,
    WorkPhone,
    CarPhone,
    FaxPhone
};
inline constexpr int kAddressFieldCount = 10;

struct FieldLayout
{
    int offset;
    int width;
};

// Byte offset and width of a field: FirstName 0/15, LastName 15/20, Street 35/35, City 70/30,
// State 100/2, Zip 102/8, and the four phones from 110 on, 20 bytes each.
FieldLayout fieldLayout(AddressField field);

// A field as stored, trailing spaces included.
QString fieldText(const AddressRecord& record, AddressField field);
// Stores a text into a field, cut to the field's width or padded on the right with spaces.
// Each character is one byte of Windows-1252; a character that has none is stored as "?".
void setFieldText(AddressRecord& record, AddressField field, const QString& text);

// The record whose fields hold these texts, in field order.
AddressRecord makeAddressRecord(const QStringList& fields);

// Trailing spaces removed, leading ones kept.
QString trimTrailingSpaces(const QString& text);

// Windows-1252, the code page of the book files. The table comes from the system's own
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

// The decoding table as the system's iconv builds it; the code page above uses the one of
// Qt's converter when it knows Windows-1252 and this one otherwise. Both must agree.
std::array<char16_t, 256> iconvTable();
std::optional<std::array<char16_t, 256>> qtTable();

} // namespace cp1252

} // namespace kestrel
