/*
 * Gives each field of a record its fixed range of bytes and converts between those bytes and text.
 * Reading and storing both take the range from one table, so they agree on where a field lies.
 */
#include "addressbook/AddressRecord.h"

#include <cstring>

namespace kestrel {

namespace {

// Rows follow the order of AddressField, and each offset is the previous offset plus width, ending
// at 170 + 20 = 190.
constexpr FieldLayout kLayout[kAddressFieldCount] = {
    {0, 15},  {15, 20},  {35, 35},  {70, 30},  {100, 2},
    {102, 8}, {110, 20}, {130, 20}, {150, 20}, {170, 20},
};

} // namespace

FieldLayout fieldLayout(AddressField field)
{
    return kLayout[static_cast<int>(field)];
}

QString fieldText(const AddressRecord& record, AddressField field)
{
    const FieldLayout f = fieldLayout(field);
    return cp1252::decode(record.bytes.data() + f.offset, f.width);
}

void setFieldText(AddressRecord& record, AddressField field, const QString& text)
{
    const FieldLayout f = fieldLayout(field);
    char* out = record.bytes.data() + f.offset;
    // Blanking the whole field first pads short texts and leaves nothing of a longer old one.
    std::memset(out, ' ', size_t(f.width));
    int i = 0;
    // Going by code points stores a surrogate pair as one "?", not two.
    for (const char32_t c : text.toUcs4()) {
        if (i == f.width)
            break;
        out[i++] = cp1252::encode(c).value_or('?');
    }
}

AddressRecord makeAddressRecord(const QStringList& fields)
{
    AddressRecord record;
    for (int i = 0; i < kAddressFieldCount && i < fields.size(); ++i)
        setFieldText(record, AddressField(i), fields.at(i));
    return record;
}

QString trimTrailingSpaces(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

} // namespace kestrel
