/*
 * Checks how userVolumes reduces a mount table to the volumes offered to a user. The tables are
 * built by hand with mount(), so the result does not depend on the machine running the tests.
 * mountPoints() compares which volumes remain and in what order; the other fields are then checked
 * by index, which relies on that order.
 */
#include "platform/linux/Volumes.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

QStringList mountPoints(const QList<Volume>& volumes)
{
    QStringList points;
    for (const Volume& v : volumes)
        points << v.mountPoint;
    return points;
}

// The parameters come in a different order from the fields: MountEntry takes the device before the
// type.
MountEntry mount(const char* point, const char* type, const char* device = "/dev/sda1",
                 const char* label = "")
{
    return {QString::fromUtf8(point), QString::fromUtf8(device), QString::fromUtf8(type),
            QString::fromUtf8(label)};
}

TEST(Volumes, OnlyTheVolumesAUserPicksFrom)
{
    const QList<MountEntry> table = {
        mount("/proc", "proc", "proc"),
        mount("/sys", "sysfs", "sysfs"),
        mount("/dev", "devtmpfs", "udev"),
        mount("/run", "tmpfs", "tmpfs"),
        mount("/run/user/1000", "tmpfs", "tmpfs"),
        mount("/sys/fs/cgroup", "cgroup2", "cgroup2"),
        mount("/home", "ext4", "/dev/sda2", "home"),
        mount("/media/alice/STICK", "vfat", "/dev/sdb1", "STICK"),
        mount("/run/media/bob/DISC", "iso9660", "/dev/sr0"),
        mount("/snap/core/1", "squashfs", "/dev/loop0"),
        mount("/var/lib/docker/overlay2/x", "overlay", "overlay"),
        mount("/data", "xfs", "/dev/sdc1"),
        mount("/", "ext4", "/dev/sda1"),
        mount("/tmp", "tmpfs", "tmpfs"),
    };
    const QList<Volume> volumes = userVolumes(table, QStringLiteral("/home"));
    // The result is ordered by mount point, not by table row: "/" is near the end of the table but
    // comes first here.
    EXPECT_EQ(mountPoints(volumes),
              (QStringList{"/", "/data", "/home", "/media/alice/STICK", "/run/media/bob/DISC"}));
    EXPECT_EQ(volumes[2].label, "home");
    EXPECT_EQ(volumes[1].label, "/dev/sdc1") << "a volume without a name shows its device";
    EXPECT_FALSE(volumes[0].removable);
    EXPECT_TRUE(volumes[3].removable);
    EXPECT_TRUE(volumes[4].removable);
}

TEST(Volumes, TheRootAndTheHomeVolumeStayWhateverTheirType)
{
    // In a container the root is an overlay and the home folder may live on a tmpfs.
    const QList<MountEntry> table = {mount("/", "overlay", "overlay"),
                                     mount("/root", "tmpfs", "tmpfs"),
                                     mount("/", "ext4", "/dev/vda")};
    const QList<Volume> volumes = userVolumes(table, QStringLiteral("/root"));
    // Three rows give two volumes, because both rows for "/" become one.
    EXPECT_EQ(mountPoints(volumes), (QStringList{"/", "/root"}));
    EXPECT_EQ(volumes[0].fileSystem, "ext4") << "the last mount over a folder is what it shows";
}

} // namespace
