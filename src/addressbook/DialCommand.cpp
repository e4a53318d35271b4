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
    if (comPort.isEmpty())
        return 0;
    const QChar last = comPort.back();
    return last >= QLatin1Char('1') && last <= QLatin1Char('9') ? last.unicode() - '0' : 0;
}

DialCommand dialCommand(const QString& number)
{
    for (qsizetype i = 0; i < number.size(); ++i) {
        const char16_t c = number.at(i).unicode();
        const QString position = QString::number(i + 1);
        if (c < 32 || c == 127) {
            return {{},
                    QStringLiteral("The number holds %1 (character %2) at position %3. A modem "
                                   "would take it for the end of the dial command, so nothing "
                                   "was sent. Correct the number and click Dial again.")
                        .arg(controlName(c), QString::number(c), position)};
        }
        if (c > 127) {
            // A surrogate pair is one character to the user.
            const QString shown = number.at(i).isHighSurrogate() && i + 1 < number.size()
                                      ? number.mid(i, 2)
                                      : QString(number.at(i));
            return {{},
                    QStringLiteral("The number holds the character \"%1\" at position %2, which "
                                   "a modem cannot dial, so nothing was sent. Correct the number "
                                   "and click Dial again.")
                        .arg(shown, position)};
        }
    }
    return {QByteArrayLiteral("ATDT") + number.toLatin1() + '\r', {}};
}

} // namespace kestrel
