/*
 * Checks the two functions that prepare a call. dialPortNumber turns the port setting into a port
 * number, with 0 for none. dialCommand turns the text of a number into the bytes for the modem or
 * into a refusal that explains itself. A result is one or the other: accepted numbers have bytes
 * and no problem, refused ones a problem and no bytes. The refusal tests are split by how the
 * message names the character: in words with its code, by its code point, or by showing it.
 */
#include "addressbook/DialCommand.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(DialCommand, ThePortIsTheLastCharacterOfTheSetting)
{
    const struct
    {
        const char* comPort;
        int port;
    } cases[] = {
        {"COM1", 1},
        {"COM2", 2},
        {"COM3", 3},
        {"COM4", 4},
        // Hand-edited values count by their last character only.
        {"com3", 3},
        {"LPT2", 2},
        {"2", 2},
        {"COM 9", 9},
        {"COM14", 4},
        // No port: an empty setting, no digit, or a digit that names no port.
        {"", 0},
        {"COM", 0},
        {"COMX", 0},
        {"COM0", 0},
        {"COM10", 0},
        {"COM4 ", 0},
        {"COM-", 0},
    };
    // Because one character decides, "COM14" gives 4 and "COM10" ends in 0, which also stands for
    // no port. In "COM4 " the last character is the blank, so the 4 does not count.
    for (const auto& c : cases)
        EXPECT_EQ(dialPortNumber(QString::fromLatin1(c.comPort)), c.port) << c.comPort;
}

TEST(DialCommand, TheNumberIsSentAsItStandsBetweenATDTAndACarriageReturn)
{
    // Blanks, brackets, commas and letters pass through untouched; nothing is stripped or checked
    // for sense. The empty number is accepted as well and gives just "ATDT" and the carriage
    // return.
    const char* numbers[] = {
        "555-1234",  "555 1234",  " (030) 555-1234 ", "9,,555-1234",
        "9W5551234", "P555 1234", "*70,555#",         "",
    };
    for (const char* number : numbers) {
        const DialCommand command = dialCommand(QString::fromLatin1(number));
        EXPECT_FALSE(command.refused()) << number;
        EXPECT_EQ(command.problem, QString()) << number;
        EXPECT_EQ(command.bytes, QByteArray("ATDT") + number + "\r") << number;
    }
}

TEST(DialCommand, ANumberWithAControlCharacterIsRefusedAndNamed)
{
    // Positions count from 1: in "555\r1234" the carriage return has index 3 and is reported as
    // position 4. Codes are given in decimal, so 0x1b appears as 27.
    const struct
    {
        QString number;
        const char* named;
        const char* position;
    } cases[] = {
        {QStringLiteral("555\r1234"), "a carriage return (character 13)", "position 4"},
        {QStringLiteral("555-1234\rATH"), "a carriage return (character 13)", "position 9"},
        {QStringLiteral("555\n1234"), "a line feed (character 10)", "position 4"},
        {QStringLiteral("\t5551234"), "a tab (character 9)", "position 1"},
        {QString(QChar(0)) + QStringLiteral("555"), "a null character (character 0)", "position 1"},
        {QStringLiteral("555\x1b"), "an escape character (character 27)", "position 4"},
        {QStringLiteral("55\b5"), "a backspace (character 8)", "position 3"},
        {QStringLiteral("5\x1f"), "a control character (character 31)", "position 2"},
        {QStringLiteral("5\x7f"), "a control character (character 127)", "position 2"},
        // What the book files' code page makes of the bytes it leaves free; 0x8D read as
        // 7-bit text is a carriage return.
        {QString::fromUtf16(u"555\u008D1234"), "a control character (character 141)", "position 4"},
        {QString::fromUtf16(u"\u0081"), "a control character (character 129)", "position 1"},
    };
    for (const auto& c : cases) {
        const DialCommand command = dialCommand(c.number);
        EXPECT_TRUE(command.refused()) << c.named;
        // The bytes must be empty, not cut short before the bad character: "555-1234\rATH" must
        // not dial its first part.
        EXPECT_EQ(command.bytes, QByteArray()) << c.named;
        EXPECT_TRUE(command.problem.contains(QString::fromLatin1(c.named)))
            << command.problem.toStdString();
        EXPECT_TRUE(command.problem.contains(QString::fromLatin1(c.position)))
            << command.problem.toStdString();
        EXPECT_TRUE(command.problem.contains(QStringLiteral("Nothing was sent.")))
            << command.problem.toStdString();
    }
}

TEST(DialCommand, AnInvisibleCharacterOutsideASCIIIsNamedByItsCode)
{
    // These characters would leave a gap if the message showed them, so it gives the code point.
    // The lone surrogate is appended as a QChar because C++ does not allow it as an escape in the
    // literal. U+E0001 takes two UTF-16 units and must be named as one character.
    const struct
    {
        QString number;
        const char* named;
    } cases[] = {
        {QString::fromUtf16(u"555\u200B1234"), "an invisible character (U+200B)"},
        // A byte that is not UTF-8, as the settings store keeps it.
        {QString::fromUtf16(u"555") + QChar(0xDC8D), "an invisible character (U+DC8D)"},
        {QString::fromUtf16(u"\U000E0001"), "an invisible character (U+E0001)"},
    };
    for (const auto& c : cases) {
        const DialCommand command = dialCommand(c.number);
        EXPECT_TRUE(command.refused()) << c.named;
        EXPECT_TRUE(command.problem.contains(QString::fromLatin1(c.named)))
            << command.problem.toStdString();
    }
}

TEST(DialCommand, ANumberOutsideASCIIIsRefused)
{
    // These characters are visible, so the message shows them in quotes. Š illustrates the danger
    // on a 7-bit line: 0x8A without its top bit is 0x0A, a line feed.
    const struct
    {
        QString number;
        const char* shown;
        const char* position;
    } cases[] = {
        // Š is 0x8A in the book files, a line feed when read as 7-bit text.
        {QString::fromUtf16(u"555\u0160"), "\u0160", "position 4"},
        {QString::fromUtf16(u"555\u20131234"), "\u2013", "position 4"},
        {QString::fromUtf16(u"\u00e9"), "\u00e9", "position 1"},
        {QString::fromUtf16(u"12\U0001F4DE"), "\U0001F4DE", "position 3"},
    };
    for (const auto& c : cases) {
        const DialCommand command = dialCommand(c.number);
        EXPECT_TRUE(command.refused()) << c.position;
        EXPECT_EQ(command.bytes, QByteArray());
        // The expected character is compared with its quotes around it, so a bare mention
        // elsewhere in the message would not count.
        EXPECT_TRUE(
            command.problem.contains(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c.shown))))
            << command.problem.toStdString();
        EXPECT_TRUE(command.problem.contains(QString::fromLatin1(c.position)))
            << command.problem.toStdString();
    }
}

} // namespace
