/*
 * Turns address records into the texts of the list and the detail panel, and leads from a list
 * entry back to its record. Both entry builders end with "|" and the record number, and
 * entryRecordNumber reads that number back after the list has been sorted. No function here
 * changes a record or keeps state between calls.
 */
#include "addressbook/AddressList.h"

#include "addressbook/AddressRecord.h"

#include <algorithm>

namespace kestrel {

QString shortFirstName(const AddressRecord& record)
{
    // The text has the field's full width, so a lone "Mary" gives "Mary" and two blanks, the
    // second being padding.
    const QString first = fieldText(record, AddressField::FirstName);
    const qsizetype blank = first.indexOf(QLatin1Char(' '));
    // Counted from 1 the blank is at blank + 1; one character more is blank + 2.
    return first.left(blank < 0 ? 1 : blank + 2);
}

QString fullListEntry(const AddressRecord& record, int k)
{
    // Built in one piece: a full book makes 32767 of these each time the list is loaded.
    const char* first = record.bytes.data() + fieldLayout(AddressField::FirstName).offset;
    const int firstWidth = fieldLayout(AddressField::FirstName).width;
    const FieldLayout last = fieldLayout(AddressField::LastName);
    // Stays 1 when the field holds no blank, as in shortFirstName.
    int shown = 1;
    for (int i = 0; i < firstWidth; ++i) {
        if (first[i] == ' ') {
            // A blank in the last place (i = 14) would give 16; the cap keeps the copy from
            // running into the last name.
            shown = std::min(i + 2, firstWidth);
            break;
        }
    }
    char number[12];
    int digits = 0;
    // Digits come out lowest first, 120 as 0, 2, 1, hence the reversal. Testing digits == 0 makes
    // 0 yield one digit.
    for (unsigned rest = unsigned(std::max(k, 0)); digits == 0 || rest > 0; rest /= 10)
        number[digits++] = char('0' + rest % 10);
    std::reverse(number, number + digits);
    const auto& decoded = cp1252::decodingTable();
    // The text starts uninitialized, so this length must match the characters written below
    // exactly: "Mary Ann" as record 12 takes 6 + 1 + 20 + 2 + 2 = 31.
    QString entry(shown + 1 + last.width + 2 + digits, Qt::Uninitialized);
    QChar* out = entry.data();
    for (int i = 0; i < shown; ++i)
        *out++ = QChar(decoded[static_cast<unsigned char>(first[i])]);
    *out++ = QLatin1Char(' ');
    for (int i = 0; i < last.width; ++i)
        *out++ =
            QChar(decoded[static_cast<unsigned char>(record.bytes[std::size_t(last.offset + i)])]);
    *out++ = QLatin1Char('\t');
    *out++ = QLatin1Char('|');
    for (int i = 0; i < digits; ++i)
        *out++ = QLatin1Char(number[i]);
    return entry;
}

QString filteredListEntry(const AddressRecord& record, int k)
{
    return trimTrailingSpaces(fieldText(record, AddressField::FirstName)) + QLatin1Char(' ') +
           trimTrailingSpaces(fieldText(record, AddressField::LastName)) + QStringLiteral("\t\t|") +
           QString::number(k);
}

int entryRecordNumber(const QString& entry)
{
    const qsizetype bar = entry.lastIndexOf(QLatin1Char('|'));
    if (bar < 0)
        return 0;
    bool ok = false;
    // Without digits after the bar the conversion fails and the result is 0.
    const int k = entry.mid(bar + 1).toInt(&ok);
    return ok && k > 0 ? k : 0;
}

bool listedUnderLetter(const AddressRecord& record, const QString& letter)
{
    // Only the record's side is raised to upper case, so the letter must come in upper case.
    return cp1252::decode(record.bytes[std::size_t(fieldLayout(AddressField::LastName).offset)])
               .toUpper() == letter;
}

AddressView addressView(const AddressRecord& record)
{
    AddressView v;
    v.name = shortFirstName(record) + fieldText(record, AddressField::LastName);
    v.lines = {fieldText(record, AddressField::Street),
               trimTrailingSpaces(fieldText(record, AddressField::City)) + QStringLiteral(", ") +
                   fieldText(record, AddressField::State),
               fieldText(record, AddressField::Zip)};
    // An unused number becomes an empty text, which Command1_Click tests before dialling.
    v.phones = {trimTrailingSpaces(fieldText(record, AddressField::HomePhone)),
                trimTrailingSpaces(fieldText(record, AddressField::WorkPhone)),
                trimTrailingSpaces(fieldText(record, AddressField::CarPhone)),
                trimTrailingSpaces(fieldText(record, AddressField::FaxPhone))};
    return v;
}

QStringList storedFields(const AddressRecord& record)
{
    QStringList fields;
    for (int i = 0; i < kAddressFieldCount; ++i)
        fields << fieldText(record, AddressField(i));
    return fields;
}

} // namespace kestrel
