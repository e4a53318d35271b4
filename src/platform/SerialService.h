#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace kestrel {

// An open serial line, held by this program alone. Closing it, or destroying it, lets go of
// the port; a modem on it drops the line.
class SerialLine
{
public:
    // Told how a write went: an empty error when all the bytes were handed to the device.
    using WriteDone = std::function<void(const QString& error)>;

    virtual ~SerialLine() = default;

    // Starts sending the bytes and returns at once, so that the program goes on answering
    // while a slow or blocked device takes them. done runs later, from the event loop, when
    // all of them have been handed to the device, or with the reason when that failed or did
    // not happen within timeoutMs; after a failure nothing of the bytes is left waiting to go
    // out later. One write at a time: another one meanwhile fails. Closing or destroying the
    // line ends a write under way: the rest of its bytes do not go out and done does not run.
    virtual void write(const QByteArray& bytes, int timeoutMs, WriteDone done) = 0;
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
