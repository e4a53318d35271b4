#pragma once

#include "foundation/Shared.h"

#include <QString>
#include <QStringList>
#include <array>

namespace kestrel {

// The texts the list window shows for an entry. A list entry is the name, a tab, "|" and the
// entry's record number; the list is sorted, so that suffix is the only link from a list
// position to its record.

// The first name as the list and the name label show it: its characters up to and including
// the first blank and one more ("Mary Ann" gives "Mary A"); without a blank, its first
// character only.
QString shortFirstName(const AddressRecord& record);

// The entry of the whole book: the short first name, " ", the last name with its padding,
// a tab, "|" and k.
QString fullListEntry(const AddressRecord& record, int k);
// The entry of a letter's list: first and last name without trailing blanks, joined by " ",
// two tabs, "|" and k.
QString filteredListEntry(const AddressRecord& record, int k);

// The record number of a list entry: the number after its last "|", so that a name holding
// "|" still leads to its own record. 0 when the entry carries none.
int entryRecordNumber(const QString& entry);

// Whether the entry is listed under a letter button ("A".."Z"): the first character of the
// last name, in upper case, is the letter. A last name that starts with a blank or a digit is
// under no letter.
bool listedUnderLetter(const AddressRecord& record, const QString& letter);

// What the detail panel shows for an entry.
struct AddressView
{
    QString name;                  // the short first name followed directly by the last name
    std::array<QString, 3> lines;  // street as stored; city, ", ", state; zip as stored
    std::array<QString, 4> phones; // home, work, car and fax without trailing blanks
};
AddressView addressView(const AddressRecord& record);

// The ten fields as stored, padding included, in the order of the edit window's boxes:
// first name, last name, street, city, state, zip, home, work, car and fax phone.
QStringList storedFields(const AddressRecord& record);

} // namespace kestrel
