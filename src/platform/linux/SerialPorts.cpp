#include "platform/linux/SerialPorts.h"

#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kestrel {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// An open terminal device with its lock. Bytes go out as the device takes them, from the
// event loop; nothing here waits.
class TerminalLine : public SerialLine
{
public:
    TerminalLine(int fd, std::unique_ptr<SerialLock> lock, QString name)
        : m_fd(fd), m_lock(std::move(lock)), m_name(std::move(name))
    {
        m_deadline.setSingleShot(true);
        QObject::connect(&m_deadline, &QTimer::timeout, &m_context, [this] {
            fail(QStringLiteral("the bytes were not taken within %1 ms").arg(m_timeoutMs));
        });
    }
    ~TerminalLine() override { close(); }

    void write(const QByteArray& bytes, int timeoutMs, WriteDone done) override
    {
        if (m_fd < 0)
            return report(std::move(done), QStringLiteral("%1 is not open").arg(m_name));
        if (m_done)
            return report(std::move(done),
                          QStringLiteral("%1: another write is under way").arg(m_name));
        m_pending = bytes;
        m_sent = 0;
        m_timeoutMs = timeoutMs;
        m_done = std::move(done);
        m_deadline.start(std::max(0, timeoutMs));
        if (!m_writable) {
            m_writable = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Write);
            QObject::connect(m_writable.get(), &QSocketNotifier::activated, &m_context,
                             [this] { sendSome(); });
        }
        // Most of the time the device takes all at once.
        sendSome();
    }

    void close() override
    {
        if (m_fd < 0)
            return;
        m_writable.reset();
        m_deadline.stop();
        if (m_done) {
            // What a write under way had not yet got out must not go out after all.
            ::tcflush(m_fd, TCOFLUSH);
            m_done = nullptr;
        }
        ::close(m_fd);
        m_fd = -1;
        // The device is let go of before its lock, so that nobody who takes the lock finds
        // it still open.
        m_lock.reset();
    }

private:
    void sendSome()
    {
        if (!m_done)
            return;
        while (m_sent < m_pending.size()) {
            const ssize_t n =
                ::write(m_fd, m_pending.constData() + m_sent, size_t(m_pending.size() - m_sent));
            if (n > 0) {
                m_sent += n;
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_writable->setEnabled(true);
                return;
            }
            return fail(n < 0 ? errnoText(errno) : QStringLiteral("the device takes no bytes"));
        }
        m_writable->setEnabled(false);
        m_deadline.stop();
        report(std::exchange(m_done, nullptr), QString());
    }

    void fail(const QString& reason)
    {
        if (!m_done)
            return;
        m_writable->setEnabled(false);
        m_deadline.stop();
        ::tcflush(m_fd, TCOFLUSH);
        report(std::exchange(m_done, nullptr), QStringLiteral("%1: %2").arg(m_name, reason));
    }

    // Tells the writer later, from the event loop, so that it may close or destroy the line
    // in its answer; a line destroyed first tells nobody.
    void report(WriteDone done, const QString& error)
    {
        if (!done)
            return;
        QTimer::singleShot(0, &m_context, [done = std::move(done), error] { done(error); });
    }

    int m_fd;
    std::unique_ptr<SerialLock> m_lock;
    QString m_name;
    QObject m_context;
    QTimer m_deadline;
    std::unique_ptr<QSocketNotifier> m_writable;
    QByteArray m_pending;
    qsizetype m_sent = 0;
    int m_timeoutMs = 0;
    WriteDone m_done;
};

// 9600 baud, 8 data bits, no parity, one stop bit, no flow control, bytes passed as they are;
// the modem's lines are not waited for, and closing the device drops the line.
bool setLine(int fd)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return false;
    ::cfmakeraw(&t);
    ::cfsetispeed(&t, B9600);
    ::cfsetospeed(&t, B9600);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD | HUPCL;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    return ::tcsetattr(fd, TCSANOW, &t) == 0;
}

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
    const QByteArray file = QFile::encodeName(path);
    auto failed = [&](const QString& reason) {
        *error = QStringLiteral("%1: %2").arg(name, reason);
        return nullptr;
    };

    // Only a device gets a lock file: a plain file, pipe or folder in its place is refused
    // before anything is made for it.
    struct stat st;
    if (::stat(file.constData(), &st) != 0)
        return failed(errnoText(errno));
    if (!S_ISCHR(st.st_mode))
        return failed(QStringLiteral("not a serial device"));

    std::unique_ptr<SerialLock> lock = SerialLock::take(m_lockFolder, path, error);
    if (!lock)
        return failed(*error);

    // Without waiting: a modem that does not answer must not hold the program up.
    const int fd = ::open(file.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        QString reason = errnoText(code);
        if (code == EACCES)
            reason += QStringLiteral(" (this user may not use serial ports)");
        else if (code == EBUSY)
            reason += QStringLiteral(" (another program uses the port)");
        return failed(reason);
    }
    if (::fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !::isatty(fd)) {
        ::close(fd);
        return failed(QStringLiteral("not a serial device"));
    }
    // Other programs that open the device without looking at the lock files are kept out
    // too (all but the superuser's).
    if (::ioctl(fd, TIOCEXCL) != 0 || !setLine(fd)) {
        const int code = errno;
        ::close(fd);
        return failed(errnoText(code));
    }
    return std::make_unique<TerminalLine>(fd, std::move(lock), name);
}

} // namespace kestrel
