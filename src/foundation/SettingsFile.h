#pragma once

#include "foundation/FileSync.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <sys/types.h>

class QIODevice;

namespace kestrel::settingsfile {

// The settings file on disk: read only when it is a regular file of sane size, replaced
// whole and atomically when written.

// A settings file is a few kilobytes; anything larger than this is not one.
inline constexpr qint64 kMaxSize = 1024 * 1024;

// What a path leads to, links followed: enough to tell whether a file changed since it was
// last read.
struct Stamp
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
    gid_t group = 0;
    qint64 size = 0;
    qint64 modifiedNs = 0;
    qint64 changedNs = 0;

    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const QString& path);

// Nanoseconds since the epoch on the clock that file times use.
qint64 nowNs();

enum class ReadStatus
{
    Read,
    Missing,    // nothing at the path (a dangling link included)
    NotRegular, // a folder, FIFO, device or socket: never opened for reading or replaced
    TooLarge,   // larger than kMaxSize: never read or replaced
    Failed      // could not be read for another reason, given in problem
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray content;
    Stamp stamp;
    QString problem;
};

// Reads the file without ever blocking on a FIFO or reading more than maxSize + 1 bytes.
ReadResult readFile(const QString& path, qint64 maxSize = kMaxSize);

using filesync::FinalTarget;
using filesync::finalTarget;

// Writes all of data to the device. Stops at the first write that fails or makes no progress
// and gives the device's reason.
FileResult writeAll(QIODevice& device, const QByteArray& data);

// Stands a device between the writer and the file it writes; tests give one that fails.
using DeviceFilter = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;

// Replaces the file at path with data through a temporary file beside it, so that the old
// file stays whole until the new one is complete and on disk; the folder is synced after the
// rename, so that the rename is on disk too. When the file exists (as existing describes it),
// the new one gets its owner and permissions; a file this user may not write is not replaced
// (for root: one whose mode lets nobody write). On any failure before the rename the old file
// is left as it was and the temporary file is removed; the result says why.
FileResult replaceFile(const QString& path, const QByteArray& data, const Stamp& existing,
                       const DeviceFilter& filter = {});

// The temporary files that replaceFile leaves when the program is killed while writing
// ("Kestrel.ini.tmp-" and six letters or digits) are removed at the next start by this.
using filesync::removeStaleTemporaryFiles;

} // namespace kestrel::settingsfile
