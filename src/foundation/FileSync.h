#pragma once

#include <QString>

namespace kestrel::filesync {

// What makes a confirmed write last through a power cut: the file's data on the disk, and the
// folder's entry of a file that was made or renamed into place. Each returns false with the
// system's reason in error when the disk refuses; a file system that has nothing to sync
// (EINVAL) counts as synced.

// The data of the open file fd (with its size).
bool syncFileData(int fd, QString* error);

// The folder that holds path, so that a name made or renamed there stays.
bool syncFolderOf(const QString& path, QString* error);

// The system's text for an errno value ("No space left on device").
QString systemError(int code);

} // namespace kestrel::filesync
