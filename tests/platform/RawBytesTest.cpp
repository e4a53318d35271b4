/*
 * Checks a reversible mapping between arbitrary bytes and QString. Valid UTF-8 decodes to its
 * characters, and any other byte is kept as a lone low surrogate, 0xDC00 plus the byte, so 0xE9
 * becomes 0xDCE9 and encoding can restore it. The tests cover fixed cases, random bytes, text that
 * did not come from decoding, display as Windows-1252 and upper-casing.
 */
#include "platform/RawBytes.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Builds a string from single UTF-16 units, since lone surrogates cannot be had from valid UTF-8.
QString units(std::initializer_list<char16_t> list)
{
    QString s;
    for (char16_t u : list)
        s += QChar(u);
    return s;
}

TEST(RawBytes, ValidUtf8BecomesItsCharactersAndEveryOtherByteIsKept)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    // A malformed sequence is kept byte by byte: "\xE2\x82" gives two units, not one. A byte-order
    // mark is kept as U+FEFF even at the start, because dropping it would lose bytes on the way
    // back.
    const Case cases[] = {
        {"ascii", "C:\\X.EXE|1|X|", "C:\\X.EXE|1|X|"},
        {"utf-8",
         "Gr\xC3\xBC\xC3\x9F"
         "e \xE2\x82\xAC \xF0\x9F\x98\x80",
         QString::fromUtf8("Grüße € \xF0\x9F\x98\x80")},
        {"windows-1252", "caf\xE9 \x80", units({'c', 'a', 'f', 0xDCE9, ' ', 0xDC80})},
        {"cut sequence", "a\xE2\x82", units({'a', 0xDCE2, 0xDC82})},
        {"stray continuation", "\x80\xBF", units({0xDC80, 0xDCBF})},
        {"overlong", "\xC0\x80\xE0\x80\x80", units({0xDCC0, 0xDC80, 0xDCE0, 0xDC80, 0xDC80})},
        {"encoded surrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"never a lead byte", "\xF5\xFF", units({0xDCF5, 0xDCFF})},
        {"valid after invalid", "\xFF\xC3\xA9", units({0xDCFF, 0xE9})},
        // U+10080 is the pair D800 DC80: its second half is no kept byte.
        {"character beyond U+FFFF", "\xF0\x90\x82\x80\xFF", units({0xD800, 0xDC80, 0xDCFF})},
        {"nul", QByteArray("a\0b", 3), units({'a', 0, 'b'})},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a\xFF\xEF\xBB\xBF",
         units({0xFEFF, 'a', 0xDCFF, 0xFEFF})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decodeRawBytes(c.bytes), c.text) << c.name;
        EXPECT_EQ(encodeRawBytes(c.text), c.bytes) << c.name;
    }
}

TEST(RawBytes, AnyBytesComeBackAsTheyWere)
{
    // A fixed seed makes a failure repeatable.
    QRandomGenerator random(8);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 39, so empty input is covered too.
        QByteArray bytes(int(random.bounded(40)), Qt::Uninitialized);
        for (char& b : bytes)
            // Mostly bytes near the UTF-8 lead and continuation ranges, where mistakes hide.
            b = char(random.bounded(4) == 0 ? random.bounded(128) : 0x80 + random.bounded(128));
        const QString text = decodeRawBytes(bytes);
        ASSERT_EQ(encodeRawBytes(text), bytes) << bytes.toHex().constData();
        ASSERT_EQ(decodeRawBytes(encodeRawBytes(text)), text);
        // Qt replaces invalid bytes when decoding, so a round trip through it that changes the
        // bytes shows that some had to be kept.
        ASSERT_EQ(holdsRawBytes(text), QString::fromUtf8(bytes).toUtf8() != bytes);
    }
}

TEST(RawBytes, TextFromElsewhereIsWrittenAsUtf8)
{
    EXPECT_EQ(encodeRawBytes(QString::fromUtf8("Grüße")), QByteArray("Gr\xC3\xBC\xC3\x9F"
                                                                     "e"));
    // A lone surrogate that holds no byte cannot be written as itself.
    EXPECT_EQ(encodeRawBytes(units({'a', 0xD800, 'b'})), QByteArray("a?b"));
    // 0xDC41 would stand for 0x41, an ASCII byte, which is not kept this way, so it becomes "?";
    // 0xDCE9 gives back its byte.
    EXPECT_EQ(encodeRawBytes(units({0xDC41, 0xDCE9})), QByteArray("?\xE9"));
    EXPECT_FALSE(holdsRawBytes(QString::fromUtf8("Grüße \xF0\x90\x82\x80")));
}

TEST(RawBytes, KeptBytesAreShownAsWindows1252)
{
    EXPECT_EQ(displayRawBytes(decodeRawBytes("Caf\xE9 \x80 \x9F \x85")),
              QString::fromUtf8("Café € Ÿ …"));
    // Windows-1252 assigns no character to these two bytes, so they appear as the code points of
    // the same value.
    EXPECT_EQ(displayRawBytes(decodeRawBytes("\x81\x8D")), units({0x81, 0x8D}));
    // Valid UTF-8 beside them is shown as itself.
    EXPECT_EQ(displayRawBytes(decodeRawBytes("\xC3\xA9\xE9")), QString::fromUtf8("éé"));
    EXPECT_EQ(displayRawBytes(QString::fromUtf8("plain \xF0\x90\x82\x80")),
              QString::fromUtf8("plain \xF0\x90\x82\x80"));
}

TEST(RawBytes, KeptBytesSurviveCaseChanges)
{
    // Program titles are upper-cased; the bytes they keep must not change with them.
    const QString title = decodeRawBytes("caf\xE9 \xC3\xBC\xFF\xC3\x9F");
    // The valid ü becomes Ü and ß grows to SS, while the kept 0xE9 stays as it is, although it
    // would be shown as é.
    EXPECT_EQ(encodeRawBytes(toUpperKeepingBytes(title)), QByteArray("CAF\xE9 \xC3\x9C\xFFSS"));
    EXPECT_EQ(toUpperKeepingBytes(QString::fromUtf8("grüße")), QString::fromUtf8("GRÜSSE"));
}

} // namespace
