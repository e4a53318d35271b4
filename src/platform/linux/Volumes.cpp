/*
 * Turns the mount table into the list of volumes to show a user, in one pass followed by a sort.
 * Entries are tested by file system type and by mount point, except that root and home pass
 * regardless. What remains becomes a Volume, marked removable by its place in the tree, and
 * replaces an earlier one at the same mount point. The path tests compare text only and never
 * touch the disk.
 */
#include "platform/linux/Volumes.h"

#include <QSet>
#include <algorithm>

namespace kestrel {

namespace {

bool isPseudoFileSystem(const QString& type)
{
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),
        QStringLiteral("sysfs"),
        QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),
        QStringLiteral("tmpfs"),
        QStringLiteral("ramfs"),
        QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"),
        QStringLiteral("pstore"),
        QStringLiteral("bpf"),
        QStringLiteral("debugfs"),
        QStringLiteral("tracefs"),
        QStringLiteral("configfs"),
        QStringLiteral("fusectl"),
        QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"),
        QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"),
        QStringLiteral("efivarfs"),
        QStringLiteral("nsfs"),
        QStringLiteral("rpc_pipefs"),
        QStringLiteral("nfsd"),
        QStringLiteral("squashfs"),
        QStringLiteral("fuse.gvfsd-fuse"),
        QStringLiteral("fuse.portal"),
    };
    return pseudo.contains(type);
}

bool under(const QString& path, const QString& folder)
{
    // The added slash keeps the match to whole path components: "/dev/shm" is under "/dev",
    // "/devices" is not.
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

bool isSystemMountPoint(const QString& path)
{
    // Has to come before the loop, where "/run" would also match "/run/media/user/stick" and hide
    // it.
    if (under(path, QStringLiteral("/run/media")))
        return false;
    for (const char* folder : {"/proc", "/sys", "/dev", "/run", "/snap", "/var/lib", "/boot"})
        if (under(path, QString::fromLatin1(folder)))
            return true;
    return false;
}

bool isRemovableMountPoint(const QString& path)
{
    // The folder itself does not count: "/mnt/usb" is removable, a volume mounted right on "/mnt"
    // is not.
    for (const char* folder : {"/media", "/run/media", "/mnt"})
        if (under(path, QString::fromLatin1(folder)) && path != QString::fromLatin1(folder))
            return true;
    return false;
}

} // namespace

QList<Volume> userVolumes(const QList<MountEntry>& mounts, const QString& homeMountPoint)
{
    QList<Volume> volumes;
    QSet<QString> seen;
    for (const MountEntry& m : mounts) {
        // Otherwise a root on squashfs or a home under "/var/lib" would be filtered out.
        const bool essential =
            m.mountPoint == QStringLiteral("/") || m.mountPoint == homeMountPoint;
        if (!essential && (isPseudoFileSystem(m.fileSystem) || isSystemMountPoint(m.mountPoint)))
            continue;
        // A folder mounted twice (bind mounts, a stacked mount) is one volume: the last one
        // mounted is what the folder shows.
        if (seen.contains(m.mountPoint)) {
            volumes.removeIf([&](const Volume& v) { return v.mountPoint == m.mountPoint; });
        }
        // Reached only by entries that were kept, so the set matches the mount points in volumes.
        seen.insert(m.mountPoint);
        volumes.append(Volume{m.mountPoint, m.label.isEmpty() ? m.device : m.label, m.fileSystem,
                              isRemovableMountPoint(m.mountPoint)});
    }
    std::stable_sort(volumes.begin(), volumes.end(), [](const Volume& a, const Volume& b) {
        const bool aRoot = a.mountPoint == QStringLiteral("/");
        const bool bRoot = b.mountPoint == QStringLiteral("/");
        if (aRoot != bRoot)
            return aRoot;
        return a.mountPoint < b.mountPoint;
    });
    return volumes;
}

} // namespace kestrel
