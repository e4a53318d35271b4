#pragma once

#include <QString>

namespace kestrel {

// How a file operation of the writers went: no problem when it was done, otherwise why, in
// words for the user (often the system's own: "No space left on device"). The reads of the
// settings file and the book writer give their problem the same way.
struct FileResult
{
    QString problem;
    bool ok() const { return problem.isEmpty(); }
};

} // namespace kestrel

namespace kestrel::filesync {

// What makes a confirmed write last through a power cut: the file's data on the disk, and the
// folder's entry of a file that was made or renamed into place. Each gives the system's reason
// when the disk refuses; a file system that has nothing to sync (EINVAL) counts as synced.

// The data of the open file fd (with its size).
FileResult syncFileData(int fd);

// The folder that holds path, so that a name made or renamed there stays.
FileResult syncFolderOf(const QString& path);

// The system's text for an errno value ("No space left on device").
QString systemError(int code);

// A file replaced whole is written first to a temporary file beside it, named after the file,
// the mark ".tmp-" and six letters or digits: a name no user gives a copy of a file (as
// ".backup" could be taken for six random letters), so that a start after a kill can tell
// such files and remove them.

// The file a path finally names once its symbolic links are followed, the last one possibly
// dangling; no path, and the reason, when the links go round in a loop.
struct FinalTarget
{
    QString path;
    QString problem;
};
FinalTarget finalTarget(const QString& path);

// The name pattern of the temporary file for target, as QTemporaryFile takes it:
// "<folder>/<name>.tmp-XXXXXX".
QString temporaryFileTemplate(const QString& target);

// Removes the temporary files that writes of the file at path leave when the program is
// killed while writing: those named after the file its links lead to, in that file's folder,
// last changed more than maxAgeSeconds ago; nothing else. Returns how many were removed.
int removeStaleTemporaryFiles(const QString& path, qint64 maxAgeSeconds = 60);

} // namespace kestrel::filesync
