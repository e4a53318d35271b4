#include "platform/linux/SerialLock.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

QString errnoText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// The file name of this program as the system tells it from the process id, which is what
// Qt's programs compare with the name in a lock.
QString ownProgramName()
{
    char target[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", target, sizeof target - 1);
    if (n <= 0)
        return QStringLiteral("kestrel");
    return QFileInfo(QFile::decodeName(QByteArray(target, n))).fileName();
}

struct Existing
{
    int error = 0;
    pid_t pid = 0;
    dev_t device = 0;
    ino_t inode = 0;
};

// Reads a lock file without following a link to it or waiting on a pipe put in its place;
// anything but a plain file names no process.
Existing readExisting(const QByteArray& file)
{
    Existing e;
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        e.error = errno;
        return e;
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        e.device = st.st_dev;
        e.inode = st.st_ino;
        char buffer[256];
        ssize_t n;
        do
            n = ::read(fd, buffer, sizeof buffer);
        while (n < 0 && errno == EINTR);
        if (n > 0)
            e.pid = serialLockOwner(QByteArray(buffer, n));
    }
    ::close(fd);
    return e;
}

} // namespace

QString defaultSerialLockFolder()
{
    const QString run = QStringLiteral("/run/lock");
    return QFileInfo(run).isDir() ? run : QStringLiteral("/var/lock");
}

QString serialLockPath(const QString& lockFolder, const QString& devicePath)
{
    QString name = devicePath.startsWith(QLatin1String("/dev/")) ? devicePath.mid(5) : devicePath;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return lockFolder + QStringLiteral("/LCK..") + name;
}

pid_t serialLockOwner(const QByteArray& content)
{
    qsizetype i = 0;
    while (i < content.size() && (content[i] == ' ' || content[i] == '\t'))
        ++i;
    const qsizetype digitsStart = i;
    qint64 value = 0;
    while (i < content.size() && content[i] >= '0' && content[i] <= '9') {
        value = value * 10 + (content[i] - '0');
        if (value > INT_MAX)
            return 0;
        ++i;
    }
    const bool endsThere = i == content.size() || content[i] == '\n' || content[i] == '\r' ||
                           content[i] == ' ' || content[i] == '\0';
    if (i > digitsStart && endsThere)
        return pid_t(value);
    if (content.size() == 4) {
        qint32 binary;
        std::memcpy(&binary, content.constData(), sizeof binary);
        return binary > 0 ? pid_t(binary) : 0;
    }
    return 0;
}

QByteArray serialLockContent(pid_t pid, const QString& programName, const QString& hostName)
{
    return QByteArray::number(qint64(pid)).rightJustified(10, ' ') + '\n' + programName.toUtf8() +
           '\n' + hostName.toUtf8() + '\n';
}

bool processRuns(pid_t pid)
{
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::unique_ptr<SerialLock> SerialLock::take(const QString& lockFolder, const QString& devicePath,
                                             QString* error)
{
    const QString path = serialLockPath(lockFolder, devicePath);
    const QByteArray file = QFile::encodeName(path);
    const QByteArray content =
        serialLockContent(::getpid(), ownProgramName(), QSysInfo::machineHostName());
    // Another program may take or give up the port between the steps; after a few turns
    // the port is busy enough to call it in use.
    for (int turn = 0; turn < 3; ++turn) {
        const int fd =
            ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) {
            // Readable by every program that asks who holds the port, whatever our umask.
            (void)::fchmod(fd, 0644);
            struct stat st;
            int code = 0;
            if (::fstat(fd, &st) != 0) {
                code = errno;
            } else if (const ssize_t n = ::write(fd, content.constData(), size_t(content.size()));
                       n != content.size()) {
                code = n < 0 ? errno : ENOSPC;
            }
            if (::close(fd) != 0 && code == 0)
                code = errno;
            if (code != 0) {
                ::unlink(file.constData());
                *error = QStringLiteral("the lock file %1 cannot be written: %2")
                             .arg(path, errnoText(code));
                return nullptr;
            }
            return std::unique_ptr<SerialLock>(new SerialLock(path, st.st_dev, st.st_ino));
        }
        if (errno != EEXIST) {
            *error =
                QStringLiteral("the lock file %1 cannot be made: %2").arg(path, errnoText(errno));
            return nullptr;
        }
        const Existing existing = readExisting(file);
        if (existing.error == ENOENT)
            continue; // given up just now
        if (existing.error != 0) {
            *error =
                QStringLiteral("the lock file %1 cannot be read: %2; the port counts as in use")
                    .arg(path, errnoText(existing.error));
            return nullptr;
        }
        if (existing.pid == 0) {
            *error = QStringLiteral("the lock file %1 names no process; the port counts as in use "
                                    "(remove the file if no program uses the port)")
                         .arg(path);
            return nullptr;
        }
        if (processRuns(existing.pid)) {
            *error = QStringLiteral("the port is in use: the lock file %1 belongs to process %2, "
                                    "which runs")
                         .arg(path)
                         .arg(existing.pid);
            return nullptr;
        }
        // Left behind by a process that has ended. Removed only while it is still the file
        // just read, so that a lock another program made meanwhile stays.
        struct stat now;
        if (::lstat(file.constData(), &now) == 0 && now.st_dev == existing.device &&
            now.st_ino == existing.inode && ::unlink(file.constData()) != 0 && errno != ENOENT) {
            *error = QStringLiteral("the lock file %1 of process %2, which has ended, cannot be "
                                    "removed: %3")
                         .arg(path)
                         .arg(existing.pid)
                         .arg(errnoText(errno));
            return nullptr;
        }
    }
    *error = QStringLiteral("the port is in use: the lock file %1 keeps changing").arg(path);
    return nullptr;
}

SerialLock::~SerialLock()
{
    const QByteArray file = QFile::encodeName(m_path);
    struct stat st;
    if (::lstat(file.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(file.constData());
}

} // namespace kestrel
