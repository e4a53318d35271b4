#include "programs/ProgramDrop.h"

#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/RawBytes.h"
#include "programs/DroppedProgram.h"
#include "programs/EntryWriter.h"

#include <QSysInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

// Desktop entries are small; a larger file is no entry worth reading.
constexpr qsizetype kMaxDesktopEntryBytes = 256 * 1024;

// Files are looked at by their bytes, which need not be UTF-8.
bool isRegularFile(const QString& path)
{
    struct stat st;
    return ::stat(encodeRawBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool mayRun(const QString& path)
{
    return ::access(encodeRawBytes(path).constData(), X_OK) == 0;
}

QString fileNameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// The bytes of a small regular file; nothing for anything else. A file that turns out to be
// a pipe or a device once opened is not read, so the drop cannot block.
std::optional<QByteArray> readSmallFile(const QString& path)
{
    const int fd = ::open(encodeRawBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> result;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxDesktopEntryBytes) {
        QByteArray bytes(kMaxDesktopEntryBytes + 1, Qt::Uninitialized);
        qsizetype total = 0;
        for (;;) {
            const ssize_t n = ::read(fd, bytes.data() + total, bytes.size() - total);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            total += n;
            if (total == bytes.size())
                break;
        }
        if (total <= kMaxDesktopEntryBytes) {
            bytes.truncate(total);
            result = bytes;
        }
    }
    ::close(fd);
    return result;
}

QString localPath(const QUrl& url)
{
    // Some file managers name this machine as the host.
    const QString host = url.host();
    if (!url.isLocalFile() ||
        !(host.isEmpty() || host == u"localhost" || host == QSysInfo::machineHostName()))
        return QString();
    // The path's bytes as the file manager wrote them, percent-encoded.
    return decodeRawBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

} // namespace

QString droppedProgramFile(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        const QString path = localPath(url);
        if (path.isEmpty() || !isRegularFile(path))
            continue;
        const QString name = fileNameOf(path);
        if (isDesktopEntryName(name) || mayRun(path) || isWindowsProgramName(name))
            return path;
    }
    return QString();
}

bool defineProgramFromFile(App& app, QWidget* parent, int slot, const QString& path)
{
    Platform& platform = app.platform;
    const QString name = fileNameOf(path);
    ProgramEntryFields fields;
    if (isDesktopEntryName(name)) {
        const std::optional<QByteArray> text = readSmallFile(path);
        const DesktopEntryProgram program =
            text ? desktopEntryFields(*text, path,
                                      [&platform](const QString& executable) {
                                          return platform.findExecutable(executable);
                                      })
                 : DesktopEntryProgram{{},
                                       QStringLiteral("\"%1\" could not be read as a desktop "
                                                      "entry.")
                                           .arg(displayRawBytes(name)),
                                       false};
        if (!program.refusal.isEmpty()) {
            platform.messageBox(parent, program.refusal, kAppTitle, MessageIcon::Exclamation,
                                MessageButtons::Ok);
            return false;
        }
        fields = program.fields;
        // The loader finds the entry's icon through the desktop entries that start the
        // program, or the theme's icon named like it; icon number 1 is that one icon.
        if (!program.namesIcon && platform.iconCount(fields.programPath) > 0)
            fields.iconNumber = 1;
    } else {
        fields = programFileFields(path);
        if (platform.iconCount(path) == 0)
            fields.iconNumber = 0;
    }
    return writeProgramEntry(app.settings, platform, parent, slot, fields);
}

} // namespace kestrel
