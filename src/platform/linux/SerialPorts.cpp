#include "platform/linux/SerialPorts.h"

#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSerialPort>

namespace kestrel {

namespace {

class QtSerialLine : public SerialLine
{
public:
    QtSerialLine(std::unique_ptr<QSerialPort> port, QString name)
        : m_port(std::move(port)), m_name(std::move(name))
    {}
    ~QtSerialLine() override { close(); }

    bool write(const QByteArray& bytes, int timeoutMs, QString* error) override
    {
        if (!m_port->isOpen()) {
            *error = QStringLiteral("%1 is not open").arg(m_name);
            return false;
        }
        const QDeadlineTimer deadline(std::max(0, timeoutMs));
        if (m_port->write(bytes) != bytes.size())
            return fail(error);
        while (m_port->bytesToWrite() > 0) {
            if (!m_port->waitForBytesWritten(int(deadline.remainingTime()))) {
                if (m_port->error() == QSerialPort::TimeoutError || deadline.hasExpired())
                    return fail(
                        error,
                        QStringLiteral("the bytes were not taken within %1 ms").arg(timeoutMs));
                return fail(error);
            }
        }
        return true;
    }

    void close() override
    {
        if (m_port->isOpen())
            m_port->close();
    }

private:
    bool fail(QString* error, const QString& reason = QString())
    {
        *error =
            QStringLiteral("%1: %2").arg(m_name, reason.isEmpty() ? m_port->errorString() : reason);
        // What did not go out now must not go out later, after the failure has been shown.
        m_port->clear(QSerialPort::Output);
        return false;
    }

    std::unique_ptr<QSerialPort> m_port;
    QString m_name;
};

} // namespace

QString serialDevicePath(const QString& configDir, int number)
{
    const QFileInfo link(QStringLiteral("%1/kestrel/com%2").arg(configDir).arg(number));
    if (link.isSymLink() || link.exists()) {
        // The device itself, not the link, so that the lock file carries the device's name
        // like the lock files of other programs that use it.
        const QString device = link.canonicalFilePath();
        return device.isEmpty() ? link.absoluteFilePath() : device;
    }
    return QStringLiteral("/dev/ttyS%1").arg(number - 1);
}

std::unique_ptr<SerialLine> SerialPorts::openSerialPort(int number, QString* error)
{
    const QString comName = QStringLiteral("COM%1").arg(number);
    if (number < 1 || number > 9) {
        *error = QStringLiteral("there is no serial port %1").arg(number);
        return nullptr;
    }
    const QString path = serialDevicePath(m_configDir, number);
    const QString name = QStringLiteral("%1 (%2)").arg(comName, path);
    auto port = std::make_unique<QSerialPort>();
    port->setPortName(path);
    port->setBaudRate(QSerialPort::Baud9600);
    port->setDataBits(QSerialPort::Data8);
    port->setParity(QSerialPort::NoParity);
    port->setStopBits(QSerialPort::OneStop);
    port->setFlowControl(QSerialPort::NoFlowControl);
    if (!port->open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("%1: %2").arg(name, port->errorString());
        if (port->error() == QSerialPort::PermissionError)
            *error += QStringLiteral(" (another program may be using the port, or this user "
                                     "may not use serial ports)");
        return nullptr;
    }
    return std::make_unique<QtSerialLine>(std::move(port), name);
}

} // namespace kestrel
