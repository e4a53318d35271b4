#pragma once

#include "platform/SerialService.h"
#include "platform/linux/SerialLock.h"

#include <QString>

namespace kestrel {

// The device of serial port number: the link <configDir>/kestrel/com<number> that the user
// makes to a real device (a USB modem at /dev/ttyACM0) or a pseudo-terminal, followed to the
// device it names; without such a link the built-in port /dev/ttyS<number - 1>. A link that
// points nowhere is given as it stands, so that opening it fails instead of dialling on
// another port.
QString serialDevicePath(const QString& configDir, int number);

// Serial ports on the terminal devices, found as serialDevicePath says. The device is locked
// the way other serial programs lock it (a lock file named after the device in the lock
// folder, see SerialLock, and the terminal's exclusive mode), so a port held by any of them is
// in use. QSerialPort is not used for this: its lock takes over the lock files of programs
// that still run (those in the ten-character form, those of another name, and any older than
// half a minute) and deletes them when it closes.
class SerialPorts : public SerialService
{
public:
    explicit SerialPorts(QString configDir, QString lockFolder = defaultSerialLockFolder())
        : m_configDir(std::move(configDir)), m_lockFolder(std::move(lockFolder))
    {}

    std::unique_ptr<SerialLine> openSerialPort(int number, QString* error) override;

private:
    QString m_configDir;
    QString m_lockFolder;
};

} // namespace kestrel
