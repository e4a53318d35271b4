#pragma once

#include <QByteArray>
#include <QString>
#include <sys/types.h>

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

// Another serial program holding a device: a child process that writes the device's lock
// file in the system's lock folder, with its own process id in one of the forms serial programs
// use, and then waits until it is ended. The lock stays behind when the child is ended, as
// after a crash.
class ForeignLock
{
public:
    enum class Form
    {
        Text,   // the process id as ten characters and a newline ("     18869\n")
        Binary, // the process id as four bytes, as old serial programs write it
        Qt,     // Qt's own: the process id, a program name and the host name, one a line
    };

    ForeignLock(const QString& devicePath, Form form, const QString& lockFolder = kLockFolder);
    // Ends the child and removes the lock file it wrote, if that is still there.
    ~ForeignLock();
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    static inline const QString kLockFolder = QStringLiteral("/run/lock");
    // "LCK..pts_3" for /dev/pts/3.
    static QString lockPathFor(const QString& devicePath, const QString& lockFolder = kLockFolder);

    // Whether the child has written its lock and waits.
    bool holding() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }
    QString path() const { return m_path; }
    // The lock file's bytes as they are now.
    QByteArray content() const;
    // Ends the child and waits for it, so that its process id names no process; the lock
    // stays.
    void endProcess();

private:
    QString m_path;
    pid_t m_pid = -1;
    bool m_wrote = false;
};

} // namespace kestrel::test
