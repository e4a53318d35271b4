#include "PseudoTerminal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace kestrel::test {

namespace {

constexpr unsigned kNobody = 65534;

} // namespace

PseudoTerminal::PseudoTerminal()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_device = QFile::decodeName(name);
    // Both ends raw, so the bytes arrive as they were written.
    termios t{};
    if (tcgetattr(m_slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(m_slave, TCSANOW, &t);
    }
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PseudoTerminal::~PseudoTerminal()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
}

bool PseudoTerminal::linkAs(const QString& path) const
{
    QFile::remove(path);
    return QFile::link(m_device, path);
}

QByteArray PseudoTerminal::readAvailable()
{
    QByteArray got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            break;
        got.append(buffer, n);
    }
    return got;
}

QByteArray PseudoTerminal::readAtLeast(qsizetype count, int timeoutMs)
{
    QByteArray got = readAvailable();
    const QDeadlineTimer deadline(timeoutMs);
    while (got.size() < count && !deadline.hasExpired()) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, int(deadline.remainingTime())) > 0)
            got += readAvailable();
    }
    return got;
}

qint64 PseudoTerminal::fill()
{
    const int flags = fcntl(m_slave, F_GETFL);
    fcntl(m_slave, F_SETFL, flags | O_NONBLOCK);
    const QByteArray block(4096, 'x');
    qint64 total = 0;
    // The terminal moves what it holds on to the other end's buffer a moment later and then
    // takes more: full is when it stays unwritable for a while.
    for (;;) {
        const ssize_t n = ::write(m_slave, block.constData(), size_t(block.size()));
        if (n > 0) {
            total += n;
            continue;
        }
        pollfd p{m_slave, POLLOUT, 0};
        if (::poll(&p, 1, 300) <= 0)
            break;
    }
    fcntl(m_slave, F_SETFL, flags);
    return total;
}

AccessDenied::AccessDenied(const QString& device) : m_device(device)
{
    const QByteArray path = QFile::encodeName(device);
    struct stat st
    {
    };
    if (::stat(path.constData(), &st) != 0)
        return;
    m_mode = st.st_mode & 07777;
    m_asRoot = geteuid() == 0;
    if (m_asRoot) {
        ::chmod(path.constData(), 0600);
        setfsgid(kNobody);
        setfsuid(kNobody);
        // Asking with an invalid id changes nothing and tells the current one.
        m_active = setfsuid(uid_t(-1)) == int(kNobody);
    } else {
        m_active = ::chmod(path.constData(), 0) == 0;
    }
}

AccessDenied::~AccessDenied()
{
    if (m_asRoot) {
        setfsuid(0);
        setfsgid(0);
    }
    if (m_mode)
        ::chmod(QFile::encodeName(m_device).constData(), m_mode);
}

} // namespace kestrel::test
