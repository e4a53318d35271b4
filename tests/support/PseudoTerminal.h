#pragma once

#include <QByteArray>
#include <QString>

namespace kestrel::test {

// A pseudo-terminal pair for serial tests: its device end stands in for a modem's serial
// port, and the test reads from the other end what the program sent. The test keeps the
// device end open itself, so what was written stays readable after the program let go.
class PseudoTerminal
{
public:
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    bool isOpen() const { return m_master >= 0; }
    // "/dev/pts/7"
    QString devicePath() const { return m_device; }
    // The descriptor of the device end, to inspect its line settings.
    int deviceFd() const { return m_slave; }

    // Makes path a symbolic link to the device (replacing what is there).
    bool linkAs(const QString& path) const;
    // What has arrived so far, without waiting.
    QByteArray readAvailable();
    // Waits until at least count bytes have arrived, or timeoutMs has passed; returns all
    // that arrived.
    QByteArray readAtLeast(qsizetype count, int timeoutMs = 10000);
    // Writes into the device end until the terminal takes no more, so that the next writer
    // must wait until the other end reads. Returns the number of bytes written.
    qint64 fill();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
};

// While it lives, this thread may not open the device. As root (whose rights override file
// permissions) the thread's file-system user and group become nobody's; otherwise the device
// loses its permission bits. Folders on the way to a link must let others pass for the first.
class AccessDenied
{
public:
    explicit AccessDenied(const QString& device);
    ~AccessDenied();
    AccessDenied(const AccessDenied&) = delete;
    AccessDenied& operator=(const AccessDenied&) = delete;

    bool active() const { return m_active; }

private:
    QString m_device;
    unsigned m_mode = 0;
    bool m_asRoot = false;
    bool m_active = false;
};

} // namespace kestrel::test
