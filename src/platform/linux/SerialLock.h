#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <sys/types.h>

namespace kestrel {

// The lock files through which the serial programs of a machine share its ports: before a
// program opens a device it makes the file LCK..<device> in the lock folder, the device named
// without "/dev/" and with "/" as "_" ("LCK..ttyS0", "LCK..pts_3"), holding its process id. A
// lock whose process still runs means the port is in use; a lock whose process has ended is
// left from a crash and may be taken over.
//
// Process ids are read in each form serial programs write: ten characters and a newline
// ("     18869\n", the usual one), four bytes in the machine's order (old programs), and Qt's
// own (the id on a line of its own, then lines with the program and the host). Ours is the
// usual form followed by the lines Qt's programs look for, so that they too see who holds
// the port instead of taking the lock of a program they cannot name.

// "/run/lock", where this system keeps the lock files ("/var/lock" leads there).
QString defaultSerialLockFolder();

// The lock file of a device: "<folder>/LCK..pts_3" for "/dev/pts/3".
QString serialLockPath(const QString& lockFolder, const QString& devicePath);

// The process id a lock file's bytes name, or 0 when they name none in any known form.
pid_t serialLockOwner(const QByteArray& content);

// What our lock file holds for process pid of the program with that file name on that host.
QByteArray serialLockContent(pid_t pid, const QString& programName, const QString& hostName);

// Whether a process of that id exists (one of another user's included).
bool processRuns(pid_t pid);

// A lock held by this program; destroying it removes the lock file, unless someone else's
// file has taken its place meanwhile.
class SerialLock
{
public:
    // Takes the lock of the device: makes the lock file, after removing one left by a process
    // that has ended. Returns null with the reason in *error when the device is locked by a
    // process that runs (this program included), the lock file names no process (it may be
    // being written; nobody can tell whose it is), or the file cannot be made.
    static std::unique_ptr<SerialLock> take(const QString& lockFolder, const QString& devicePath,
                                            QString* error);
    ~SerialLock();
    SerialLock(const SerialLock&) = delete;
    SerialLock& operator=(const SerialLock&) = delete;

    QString path() const { return m_path; }

private:
    SerialLock(QString path, dev_t device, ino_t inode)
        : m_path(std::move(path)), m_device(device), m_inode(inode)
    {}

    QString m_path;
    dev_t m_device;
    ino_t m_inode;
};

} // namespace kestrel
