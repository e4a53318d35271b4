/*
 * Builds the bytes of an address book file in memory, ready to be written as they are. A seeded
 * generator picks from fixed word lists, makeAddressRecord turns each set of picks into a record,
 * and the records' bytes are joined at the end. The same count and seed repeat the same draws,
 * because the C++ standard fixes the output of std::mt19937 and no library distribution, whose
 * results may differ, is used. Adding, removing or reordering a draw changes the entries after it.
 */
#pragma once

#include "addressbook/AddressRecord.h"

#include <QByteArray>
#include <QStringList>
#include <random>

namespace kestrel::bench {

// A book of realistic entries for the benchmarks: names, streets, cities and phone numbers
// drawn from lists (some with letters of the code page's upper half), every 500th entry a
// copy of an earlier one, last names under every letter and a few under none.
inline QByteArray generateBook(int count, unsigned seed)
{
    // Built on the first call and shared by later ones. QString reads the literals as UTF-8, so
    // the file has to stay in that encoding.
    static const QStringList firstNames = {
        "James",       "Mary",  "Robert",    "Patricia",  "John",        "Jennifer",
        "Michael",     "Linda", "David",     "Elizabeth", "William",     "Barbara",
        "Richard",     "Susan", "Joseph",    "Jessica",   "Thomas",      "Sarah",
        "Charles",     "Karen", "Mary Ann",  "José",      "Zoë",         "Renée",
        "François",    "Björn", "Ana Luisa", "Li",        "Christopher", "Alexandrina",
        "Bartholomew", "Jo",    "Wolfgang",  "Ingrid",    "Søren"};
    static const QStringList lastNames = {
        "Smith",      "Johnson",       "Williams",  "Brown",      "Jones",        "Garcia",
        "Miller",     "Davis",         "Rodriguez", "Martinez",   "Hernandez",    "Lopez",
        "Gonzalez",   "Wilson",        "Anderson",  "Thomas",     "Taylor",       "Moore",
        "Jackson",    "Martin",        "Lee",       "Perez",      "Thompson",     "White",
        "Harris",     "Sanchez",       "Clark",     "Ramirez",    "Lewis",        "Robinson",
        "Walker",     "Young",         "Allen",     "King",       "Wright",       "Scott",
        "Torres",     "Nguyen",        "Hill",      "Flores",     "Green",        "Adams",
        "Müller",     "Østergaard",    "Quinn",     "Underwood",  "Vasquez",      "Xu",
        "Yamamoto",   "Zimmermann",    "O'Brien",   "de la Cruz", "van Dyke",     "Ivanov",
        "Kowalski",   "Eriksen",       "Ferreira",  "Nakamura",   "Papadopoulos", "Ødegård",
        "3M Service", " Leading Blank"};
    static const QStringList streets = {
        "Main St",   "Oak Ave",        "Pine Rd",     "Maple Dr",    "Cedar Ln",        "Elm St",
        "Park Blvd", "Rue de la Paix", "Hauptstraße", "High Street", "Lakeview Terrace"};
    static const QStringList cities = {"Springfield", "Riverside", "Franklin", "Greenville",
                                       "Bristol",     "Clinton",   "Fairview", "Salem",
                                       "Curaçao",     "Zürich",    "Montréal", "Madison"};
    static const QStringList states = {"IL", "CA", "TX", "NY", "OH", "MA", "WA", "OR"};

    std::mt19937 random(seed);
    // The list must not be empty: its size is the divisor.
    auto pick = [&](const QStringList& list) { return list.at(int(random() % list.size())); };
    // Draws that leave 0, 355 and 42 give "(200) 555-0042": the first two parts run from 200 to
    // 999, the last is padded to four digits.
    auto phone = [&] {
        return QStringLiteral("(%1) %2-%3")
            .arg(200 + random() % 800)
            .arg(200 + random() % 800)
            .arg(random() % 10000, 4, 10, QLatin1Char('0'));
    };
    std::vector<AddressRecord> records;
    records.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        // The first copy comes at i = 499, with 499 records to choose from, so the modulus is
        // never zero. A book of 32767 gets 65 copies, one of fewer than 500 none.
        if (i % 500 == 499) {
            records.push_back(records[random() % records.size()]);
            continue;
        }
        // About a third of the entries lack this number. phone() draws only when its branch is
        // taken, so entries use up different numbers of draws.
        const bool noWork = random() % 3 == 0;
        records.push_back(makeAddressRecord(
            {pick(firstNames), pick(lastNames),
             QStringLiteral("%1 %2").arg(1 + random() % 9999).arg(pick(streets)), pick(cities),
             pick(states), QStringLiteral("%1").arg(10000 + random() % 89999), phone(),
             noWork ? QString() : phone(), random() % 4 == 0 ? phone() : QString(),
             random() % 5 == 0 ? phone() : QString()}));
    }
    QByteArray book;
    book.reserve(count * AddressRecord::kSize);
    // No header or separator goes between records: record i, counted from 0, starts at byte i *
    // kSize.
    for (const AddressRecord& r : records)
        book.append(r.bytes.data(), AddressRecord::kSize);
    return book;
}

} // namespace kestrel::bench
