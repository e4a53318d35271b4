/*
 * Finds the file to start for a tool, taking a runnable copy in the program directory before
 * whatever the caller's search function returns.
 */
#include "maintenance/ToolStart.h"

#include <QDir>
#include <QFileInfo>

namespace kestrel {

namespace {

bool runnable(const QString& path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

} // namespace

QString findTool(const QString& programDirectory,
                 const std::function<QString(const QString&)>& find, const QString& name)
{
    const QString local = QDir(programDirectory).filePath(name);
    if (runnable(local))
        return QFileInfo(local).absoluteFilePath();
    // The result is checked again, so a folder or a non-executable file gives an empty path.
    const QString found = find(name);
    return runnable(found) ? found : QString();
}

} // namespace kestrel
