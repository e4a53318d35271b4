/*
 * Stages what serial tests need around the program on Linux: a raw pseudo-terminal pair, a device
 * this thread may not open, and a child process that holds a lock file. Each class sets its scene
 * up in the constructor and undoes it in the destructor. A failed set-up throws nothing; it shows
 * in isOpen(), active() or holding(). The three share no state.
 */
#include "PseudoTerminal.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSysInfo>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
    // Without this flag the loop in readAvailable() would block on a drained terminal instead of
    // ending on a failed read.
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
        // Waiting only for the time left keeps several small arrivals from stretching the total.
        // With count 10, 4 bytes there and 8 more arriving, 12 are returned.
        if (::poll(&p, 1, int(deadline.remainingTime())) > 0)
            got += readAvailable();
    }
    return got;
}

qint64 PseudoTerminal::fill()
{
    // The device end must not block here, or the write that finds the terminal full would hang the
    // test.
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
    // The mode changes before the ids, since nobody may not chmod a device it does not own. 0600
    // leaves the group nothing, so the thread's supplementary groups do not help it.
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
    // Root's ids must return first: without them the chmod below would be refused.
    if (m_asRoot) {
        setfsuid(0);
        setfsgid(0);
    }
    if (m_mode)
        ::chmod(QFile::encodeName(m_device).constData(), m_mode);
}

QString ForeignLock::lockPathFor(const QString& devicePath, const QString& lockFolder)
{
    // A path outside /dev/ keeps its leading slash, which turns into an underscore: /tmp/modem
    // gives LCK.._tmp_modem.
    QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return lockFolder + QStringLiteral("/LCK..") + name;
}

ForeignLock::ForeignLock(const QString& devicePath, Form form, const QString& lockFolder)
    : m_path(lockPathFor(devicePath, lockFolder))
{
    // Both values are made before the fork, because the child must not allocate memory.
    const QByteArray path = QFile::encodeName(m_path);
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    // A lock that a test killed half way left for a device of the same number, whose process
    // has ended, is no other program's.
    if (QFile old(m_path); old.open(QIODevice::ReadOnly)) {
        bool ok = false;
        const int pid = old.readLine().trimmed().toInt(&ok);
        // Signal 0 only probes. ESRCH alone proves the process gone; EPERM would mean a live one
        // of another user, whose lock stays.
        if (ok && pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(m_path);
    }
    int ready[2];
    if (::pipe(ready) != 0)
        return;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    if (child == 0) {
        // Only calls that are safe after a fork in a program with threads.
        ::close(ready[0]);
        const int own = int(::getpid());
        char text[64];
        int length = 0;
        if (form == Form::Binary) {
            std::memcpy(text, &own, sizeof own);
            length = sizeof own;
        } else {
            char digits[16];
            int n = 0;
            // Digits come out lowest first and the last loop turns them round: 18869 is stored as
            // 96881, then written after five blanks in the Text form.
            for (int v = own; v > 0; v /= 10)
                digits[n++] = char('0' + v % 10);
            if (form == Form::Text)
                for (int pad = n; pad < 10; ++pad)
                    text[length++] = ' ';
            while (n > 0)
                text[length++] = digits[--n];
            text[length++] = '\n';
        }
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        bool ok = fd >= 0 && ::write(fd, text, size_t(length)) == length;
        if (ok && form == Form::Qt) {
            static const char name[] = "cutecom\n";
            ok = ::write(fd, name, sizeof name - 1) == ssize_t(sizeof name - 1) &&
                 ::write(fd, host.constData(), size_t(host.size())) == host.size() &&
                 ::write(fd, "\n", 1) == 1;
        }
        if (fd >= 0)
            ::close(fd);
        const char answer = ok ? 'y' : 'n';
        (void)::write(ready[1], &answer, 1);
        ::close(ready[1]);
        // The child must never leave this constructor, or it would run the remaining tests a
        // second time. pause() returns after a handled signal, hence the loop.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    // Blocks until the child has closed its file and answered. If the child dies first, the pipe
    // has no writer left and the read gives 0.
    const bool ok = ::read(ready[0], &answer, 1) == 1 && answer == 'y';
    ::close(ready[0]);
    m_pid = child;
    m_wrote = ok;
    // O_EXCL makes the child fail on a lock that is still there; m_wrote is then false, so the
    // destructor does not remove that file.
    if (!ok)
        endProcess();
}

ForeignLock::~ForeignLock()
{
    endProcess();
    if (m_wrote)
        QFile::remove(m_path);
}

QByteArray ForeignLock::content() const
{
    QFile f(m_path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void ForeignLock::endProcess()
{
    // kill() with -1 would signal every process it may, so a child already ended or never started
    // stops here.
    if (m_pid <= 0)
        return;
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
    m_pid = -1;
}

} // namespace kestrel::test
