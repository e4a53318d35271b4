/*
 * Finds the icons of a file by first looking at its bytes and only then at its executable bit.
 * Data recognised as an icon file goes to the in-memory functions; any other executable is looked
 * up as a Linux program, which has one icon at most. Counting and loading share this choice, so
 * their answers follow the same rules.
 */
#include "platform/linux/icons/FileIcons.h"

#include "platform/linux/icons/DesktopIcons.h"
#include "platform/linux/icons/IconResources.h"

#include <QFile>
#include <QFileInfo>

namespace kestrel::icons {

namespace {

// The bytes of a file: mapped (only the pages looked at are read), or a bounded read when the
// file system cannot map.
class FileBytes
{
public:
    explicit FileBytes(const QString& path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            return;
        const qint64 size = qMin(m_file.size(), kMaxMappedBytes);
        // A file that cannot be opened or reports no size leaves the view empty.
        if (size <= 0)
            return;
        if (const uchar* mapped = m_file.map(0, size)) {
            m_view = QByteArrayView(mapped, size);
            return;
        }
        m_copy = m_file.read(qMin(size, kMaxReadBytes));
        m_view = m_copy;
    }

    // Points into the mapping or m_copy, so it is valid only while this object lives.
    QByteArrayView view() const { return m_view; }

private:
    QFile m_file; // unmaps when destroyed
    QByteArray m_copy;
    QByteArrayView m_view;
};

enum class FileKind
{
    None,
    Windows,
    LinuxProgram
};

FileKind kindOf(const QFileInfo& info, const FileBytes& bytes)
{
    // The content is asked first, so a Windows program that carries the executable bit is not
    // taken for a Linux one.
    if (detectIconFileKind(bytes.view()) != IconFileKind::Unknown)
        return FileKind::Windows;
    return info.isExecutable() ? FileKind::LinuxProgram : FileKind::None;
}

} // namespace

int countIcons(const QString& path)
{
    // Pipes, devices and folders are never opened: opening a pipe could block.
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile())
        return 0;
    const FileBytes bytes(path);
    switch (kindOf(info, bytes)) {
    case FileKind::Windows:
        return countIconsInData(bytes.view());
    case FileKind::LinuxProgram:
        // The icon is really loaded here, so a count of 1 means that it could be drawn.
        return programIcon(info.absoluteFilePath()).isNull() ? 0 : 1;
    case FileKind::None:
        break;
    }
    return 0;
}

QImage loadIcon(const QString& path, int index)
{
    const QFileInfo info(path);
    if (path.isEmpty() || index < 0 || !info.isFile())
        return {};
    const FileBytes bytes(path);
    switch (kindOf(info, bytes)) {
    case FileKind::Windows:
        return loadIconFromData(bytes.view(), index);
    case FileKind::LinuxProgram:
        return index == 0 ? programIcon(info.absoluteFilePath()) : QImage();
    case FileKind::None:
        break;
    }
    return {};
}

} // namespace kestrel::icons
