#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace kestrel {

// The choices of the setup dialog and the settings they stand for.

// The exit options in the order of their buttons: "A" reboots, "B" restarts the session,
// "C" ends it.
inline const QStringList kExitOptions{QStringLiteral("A"), QStringLiteral("B"),
                                      QStringLiteral("C")};
// The button (0 to 2) of an exit setting; nothing for any other text (the comparison is
// exact), which leaves the current choice.
std::optional<int> exitOptionButton(const QString& exitOption);
// The exit setting of a button 0 to 2.
QString exitOptionOf(int button);

// The button (0 to 2) of a clock mode 1 to 3; nothing for any other value.
std::optional<int> timeOptionButton(std::int16_t timeDisplay);
// The clock mode of a button 0 to 2.
std::int16_t timeDisplayOf(int button);

// The serial ports of the dialer's list, in their order.
inline const QStringList kComPorts{QStringLiteral("COM1"), QStringLiteral("COM2"),
                                   QStringLiteral("COM3"), QStringLiteral("COM4")};
// What the list shows while no port is picked; OK stores it as it stands.
inline const QString kNoComPort = QStringLiteral("Not Setup");
// The list item a stored port selects: the one its first four characters name exactly
// ("COM3" and "COM3:" select "COM3"); nothing otherwise.
std::optional<QString> comPortItem(const QString& comPort);

// Why a chosen backup set cannot be stored as one value of the settings file, or nothing
// when it can: a line break or another control character would end or break the line, blanks
// at either end are dropped when it is read back, and a value longer than maxLength
// characters comes back cut.
std::optional<QString> backupSetProblem(const QString& path, int maxLength);

// What a backup button shows of its set: the file's name, after the last "/", or after the
// last "\" of a Windows path such as "C:\DOS\ASSIST.SET"; a set that names no file in a
// folder, such as the default, as it stands.
QString backupSetName(const QString& set);

} // namespace kestrel
