/*
 * Works out the serial port from its setting and builds the modem command for a number. The number
 * is checked character by character, and the first one that cannot be dialled ends the check with
 * a message and no bytes. The command is put together only after the whole number has passed.
 */
#include "addressbook/DialCommand.h"

namespace kestrel {

namespace {

QString controlName(char16_t c)
{
    switch (c) {
    case 0:
        return QStringLiteral("a null character");
    case 8:
        return QStringLiteral("a backspace");
    case 9:
        return QStringLiteral("a tab");
    case 10:
        return QStringLiteral("a line feed");
    case 13:
        return QStringLiteral("a carriage return");
    case 27:
        return QStringLiteral("an escape character");
    default:
        return QStringLiteral("a control character");
    }
}

} // namespace

int dialPortNumber(const QString& comPort)
{
    // back() needs a text that is not empty.
    if (comPort.isEmpty())
        return 0;
    const QChar last = comPort.back();
    return last >= QLatin1Char('1') && last <= QLatin1Char('9') ? last.unicode() - '0' : 0;
}

DialCommand dialCommand(const QString& number)
{
    // Everything before i has passed as plain ASCII, so i + 1 is also the position a user would
    // count.
    for (qsizetype i = 0; i < number.size(); ++i) {
        const char16_t c = number.at(i).unicode();
        const QString position = QString::number(i + 1);
        // The C1 range is where the book files' code page puts the bytes it leaves free.
        if (c < 32 || (c >= 127 && c < 160)) {
            return {{},
                    QStringLiteral("The number holds %1 (character %2) at position %3, which "
                                   "has no place in a telephone number: a modem could take it "
                                   "for the end of the dial command. Nothing was sent. Correct "
                                   "the number and click Dial again.")
                        .arg(controlName(c), QString::number(c), position)};
        }
        // Control characters are already dealt with, so this catches 160 and above.
        if (c > 127) {
            // A surrogate pair is one character to the user.
            const bool pair = QChar::isHighSurrogate(c) && i + 1 < number.size() &&
                              number.at(i + 1).isLowSurrogate();
            // Half a pair standing alone keeps its own value, which is not printable and is
            // therefore reported by its code.
            const char32_t code = pair ? QChar::surrogateToUcs4(c, number.at(i + 1).unicode()) : c;
            // A soft hyphen (173) is not printable: its hex "AD" is padded to four places and
            // reads U+00AD.
            const QString character =
                QChar::isPrint(code)
                    ? QStringLiteral("the character \"%1\"").arg(number.mid(i, pair ? 2 : 1))
                    : QStringLiteral("an invisible character (U+%1)")
                          .arg(QString::number(uint(code), 16).toUpper().rightJustified(4, '0'));
            return {{},
                    QStringLiteral("The number holds %1 at position %2, which a modem cannot "
                                   "dial. Nothing was sent. Correct the number and click Dial "
                                   "again.")
                        .arg(character, position)};
        }
    }
    // Only characters 32 to 126 get here, so toLatin1 loses nothing: "555-1234" becomes
    // "ATDT555-1234" and the carriage return.
    return {QByteArrayLiteral("ATDT") + number.toLatin1() + '\r', {}};
}

} // namespace kestrel
