#include "platform/linux/icons/DesktopIcons.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <algorithm>

namespace kestrel::icons {

namespace {

constexpr qint64 kMaxDesktopFileBytes = 256 * 1024;
constexpr int kMaxDesktopFiles = 20000;

// A desktop entry that starts a program, with the program's file found once.
struct Application
{
    QString program;   // as Exec names it
    QString absolute;  // the file it names: its path, or the bare name found through PATH
    QString canonical; // that file with links resolved; empty when it does not exist
    QString icon;
};

Application resolveApplication(const QString& program)
{
    Application app;
    app.program = program;
    if (program.contains(u'/')) {
        if (QDir::isAbsolutePath(program))
            app.absolute = QFileInfo(program).absoluteFilePath();
    } else if (!program.isEmpty()) {
        app.absolute = QStandardPaths::findExecutable(program);
    }
    if (!app.absolute.isEmpty())
        app.canonical = QFileInfo(app.absolute).canonicalFilePath();
    return app;
}

// 2 when the application starts the program file itself, 1 when only the file names agree.
int matchRank(const Application& app, const QFileInfo& program)
{
    const QString canonical = program.canonicalFilePath();
    if ((!app.absolute.isEmpty() && app.absolute == program.absoluteFilePath()) ||
        (!canonical.isEmpty() && app.canonical == canonical))
        return 2;
    return QFileInfo(app.program).fileName() == program.fileName() ? 1 : 0;
}

// Every application entry of the XDG folders, earlier folders hiding later entries with the
// same desktop-file ID, in a stable order.
QList<Application> scanApplications()
{
    QList<Application> apps;
    QSet<QString> seenIds;
    int files = 0;
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& folder : folders) {
        QStringList paths;
        // The names are matched by hand: a name filter would bring the regular expression
        // compiler into the start of a bar with program buttons.
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext() && files < kMaxDesktopFiles) {
            const QString path = it.next();
            if (!path.endsWith(QLatin1String(".desktop"), Qt::CaseInsensitive))
                continue;
            paths.append(path);
            ++files;
        }
        paths.sort(); // a stable order among equally good matches
        const QDir base(folder);
        for (const QString& path : std::as_const(paths)) {
            // The desktop-file ID: the path below the folder with '/' as '-'.
            const QString id = base.relativeFilePath(path).replace(u'/', u'-');
            if (seenIds.contains(id))
                continue;
            seenIds.insert(id);
            QFile file(path);
            if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly) ||
                file.size() > kMaxDesktopFileBytes)
                continue;
            const DesktopEntry entry = parseDesktopEntry(file.read(kMaxDesktopFileBytes));
            if (entry.hidden || entry.type != u"Application" || entry.icon.isEmpty())
                continue;
            Application app = resolveApplication(execProgram(entry.exec));
            if (app.program.isEmpty())
                continue;
            app.icon = entry.icon;
            apps.append(app);
        }
    }
    return apps;
}

// Loading the icons of all program buttons asks for many programs in a row: the folders
// are read once for such a run instead of once per button.
const QList<Application>& applications()
{
    static QList<Application> cache;
    static QStringList cachedFolders;
    static QElapsedTimer age;
    const QStringList folders =
        QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    if (!age.isValid() || age.elapsed() > 5000 || folders != cachedFolders) {
        cache = scanApplications();
        cachedFolders = folders;
        age.start();
    }
    return cache;
}

} // namespace

QStringList desktopIconsFor(const QString& programPath)
{
    if (programPath.isEmpty())
        return {};
    const QFileInfo program(programPath);
    QStringList best, named;
    for (const Application& app : applications()) {
        const int rank = matchRank(app, program);
        if (rank == 2)
            best.append(app.icon);
        else if (rank == 1)
            named.append(app.icon);
    }
    return best + named;
}

} // namespace kestrel::icons
