#include "maintenance/ToolStart.h"

#include "platform/Platform.h"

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

QString findTool(Platform& platform, const QString& name)
{
    const QString local = QDir(platform.programDirectory()).filePath(name);
    if (runnable(local))
        return QFileInfo(local).absoluteFilePath();
    const QString found = platform.findExecutable(name);
    return runnable(found) ? found : QString();
}

} // namespace kestrel
