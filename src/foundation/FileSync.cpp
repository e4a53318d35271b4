#include "foundation/FileSync.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kestrel::filesync {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool syncFileData(int fd, QString* error)
{
    if (::fdatasync(fd) == 0 || errno == EINVAL)
        return true;
    *error = systemError(errno);
    return false;
}

bool syncFolderOf(const QString& path, QString* error)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *error = systemError(errno);
        return false;
    }
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    if (!synced)
        *error = systemError(errno);
    ::close(fd);
    return synced;
}

} // namespace kestrel::filesync
