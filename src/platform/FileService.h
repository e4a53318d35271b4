#pragma once

#include "platform/PlatformTypes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace kestrel {

// The program's folders, the volumes of the machine, and the file-open dialog.
class FileService
{
public:
    virtual ~FileService() = default;

    // The folder of the settings file (the counterpart of the Windows directory).
    virtual QString profileDirectory() const = 0;
    // The folder of the program's own data files; made on first use.
    virtual QString programDirectory() const = 0;
    // The Windows directory of the old program: on Linux the profile directory.
    virtual QString windowsDirectory() const = 0;

    // The mounted volumes a user would pick files from (no pseudo file systems), root first.
    virtual QList<Volume> mountedVolumes() = 0;
    // The volume that holds path and its free bytes; nothing when it cannot be found out.
    virtual std::optional<VolumeSpace> volumeSpace(const QString& path) = 0;

    // A modal file-open dialog: title, the folder it starts in, and name filters such as
    // "Backup sets (*.set)". Returns the chosen file's full path, or empty when cancelled.
    virtual QString openFileDialog(QWidget* parent, const QString& title,
                                   const QString& startFolder, const QStringList& filters) = 0;
};

} // namespace kestrel
