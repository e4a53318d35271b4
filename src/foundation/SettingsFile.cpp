#include "foundation/SettingsFile.h"

#include "foundation/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::settingsfile {

namespace {

QString errnoText(int code)
{
    return filesync::systemError(code);
}

// Whether this user may write the file as it stands. The rename asks only the folder, so it
// would replace a file its user may not write: the file is asked first. Root, whom
// permissions do not stop, is held to the file's mode: a file nobody may write is not written.
FileResult mayWrite(const QString& path, const Stamp& existing)
{
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) != 0)
        return {errnoText(errno)};
    if (::geteuid() == 0 && (existing.mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return {errnoText(EACCES)};
    return {};
}

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

Stamp stampFrom(const struct stat& st)
{
    Stamp s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.mode = st.st_mode;
    s.owner = st.st_uid;
    s.group = st.st_gid;
    s.size = st.st_size;
    s.modifiedNs = nanoseconds(st.st_mtim);
    s.changedNs = nanoseconds(st.st_ctim);
    return s;
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

Stamp stampOf(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return stampFrom(st);
}

qint64 nowNs()
{
    timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    return nanoseconds(t);
}

ReadResult readFile(const QString& path, qint64 maxSize)
{
    ReadResult r;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    // Looked at before it is opened: opening a device or a FIFO can block or act on it.
    if (::stat(name.constData(), &st) != 0) {
        r.status = (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
        r.problem = errnoText(errno);
        return r;
    }
    r.stamp = stampFrom(st);
    if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        return r;
    }
    if (st.st_size > maxSize) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    // Non-blocking, and checked again once open, in case the file was swapped meanwhile.
    Descriptor fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0) {
        r.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        r.problem = errnoText(errno);
        return r;
    }
    r.stamp = stampFrom(st);
    if (!S_ISREG(st.st_mode)) {
        r.status = ReadStatus::NotRegular;
        return r;
    }
    // The size it reports is not trusted: a file may grow, and some report 0.
    QByteArray content(qMin<qint64>(st.st_size, maxSize) + 1, Qt::Uninitialized);
    qint64 total = 0;
    while (total <= maxSize) {
        if (total == content.size())
            content.resize(qMin<qint64>(content.size() * 2, maxSize + 1));
        const ssize_t n = ::read(fd.get(), content.data() + total, content.size() - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            r.status = ReadStatus::Failed;
            r.problem = errnoText(errno);
            return r;
        }
        if (n == 0)
            break;
        total += n;
    }
    if (total > maxSize) {
        r.status = ReadStatus::TooLarge;
        return r;
    }
    content.truncate(total);
    r.status = ReadStatus::Read;
    r.content = std::move(content);
    return r;
}

FileResult writeAll(QIODevice& device, const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = device.write(data.constData() + done, data.size() - done);
        if (n < 0)
            return {device.errorString()};
        if (n == 0)
            return {QStringLiteral("no more than %1 of %2 bytes could be written")
                        .arg(done)
                        .arg(data.size())};
        done += n;
    }
    return {};
}

FileResult replaceFile(const QString& path, const QByteArray& data, const Stamp& existing,
                       const DeviceFilter& filter)
{
    if (existing.exists) {
        if (FileResult allowed = mayWrite(path, existing); !allowed.ok())
            return allowed;
    }
    QTemporaryFile temp(filesync::temporaryFileTemplate(path));
    if (!temp.open())
        return {temp.errorString()};
    if (existing.exists) {
        // A write made by root must not hand a user's file to root.
        // Only root can give a file to another user; anyone else's write makes it their own,
        // which is all that can be done.
        if ((existing.owner != ::geteuid() || existing.group != ::getegid()) &&
            ::fchown(temp.handle(), existing.owner, existing.group) != 0) {
        }
        (void)::fchmod(temp.handle(), existing.mode & 07777);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        (void)::fchmod(temp.handle(), 0666 & ~mask);
    }
    std::unique_ptr<QIODevice> filtered;
    QIODevice* device = &temp;
    if (filter) {
        filtered = filter(temp);
        device = filtered.get();
    }
    // Every write, the flush and the sync are checked: any of them can meet a full disk, and
    // the old file is replaced only by a new one known to be complete.
    if (FileResult written = writeAll(*device, data); !written.ok())
        return written;
    if (!temp.flush())
        return {temp.errorString()};
    if (FileResult synced = filesync::syncFileData(temp.handle()); !synced.ok())
        return synced;
    temp.close();
    if (::rename(QFile::encodeName(temp.fileName()).constData(),
                 QFile::encodeName(path).constData()) != 0)
        return {errnoText(errno)};
    temp.setAutoRemove(false);
    // The rename itself reaches the disk only with its folder.
    return filesync::syncFolderOf(path);
}

} // namespace kestrel::settingsfile
