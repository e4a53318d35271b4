#pragma once

#include <QByteArray>
#include <QString>

namespace kestrel {

// How long the dialer waits for the dial command to be written before it gives up.
inline constexpr int kDialWriteTimeoutMs = 3000;

// The serial port a ComPort setting names: its last character read as a digit, so "COM2" and
// a hand-edited "port 2" both give 2. 0 when that character is no digit from 1 to 9 (an empty
// setting, "COM", "COM0", "COMX"): no port is set up.
int dialPortNumber(const QString& comPort);

// What the dialer sends to the modem: "ATDT", the number and one carriage return. The number
// is sent exactly as it stands, blanks, hyphens, commas and the modem's dial letters
// ("W", "P", "*", "#") included, as long as it is printable ASCII. A number holding a control
// character is refused: a carriage return or line feed would end the dial command and let the
// rest of the number run as another modem command (the book files that numbers come from can
// be edited by anyone with access to the folder). Characters outside ASCII are refused as
// well: modems read commands as 7-bit text, so an 8-bit byte such as 0x8D arrives as a
// carriage return.
struct DialCommand
{
    // The bytes to send; empty when the number is refused.
    QByteArray bytes;
    // Why the number was refused, in words for the user; empty when it may be dialled.
    QString problem;

    bool refused() const { return !problem.isEmpty(); }
};

DialCommand dialCommand(const QString& number);

} // namespace kestrel
