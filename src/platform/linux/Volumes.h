#pragma once

#include "platform/PlatformTypes.h"

#include <QList>
#include <QString>

namespace kestrel {

// One line of the mount table.
struct MountEntry
{
    QString mountPoint;
    QString device;
    QString fileSystem;
    QString label;
};

// The volumes a user picks files from, out of the mount table: the root, the volume of the home
// folder and every other volume of a real file system, without pseudo file systems (/proc,
// /sys, tmpfs, cgroups, ...) and without the system's own mount points under /proc, /sys,
// /dev, /run (but /run/media), /snap and /var/lib. The root comes first, then the others by
// mount point; volumes under /media, /run/media and /mnt count as removable.
QList<Volume> userVolumes(const QList<MountEntry>& mounts, const QString& homeMountPoint);

} // namespace kestrel
