#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

namespace kestrel {

// An open serial line, held by this program alone. Closing it, or destroying it, lets go of
// the port; a modem on it drops the line.
class SerialLine
{
public:
    virtual ~SerialLine() = default;

    // Sends the bytes and waits at most timeoutMs until all of them have been handed to the
    // device. On failure returns false with the reason in *error, and nothing of the bytes is
    // left waiting to go out later.
    virtual bool write(const QByteArray& bytes, int timeoutMs, QString* error) = 0;
    // Closes the line; closing it again does nothing.
    virtual void close() = 0;
};

// The serial ports COM1 to COM9 of the old desktop.
class SerialService
{
public:
    virtual ~SerialService() = default;

    // Opens serial port number (1 is COM1) for writing, for this program alone, at 9600 baud,
    // 8 data bits, no parity, one stop bit and no flow control. Nothing is read from it.
    // Returns null with the reason in *error when the port does not exist, may not be
    // opened, or is in use by another program or already by this one.
    virtual std::unique_ptr<SerialLine> openSerialPort(int number, QString* error) = 0;
};

} // namespace kestrel
