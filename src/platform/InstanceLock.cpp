/*
 * Settles which folder may hold the lock file and takes the lock there. InstanceLock::take passes
 * its folders to chooseLockPlace, which judges them through the probe and the folder maker it is
 * given, here pathInfo and makePrivateFolder. Only a place without a problem reaches QLockFile,
 * and a lock that is won stays in m_lock until the object goes.
 */
#include "platform/InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

// What keeps a folder from being ours alone; empty when it is.
QString folderProblem(const QString& folder, const PathInfo& info, uid_t uid)
{
    const QString name = QDir::toNativeSeparators(folder);
    // Existence is checked first, because the other fields of a missing path hold only their
    // defaults.
    if (!info.exists)
        return QStringLiteral("The folder %1 cannot be made.").arg(name);
    if (!info.isFolder)
        return QStringLiteral("%1 is not a folder.").arg(name);
    if (info.owner != uid)
        return QStringLiteral("The folder %1 belongs to another user.").arg(name);
    // A single right for the group or for others is enough: 0750 & 077 is 050, so such a folder is
    // refused, and the message shows the mode as 0750.
    if ((info.mode & 077) != 0)
        return QStringLiteral("The folder %1 is open to other users (mode %2).")
            .arg(name)
            .arg(info.mode & 07777, 4, 8, QLatin1Char('0'));
    return QString();
}

} // namespace

LockPlace chooseLockPlace(const QString& runtimeDir, const QString& tempDir, uid_t uid,
                          const std::function<PathInfo(const QString& path)>& probe,
                          const std::function<bool(const QString& folder)>& makePrivateFolder)
{
    QString folder;
    QString file;
    if (!runtimeDir.isEmpty() && folderProblem(runtimeDir, probe(runtimeDir), uid).isEmpty()) {
        folder = runtimeDir;
        file = QDir(folder).filePath(QStringLiteral("kestrel-%1.lock").arg(uid));
    } else {
        folder = QDir(tempDir).filePath(QStringLiteral("kestrel-%1").arg(uid));
        PathInfo info = probe(folder);
        // A second probe is needed because makePrivateFolder also returns true when something was
        // there already, and that must pass folderProblem as well.
        if (!info.exists && makePrivateFolder(folder))
            info = probe(folder);
        if (const QString problem = folderProblem(folder, info, uid); !problem.isEmpty())
            return {QString(), problem};
        file = QDir(folder).filePath(QStringLiteral("kestrel.lock"));
    }
    // A missing lock file is fine here, as QLockFile creates it.
    const PathInfo lock = probe(file);
    if (lock.exists && (!lock.isFile || lock.owner != uid))
        return {QString(), QStringLiteral("%1 is not a lock file of this user.")
                               .arg(QDir::toNativeSeparators(file))};
    return {file, QString()};
}

PathInfo pathInfo(const QString& path)
{
    PathInfo info;
    struct stat st;
    // Every failure of lstat, also one for lack of rights on a parent folder, reads as a path that
    // does not exist.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return info;
    info.exists = true;
    info.isFolder = S_ISDIR(st.st_mode);
    info.isFile = S_ISREG(st.st_mode);
    info.owner = st.st_uid;
    info.mode = st.st_mode & 07777;
    return info;
}

bool makePrivateFolder(const QString& folder)
{
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 || errno == EEXIST;
}

// Constructor and destructor are defined here because unique_ptr needs the complete QLockFile to
// delete it, and the header only declares that class.
InstanceLock::InstanceLock() = default;
InstanceLock::~InstanceLock() = default;

InstanceLock::Result InstanceLock::take(const QString& runtimeDir, const QString& tempDir)
{
    // An object that holds the lock keeps it, whatever folders a later call names.
    if (m_lock)
        return Result::Taken;
    m_problem.clear();
    const LockPlace place =
        chooseLockPlace(runtimeDir, tempDir, ::getuid(), pathInfo, makePrivateFolder);
    if (place.file.isEmpty()) {
        m_problem = place.problem;
        return Result::NotChecked;
    }
    auto lock = std::make_unique<QLockFile>(place.file);
    // With 0 a lock never becomes stale by age, only when its process is gone. Qt's default of 30
    // seconds would let a second copy take the lock from one that still runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        m_lock = std::move(lock);
        return Result::Taken;
    }
    if (lock->error() == QLockFile::LockFailedError)
        return Result::HeldByAnother;
    m_problem = QStringLiteral("The lock file %1 cannot be made.")
                    .arg(QDir::toNativeSeparators(place.file));
    return Result::NotChecked;
}

} // namespace kestrel
