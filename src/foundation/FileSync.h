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

// A file replaced whole is written first to a temporary file beside it, named after the file,
// the mark ".tmp-" and six letters or digits: a name no user gives a copy of a file (as
// ".backup" could be taken for six random letters), so that a start after a kill can tell
// such files and remove them.

// The file a path finally names once its symbolic links are followed, the last one possibly
// dangling; empty with the reason when the links go round in a loop.
QString finalTarget(const QString& path, QString* error);

// The name pattern of the temporary file for target, as QTemporaryFile takes it:
// "<folder>/<name>.tmp-XXXXXX".
QString temporaryFileTemplate(const QString& target);

// Removes the temporary files that writes of the file at path leave when the program is
// killed while writing: those named after the file its links lead to, in that file's folder,
// last changed more than maxAgeSeconds ago; nothing else. Returns how many were removed.
int removeStaleTemporaryFiles(const QString& path, qint64 maxAgeSeconds = 60);

} // namespace kestrel::filesync
