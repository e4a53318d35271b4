#pragma once

#include "platform/SerialService.h"

#include <QString>

namespace kestrel {

// The device of serial port number: the link <configDir>/kestrel/com<number> that the user
// makes to a real device (a USB modem at /dev/ttyACM0) or a pseudo-terminal, followed to the
// device it names; without such a link the built-in port /dev/ttyS<number - 1>. A link that
// points nowhere is given as it stands, so that opening it fails instead of dialling on
// another port.
QString serialDevicePath(const QString& configDir, int number);

// Serial ports through QSerialPort, found as serialDevicePath says. The device is locked
// the way other serial programs lock it (a lock file named after the device in the system's
// lock folder, and the terminal's exclusive mode), so a port held by any of them is in use.
class SerialPorts : public SerialService
{
public:
    explicit SerialPorts(QString configDir) : m_configDir(std::move(configDir)) {}

    std::unique_ptr<SerialLine> openSerialPort(int number, QString* error) override;

private:
    QString m_configDir;
};

} // namespace kestrel
