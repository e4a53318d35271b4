/*
 * Carries the steps around replacing a file: following links to the file really meant, naming a
 * temporary file beside it, syncing data and folder, and clearing leftovers. Naming and clearing
 * share one mark and the six-character ending, so the two must change together. Nothing is kept
 * between calls. Failures come back as the system's text, except in the clearing, which skips what
 * it cannot handle.
 */
#include "foundation/FileSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel::filesync {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

FileResult syncFileData(int fd)
{
    if (::fdatasync(fd) == 0 || errno == EINVAL)
        return {};
    return {systemError(errno)};
}

FileResult syncFolderOf(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return {systemError(errno)};
    FileResult synced;
    // The error text is taken before the close, which may change errno.
    if (::fsync(fd) != 0 && errno != EINVAL)
        synced.problem = systemError(errno);
    ::close(fd);
    return synced;
}

namespace {

const QLatin1String kTemporaryMark(".tmp-");

qint64 nanoseconds(const timespec& t)
{
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace

FinalTarget finalTarget(const QString& path)
{
    QString current = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    // Each round follows one link, so a chain of 39 links resolves and one of 40 counts as a loop.
    // A path that does not exist is no link and is returned, which gives a dangling link its
    // target.
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return {current, {}};
        current = QDir::cleanPath(info.symLinkTarget());
    }
    return {{}, systemError(ELOOP)};
}

QString temporaryFileTemplate(const QString& target)
{
    const QFileInfo info(target);
    return info.absoluteDir().filePath(info.fileName() + kTemporaryMark + QLatin1String("XXXXXX"));
}

int removeStaleTemporaryFiles(const QString& path, qint64 maxAgeSeconds)
{
    const QString target = finalTarget(path).path;
    if (target.isEmpty())
        return 0;
    const QFileInfo info(target);
    // Our temporary files are the file's name, the mark and six letters or digits. Matched by
    // hand: a regular expression here would bring its compiler into every start.
    const QString prefix = info.fileName() + kTemporaryMark;
    // For Kestrel.ini the prefix has 16 characters, so a name must have exactly 22:
    // Kestrel.ini.tmp-aB3x9Z passes, Kestrel.ini.tmp-old does not.
    const auto ours = [&prefix](const QString& name) {
        if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
            return false;
        return std::all_of(name.cbegin() + prefix.size(), name.cend(), [](QChar c) {
            const char16_t u = c.unicode();
            return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        });
    };
    timespec now;
    ::clock_gettime(CLOCK_REALTIME, &now);
    const qint64 oldest = nanoseconds(now) - maxAgeSeconds * 1000000000;
    const QDir folder = info.absoluteDir();
    int removed = 0;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!ours(name))
            continue;
        const QByteArray file = QFile::encodeName(folder.filePath(name));
        struct stat st;
        // lstat looks at the entry itself, so a symbolic link with a matching name is kept,
        // whatever it leads to.
        if (::lstat(file.constData(), &st) != 0 || !S_ISREG(st.st_mode) ||
            nanoseconds(st.st_mtim) >= oldest)
            continue;
        if (::unlink(file.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace kestrel::filesync
