#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QLockFile;

namespace kestrel {

// What is known of a path, a last symbolic link not followed.
struct PathInfo
{
    bool exists = false;
    bool isFolder = false;
    bool isFile = false; // a regular file
    uid_t owner = 0;
    mode_t mode = 0; // the permission bits
};

// Where the lock of the single-instance check lies, or why there is no such place.
struct LockPlace
{
    QString file;    // the lock file; empty when no place is ours
    QString problem; // what is wrong, for the user; empty when there is a place
};

// The lock goes into a folder that is ours alone: the session's runtime folder (runtimeDir,
// from XDG_RUNTIME_DIR) when it is set, else the folder "kestrel-<uid>" in the temporary
// folder, made with mode 0700 when it is missing. A folder is ours when it is a folder (not a
// link), belongs to uid and no other user may enter it; a runtime folder that is not ours is
// passed over for the temporary one. What stands in the temporary one's place and is not ours
// (another user's folder, a file, a link, a folder open to others) is never used and never
// taken for a running copy: the problem names it and says what is wrong. So is a lock file in
// the folder that is not a regular file of uid.
LockPlace chooseLockPlace(const QString& runtimeDir, const QString& tempDir, uid_t uid,
                          const std::function<PathInfo(const QString& path)>& probe,
                          const std::function<bool(const QString& folder)>& makePrivateFolder);

// The path as the system sees it (lstat).
PathInfo pathInfo(const QString& path);
// Makes the folder with mode 0700; true when it was made or something is there already.
bool makePrivateFolder(const QString& folder);

// The per-user lock that tells whether another copy of the program runs. A lock left by a
// copy that crashed (its process is gone) is taken over; a live copy keeps its lock however
// long it runs.
class InstanceLock
{
public:
    enum class Result
    {
        Taken,         // no other copy runs; the lock is held until this object goes
        HeldByAnother, // another running copy holds it
        NotChecked     // no lock could be taken: problem() says why
    };

    InstanceLock();
    ~InstanceLock();

    Result take(const QString& runtimeDir, const QString& tempDir);
    QString problem() const { return m_problem; }

private:
    std::unique_ptr<QLockFile> m_lock;
    QString m_problem;
};

} // namespace kestrel
