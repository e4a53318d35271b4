/*
 * Checks how address entries become fixed records of 190 bytes and how they read back. The
 * parameterised cases store one text in a blank record and compare first the field's bytes, then
 * the rest of the record. The plain tests build whole records from ten texts in field order, slice
 * them by offset and read the fields back. The last tests probe the Windows-1252 conversion and
 * the trimming of trailing blanks. Expectations on stored data are mostly written as raw bytes, so
 * a mistake made the same way in storing and reading would still show.
 */
#include "addressbook/AddressRecord.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

QByteArray bytesOf(const AddressRecord& r)
{
    // The length is passed because a record may hold zero bytes; without it the copy would end at
    // the first one.
    return QByteArray(r.bytes.data(), AddressRecord::kSize);
}

QByteArray fieldBytes(const AddressRecord& r, AddressField f)
{
    const FieldLayout l = fieldLayout(f);
    return bytesOf(r).mid(l.offset, l.width);
}

QByteArray padded(const QByteArray& b, int width)
{
    // A value that already fills the field gets an empty tail: "12345678" in the zip field gives 8
    // - 8 = 0 blanks.
    return b + QByteArray(width - b.size(), ' ');
}

struct StoreCase
{
    const char* name;
    AddressField field;
    QString text;
    QByteArray stored; // the field's bytes, before padding
};

// googletest finds this by argument type and prints the case's name in a failure instead of a dump
// of the struct.
void PrintTo(const StoreCase& c, std::ostream* os)
{
    *os << c.name;
}

class FieldStore : public ::testing::TestWithParam<StoreCase>
{
};

TEST_P(FieldStore, CutsPadsAndEncodes)
{
    const StoreCase& c = GetParam();
    AddressRecord r;
    setFieldText(r, c.field, c.text);
    const int width = fieldLayout(c.field).width;
    EXPECT_EQ(fieldBytes(r, c.field), padded(c.stored, width));
    // Nothing outside the field is touched.
    QByteArray outside = bytesOf(r);
    // With the field cut out, 190 - width bytes remain and each must still be a blank; for the
    // state field that is 188.
    outside.remove(fieldLayout(c.field).offset, width);
    EXPECT_EQ(outside, QByteArray(AddressRecord::kSize - width, ' '));
}

// Some expected literals are split after a hex escape because the escape takes in every hex digit
// that follows: "\xE7ao" would be read as \xE7a and then o. In the last emoji case the text is
// five UTF-16 units but three characters, so a width of two keeps two question marks and drops the
// X.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldStore,
    ::testing::Values(
        StoreCase{"first name of 16 keeps 15", AddressField::FirstName,
                  QStringLiteral("BartholomewssonX"), "Bartholomewsson"},
        StoreCase{"three-letter state keeps two", AddressField::State, QStringLiteral("NYC"), "NY"},
        StoreCase{"last name of 25 keeps 20", AddressField::LastName,
                  QStringLiteral("Abcdefghijklmnopqrstuvwxy"), "Abcdefghijklmnopqrst"},
        StoreCase{"exactly the width", AddressField::Zip, QStringLiteral("12345678"), "12345678"},
        StoreCase{"empty", AddressField::Street, QString(), ""},
        StoreCase{"umlaut is one byte", AddressField::LastName, QString::fromUtf8("Müller"),
                  "M\xFCller"},
        StoreCase{"cedilla is one byte", AddressField::City, QString::fromUtf8("Curaçao"),
                  "Cura\xE7"
                  "ao"},
        StoreCase{"euro and ligature", AddressField::Street, QString::fromUtf8("5 € Œuvre"),
                  "5 \x80 \x8Cuvre"},
        StoreCase{"accented letter of the code page", AddressField::City,
                  QString::fromUtf8("Kraków"), "Krak\xF3w"},
        StoreCase{"a letter without a byte becomes a question mark", AddressField::City,
                  QString::fromUtf8("Łódź"),
                  "?\xF3"
                  "d?"},
        StoreCase{"a character beyond 16 bits counts once", AddressField::State,
                  QString::fromUtf8("😀A"), "?A"},
        StoreCase{"the width counts characters, not UTF-16 units", AddressField::State,
                  QString::fromUtf8("😀😀X"), "??"},
        StoreCase{"leading blanks kept", AddressField::HomePhone, QStringLiteral("  555-1234"),
                  "  555-1234"}));

TEST(AddressRecord, EmptyEntryIsAllSpaces)
{
    const AddressRecord r = makeAddressRecord(QStringList(10, QString()));
    EXPECT_EQ(bytesOf(r), QByteArray(190, ' '));
    EXPECT_EQ(bytesOf(AddressRecord()), QByteArray(190, ' '));
}

TEST(AddressRecord, FieldsLieAtTheirOffsets)
{
    // The texts all differ, so two swapped fields cannot pass. "ST" fills its field and is the one
    // compared without padding.
    const QStringList fields = {"First", "Last", "Street", "City", "ST",
                                "Zip",   "Home", "Work",   "Car",  "Fax"};
    const AddressRecord r = makeAddressRecord(fields);
    const QByteArray b = bytesOf(r);
    EXPECT_EQ(b.mid(0, 15), padded("First", 15));
    EXPECT_EQ(b.mid(15, 20), padded("Last", 20));
    EXPECT_EQ(b.mid(35, 35), padded("Street", 35));
    EXPECT_EQ(b.mid(70, 30), padded("City", 30));
    EXPECT_EQ(b.mid(100, 2), "ST");
    EXPECT_EQ(b.mid(102, 8), padded("Zip", 8));
    EXPECT_EQ(b.mid(110, 20), padded("Home", 20));
    EXPECT_EQ(b.mid(130, 20), padded("Work", 20));
    EXPECT_EQ(b.mid(150, 20), padded("Car", 20));
    EXPECT_EQ(b.mid(170, 20), padded("Fax", 20));
    // fieldText returns the full width with its blanks; trimming is a separate step, done by
    // trimTrailingSpaces.
    for (int i = 0; i < kAddressFieldCount; ++i)
        EXPECT_EQ(fieldText(r, AddressField(i)),
                  fields[i].leftJustified(fieldLayout(AddressField(i)).width, ' '));
}

TEST(AddressRecord, EveryByteReadsBackByteForByte)
{
    // A record holding each of the 256 byte values somewhere: read as texts and stored again,
    // it is the same record.
    AddressRecord r;
    for (int i = 0; i < AddressRecord::kSize; ++i)
        r.bytes[std::size_t(i)] = char((i * 37 + 11) % 256);
    AddressRecord s;
    for (int i = 0; i < AddressRecord::kSize; ++i)
        s.bytes[std::size_t(i)] = char((i + 190) % 256);
    for (const AddressRecord& record : {r, s}) {
        QStringList texts;
        for (int i = 0; i < kAddressFieldCount; ++i)
            texts << fieldText(record, AddressField(i));
        // The round trip relies on fieldText keeping trailing blanks and on each byte reading as
        // exactly one character, so that the widths cut nothing.
        EXPECT_EQ(bytesOf(makeAddressRecord(texts)), bytesOf(record));
    }
}

TEST(AddressRecord, CodePageHasOneCharacterPerByte)
{
    for (int b = 0; b < 256; ++b) {
        const QChar c = cp1252::decode(char(b));
        EXPECT_EQ(cp1252::encode(c.unicode()), char(b)) << b;
    }
    // 0x80 and 0x9F are places where Windows-1252 departs from Latin-1; at 0xFC the two agree.
    EXPECT_EQ(cp1252::decode('\x80'), QChar(0x20AC));
    EXPECT_EQ(cp1252::decode('\xFC'), QChar(0xFC));
    EXPECT_EQ(cp1252::decode('\x9F'), QChar(0x178));
    EXPECT_FALSE(cp1252::encode(0x141)); // Ł
    // This value needs more than 16 bits; cut down to 16 it would be looked up as 0xF600.
    EXPECT_FALSE(cp1252::encode(0x1F600));
}

TEST(AddressRecord, QtAndIconvAgreeOnTheCodePage)
{
    const auto qt = cp1252::qtTable();
    const auto iconv = cp1252::iconvTable();
    // A missing iconv table is a failure, while a missing Qt table only skips the comparison,
    // since iconv's is then the one in use. Both checks must come before the tables are
    // dereferenced.
    ASSERT_TRUE(iconv) << "the C library has no Windows-1252 converter here";
    if (!qt)
        GTEST_SKIP() << "Qt has no Windows-1252 converter here; iconv's table is used";
    EXPECT_EQ(*qt, *iconv);
}

TEST(AddressRecord, ForeignCharacters)
{
    EXPECT_TRUE(cp1252::canHold(QString::fromUtf8("Müller, Curaçao € „quoted“")));
    EXPECT_FALSE(cp1252::canHold(QString::fromUtf8("Łódź")));
    EXPECT_EQ(cp1252::firstForeignCharacter(QString::fromUtf8("abŁc😀")), char32_t(0x141));
    // The whole code point is expected, not 0xD83D, the first half of its surrogate pair.
    EXPECT_EQ(cp1252::firstForeignCharacter(QString::fromUtf8("ab😀")), char32_t(0x1F600));
    EXPECT_EQ(cp1252::firstForeignCharacter(QStringLiteral("plain")), std::nullopt);
}

TEST(AddressRecord, TrailingSpacesOnly)
{
    EXPECT_EQ(trimTrailingSpaces(QStringLiteral("  a b  ")), QStringLiteral("  a b"));
    EXPECT_EQ(trimTrailingSpaces(QStringLiteral("     ")), QString());
    // Only the space counts as padding; a tab is part of the text and stays.
    EXPECT_EQ(trimTrailingSpaces(QStringLiteral("tab\t")), QStringLiteral("tab\t"));
}

} // namespace
