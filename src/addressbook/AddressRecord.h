#pragma once

#include "foundation/Shared.h"
#include "platform/Windows1252.h"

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

} // namespace kestrel
