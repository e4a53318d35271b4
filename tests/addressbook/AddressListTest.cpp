/*
 * These tests check the plain functions that turn a stored address record into the texts of the
 * list and its detail panel, without opening a window. Each list entry ends in a tab, a bar and
 * the number of its record, and entryRecordNumber reads that number back to lead from a sorted or
 * filtered entry to its place in the file. The record is made of fixed-width fields padded with
 * blanks, and much of what is expected follows from where that padding is kept or cut.
 */
#include "addressbook/AddressList.h"

#include "addressbook/AddressRecord.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Only the two name fields are set; the other eight stay as a default record has them.
AddressRecord named(const QString& first, const QString& last)
{
    AddressRecord r;
    setFieldText(r, AddressField::FirstName, first);
    setFieldText(r, AddressField::LastName, last);
    return r;
}

// Gives a text the padding it has as a stored field. leftJustified does not cut, so a longer text
// would come back whole.
QString pad(const QString& s, int width)
{
    return s.leftJustified(width, QLatin1Char(' '));
}

TEST(AddressList, EntryTexts)
{
    struct Case
    {
        const char* name;
        QString first;
        QString last;
        QString shortFirst;
        QString full;
        QString filtered;
    };
    // The full entry keeps the last name at its 20 stored characters, while the filtered entry
    // drops the padding and has a second tab instead.
    const QString smith = pad(QStringLiteral("Smith"), 20);
    const Case cases[] = {
        // A padded first name has a blank after it: the name, that blank and one more.
        {"short first name", "John", "Smith", "John  ", "John   " + smith + "\t|7",
         "John Smith\t\t|7"},
        {"15 characters without a blank", "Maximilianusabc", "Smith", "M", "M " + smith + "\t|7",
         "Maximilianusabc Smith\t\t|7"},
        {"two words", "Mary Annabel", "Smith", "Mary A", "Mary A " + smith + "\t|7",
         "Mary Annabel Smith\t\t|7"},
        {"empty entry", "", "", "  ", "   " + pad("", 20) + "\t|7", " \t\t|7"},
        {"leading blank", " Jo", "Smith", " J", " J " + smith + "\t|7", " Jo Smith\t\t|7"},
        {"code page letters", QString::fromUtf8("Zoë"), QString::fromUtf8("Müller"),
         QString::fromUtf8("Zoë  "),
         QString::fromUtf8("Zoë   ") + pad(QString::fromUtf8("Müller"), 20) + "\t|7",
         QString::fromUtf8("Zoë Müller\t\t|7")},
    };
    for (const Case& c : cases) {
        const AddressRecord r = named(c.first, c.last);
        // The short form runs to the first blank and takes one character more: "Mary Annabel"
        // gives "Mary A". With no blank in all 15 characters only the first letter is left, and an
        // empty field gives two blanks.
        EXPECT_EQ(shortFirstName(r), c.shortFirst) << c.name;
        EXPECT_EQ(fullListEntry(r, 7), c.full) << c.name;
        EXPECT_EQ(filteredListEntry(r, 7), c.filtered) << c.name;
        // Both forms must lead back to the same record number, whatever the name looks like.
        EXPECT_EQ(entryRecordNumber(fullListEntry(r, 7)), 7) << c.name;
        EXPECT_EQ(entryRecordNumber(filteredListEntry(r, 7)), 7) << c.name;
    }
}

TEST(AddressList, RecordNumberAfterTheLastBar)
{
    // The whole tail after the last bar has to be a number: "12x" gives 0, as does an empty tail.
    // Records count from 1, so 0 can stand for no record.
    const std::pair<QString, int> cases[] = {
        {"John Smith\t|12", 12},
        {"J|5 Smith\t|12", 12}, // a name holding "|" still leads to its own record
        {"Pipe| \t\t|32767", 32767},
        {"no number\t|", 0},
        {"no bar at all", 0},
        {"bad\t|12x", 0},
        {"", 0},
    };
    for (const auto& [entry, k] : cases)
        EXPECT_EQ(entryRecordNumber(entry), k) << entry.toStdString();

    // Bars in both names put false numbers, 1 and 2, before the real one.
    const AddressRecord r = named(QStringLiteral("A|1"), QStringLiteral("B|2"));
    EXPECT_EQ(entryRecordNumber(fullListEntry(r, 40)), 40);
    EXPECT_EQ(entryRecordNumber(filteredListEntry(r, 40)), 40);
}

TEST(AddressList, LetterOfTheLastName)
{
    struct Case
    {
        QString last;
        const char* letter;
        bool listed;
    };
    // Only the very first character counts, and only plain a to z is matched without regard to
    // case: Ä is not taken as A. Such entries show in the unfiltered list alone.
    const Case cases[] = {
        {"Smith", "S", true},
        {"smith", "S", true}, // typed in lower case, found under its capital
        {"Smith", "M", false},
        {" Smith", "S", false}, // a leading blank is under no letter
        {"9 Lives", "N", false},
        {QString::fromUtf8("Müller"), "M", true},
        {QString::fromUtf8("Ängström"), "A", false},
        {"", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(
            listedUnderLetter(named(QStringLiteral("X"), c.last), QString::fromLatin1(c.letter)),
            c.listed)
            << c.last.toStdString() << " under " << c.letter;
}

TEST(AddressList, DetailPanel)
{
    const AddressRecord r = makeAddressRecord({"John", "Smith", "12 Oak Lane", "Springfield", "IL",
                                               "62701", "555-0101 ", "", "  555", "555-0199"});
    const AddressView v = addressView(r);
    // Unlike a list entry, the panel puts no extra blank between the short first name and the last
    // name.
    EXPECT_EQ(v.name, "John  " + pad("Smith", 20));
    EXPECT_EQ(v.lines[0], pad("12 Oak Lane", 35));
    // City and state lose their padding to be joined by a comma, while street and zip keep theirs.
    EXPECT_EQ(v.lines[1], "Springfield, IL");
    EXPECT_EQ(v.lines[2], pad("62701", 8));
    // Only blanks at the end of a phone number are dropped. Those in front remain, as "  555"
    // shows.
    EXPECT_EQ(v.phones[0], "555-0101");
    EXPECT_EQ(v.phones[1], "");
    EXPECT_EQ(v.phones[2], "  555");
    EXPECT_EQ(v.phones[3], "555-0199");
}

TEST(AddressList, StoredFieldsKeepTheirPadding)
{
    // A different letter in each field makes a swapped pair show up. The widths below add up to
    // 190, the length of one record in the book file.
    const QStringList in = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    const QStringList out = storedFields(makeAddressRecord(in));
    ASSERT_EQ(out.size(), 10);
    const int widths[] = {15, 20, 35, 30, 2, 8, 20, 20, 20, 20};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(out[i], pad(in[i], widths[i]));
}

} // namespace
