/*
 * Finds installed applications by ID, by MIME type or by category in the freedesktop.org folders.
 * desktopFoldersFrom turns environment values into the set of folders that the three searches
 * take. The search by MIME type first reads the association lists of every level, then resolves
 * the IDs they name through findApplication; the search by category walks the applications folders
 * itself. Both end in loadApplication, which drops entries that are hidden or whose program is not
 * installed. Folders are taken in order of precedence, and the first file found for an ID hides
 * later ones even when it is unusable.
 */
#include "platform/MimeApps.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

namespace kestrel {

namespace {

constexpr qint64 kMaxEntryBytes = 256 * 1024;
// mimeinfo.cache of a full desktop runs to a few hundred kilobytes.
constexpr qint64 kMaxListBytes = 8 * 1024 * 1024;
// Bounds the recursion of fileOfId, which can branch at each dash of an ID.
constexpr int kMaxIdDepth = 8;
// Counts the files of all folders in one call of firstApplicationIn, not of each folder.
constexpr int kMaxScannedEntries = 20000;

const QString kApplications = QStringLiteral("/applications");

// A file that is missing, unreadable or over the limit gives the same empty result as an empty
// one; it is never cut short and half used. The limit on read also holds if the file grows after
// the size check.
QByteArray readSmallFile(const QString& path, qint64 limit)
{
    if (!QFileInfo(path).isFile()) // not a folder, pipe or device
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > limit)
        return {};
    return file.read(limit);
}

// Relative folders are left out, not resolved. cleanPath takes off a closing slash, so that names
// can be joined with one "/".
QStringList absoluteFolders(const QString& value)
{
    QStringList folders;
    for (const QString& folder : value.split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder))
            folders.append(QDir::cleanPath(folder));
    }
    return folders;
}

QString absoluteFolder(const QString& value, const QString& fallback)
{
    // An unset, empty or relative value gives the fallback.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

// The values of mimeType's key in each group of an INI-style list file ("a;b;" split, blanks
// trimmed); the first occurrence of the key in a group counts.
QHash<QString, QStringList> valuesFor(const QByteArray& bytes, const QString& mimeType)
{
    QHash<QString, QStringList> groups;
    QString text = QString::fromUtf8(bytes);
    // A byte order mark would stick to the first line and keep its group header from being
    // recognised.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QString group;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Splitting at "\r" too handles files with Windows line ends.
        for (QStringView part : line.split(u'\r')) {
            part = part.trimmed();
            if (part.isEmpty() || part.startsWith(u'#'))
                continue;
            if (part.startsWith(u'[') && part.endsWith(u']')) {
                group = part.sliced(1, part.size() - 2).toString();
                continue;
            }
            const qsizetype equals = part.indexOf(u'=');
            // An entry in groups means the key was already met in this group, so later ones are
            // passed over. A key that was met with an empty list counts as well.
            if (equals <= 0 || groups.contains(group) ||
                part.first(equals).trimmed().compare(mimeType, Qt::CaseInsensitive) != 0)
                continue;
            QStringList ids;
            for (QStringView id : part.sliced(equals + 1).split(u';')) {
                id = id.trimmed();
                if (!id.isEmpty())
                    ids.append(id.toString());
            }
            groups.insert(group, ids);
        }
    }
    return groups;
}

bool validId(const QString& id)
{
    // The suffix ".desktop" has 8 characters, so a longer size means there is a name before it.
    return id.endsWith(QLatin1String(".desktop")) && id.size() > 8 && !id.contains(u'/') &&
           !id.startsWith(u'.');
}

// The file of an ID below one applications folder, each "-" also tried as a subfolder.
QString fileOfId(const QString& folder, const QString& id, int depth)
{
    const QString direct = folder + u'/' + id;
    if (QFileInfo::exists(direct))
        return direct;
    if (depth >= kMaxIdDepth)
        return {};
    // For a-b-c.desktop this tries c.desktop or deeper splits below a-b only after b-c.desktop
    // below a has failed. The search starts at 1 and stops before the last character, so neither
    // the folder nor the rest is empty.
    for (qsizetype dash = id.indexOf(u'-', 1); dash > 0 && dash < id.size() - 1;
         dash = id.indexOf(u'-', dash + 1)) {
        const QString sub = folder + u'/' + id.first(dash);
        if (QFileInfo(sub).isDir()) {
            const QString found = fileOfId(sub, id.sliced(dash + 1), depth + 1);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// The user's own folder comes first; this order decides which of several files with the same ID
// counts.
QStringList applicationFolders(const DesktopFolders& folders)
{
    QStringList result;
    if (!folders.dataHome.isEmpty())
        result.append(folders.dataHome + kApplications);
    for (const QString& dir : folders.dataDirs)
        result.append(dir + kApplications);
    return result;
}

// An absolute path must be an executable file, and a bare name is left to find. A relative path
// with a slash is refused, as it would depend on the current folder.
bool installed(const QString& program, const FindProgram& find)
{
    if (program.isEmpty())
        return false;
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !program.contains(u'/') && !find(program).isEmpty();
}

// needle, when given, must occur in the file: a cheap look before the whole entry is parsed.
std::optional<DesktopApplication> loadApplication(const QString& id, const QString& file,
                                                  const FindProgram& find,
                                                  const QByteArray& needle = {})
{
    const QByteArray bytes = readSmallFile(file, kMaxEntryBytes);
    // The default needle is empty and occurs in any text, so callers without one skip no entry
    // here.
    if (bytes.isEmpty() || !bytes.contains(needle))
        return std::nullopt;
    DesktopEntry entry = parseDesktopEntry(bytes);
    // NoDisplay is not tested here: such an entry may still be a default for a MIME type, and only
    // firstApplicationIn passes over it.
    if (entry.type != u"Application" || entry.hidden || !installed(execProgram(entry.exec), find) ||
        (!entry.tryExec.isEmpty() && !installed(entry.tryExec, find)))
        return std::nullopt;
    return DesktopApplication{id, file, std::move(entry)};
}

// What the lists of one level say about one MIME type.
struct Level
{
    QStringList defaults; // the desktop-specific lists' first, then mimeapps.list's
    QStringList added;
    QStringList removed;
    QStringList cached; // mimeinfo.cache, at data levels
};

const QString kDefaultGroup = QStringLiteral("Default Applications");
const QString kAddedGroup = QStringLiteral("Added Associations");
const QString kRemovedGroup = QStringLiteral("Removed Associations");
const QString kCacheGroup = QStringLiteral("MIME Cache");

Level readLevel(const QString& folder, bool dataLevel, const QStringList& desktops,
                const QString& mimeType)
{
    Level level;
    // The desktop-specific lists add defaults only; their added and removed groups are not read.
    // They go in ahead of the general list, in the order of the desktops.
    for (const QString& desktop : desktops) {
        const QString file = folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
        level.defaults +=
            valuesFor(readSmallFile(file, kMaxListBytes), mimeType).value(kDefaultGroup);
    }
    const auto general = valuesFor(
        readSmallFile(folder + QStringLiteral("/mimeapps.list"), kMaxListBytes), mimeType);
    level.defaults += general.value(kDefaultGroup);
    level.added = general.value(kAddedGroup);
    level.removed = general.value(kRemovedGroup);
    if (dataLevel) {
        level.cached =
            valuesFor(readSmallFile(folder + QStringLiteral("/mimeinfo.cache"), kMaxListBytes),
                      mimeType)
                .value(kCacheGroup);
    }
    return level;
}

} // namespace

DesktopFolders desktopFoldersFrom(const std::function<QString(const char*)>& lookup,
                                  const QString& home)
{
    DesktopFolders folders;
    folders.configHome = absoluteFolder(lookup("XDG_CONFIG_HOME"),
                                        QDir::cleanPath(home + QStringLiteral("/.config")));
    folders.configDirs = absoluteFolders(lookup("XDG_CONFIG_DIRS"));
    if (folders.configDirs.isEmpty())
        folders.configDirs = {QStringLiteral("/etc/xdg")};
    folders.dataHome = absoluteFolder(lookup("XDG_DATA_HOME"),
                                      QDir::cleanPath(home + QStringLiteral("/.local/share")));
    folders.dataDirs = absoluteFolders(lookup("XDG_DATA_DIRS"));
    if (folders.dataDirs.isEmpty())
        folders.dataDirs = {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")};
    for (const QString& name : lookup("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts)) {
        // A name becomes part of a file name: nothing that leaves the folder.
        if (!name.contains(u'/') && name != u"." && name != u"..")
            folders.currentDesktops.append(name.toLower());
    }
    folders.terminal = lookup("TERMINAL");
    return folders;
}

std::optional<DesktopApplication> findApplication(const QString& id, const DesktopFolders& folders,
                                                  const FindProgram& find)
{
    if (!validId(id))
        return std::nullopt;
    for (const QString& folder : applicationFolders(folders)) {
        const QString file = fileOfId(folder, id, 0);
        // The search ends at the first folder that has the file, even when loadApplication then
        // rejects it. That lets a user's entry with Hidden=true switch off the system's entry of
        // the same ID.
        if (!file.isEmpty())
            return loadApplication(id, file, find);
    }
    return std::nullopt;
}

std::optional<DesktopApplication> defaultApplicationFor(const QString& mimeType,
                                                        const DesktopFolders& folders,
                                                        const FindProgram& find)
{
    std::vector<Level> levels;
    QStringList configLevels;
    if (!folders.configHome.isEmpty())
        configLevels.append(folders.configHome);
    configLevels += folders.configDirs;
    for (const QString& folder : std::as_const(configLevels))
        levels.push_back(readLevel(folder, false, folders.currentDesktops, mimeType));
    // Data levels follow all config levels, so what the config folders say outranks them.
    for (const QString& folder : applicationFolders(folders))
        levels.push_back(readLevel(folder, true, folders.currentDesktops, mimeType));

    // Remembers failures as well as finds, so an ID named in several lists is looked up once. The
    // reference that application returns points into the hash and must be used before the next new
    // ID is inserted.
    QHash<QString, std::optional<DesktopApplication>> loaded;
    auto application = [&](const QString& id) -> const std::optional<DesktopApplication>& {
        auto it = loaded.find(id);
        if (it == loaded.end())
            it = loaded.insert(id, findApplication(id, folders, find));
        return *it;
    };

    // Three passes over all levels: a default at the lowest level still beats an added association
    // at the highest, and the cache comes last. Each pass collects the removals afresh from the
    // top, so that a removal at a lower level does not affect a higher one. Here a level's own
    // removals are joined first and strike its own defaults too.
    QSet<QString> removed;
    for (const Level& level : levels) {
        removed.unite(QSet<QString>(level.removed.begin(), level.removed.end()));
        for (const QString& id : level.defaults) {
            if (!removed.contains(id) && application(id))
                return application(id);
        }
    }
    removed.clear();
    for (const Level& level : levels) {
        for (const QString& id : level.added) {
            if (!removed.contains(id) && application(id))
                return application(id);
        }
        // Joined only after the level's added IDs were tried, unlike in the other two passes: an
        // ID both added and removed at one level stays added there, and is barred from the levels
        // below.
        removed.unite(QSet<QString>(level.removed.begin(), level.removed.end()));
    }
    removed.clear();
    for (const Level& level : levels) {
        // Cached IDs are checked against the removals of their own level and of all levels above.
        removed.unite(QSet<QString>(level.removed.begin(), level.removed.end()));
        for (const QString& id : level.cached) {
            if (!removed.contains(id) && application(id))
                return application(id);
        }
    }
    return std::nullopt;
}

std::optional<DesktopApplication>
firstApplicationIn(const QString& category, const DesktopFolders& folders, const FindProgram& find)
{
    QSet<QString> seen;
    int scanned = 0;
    for (const QString& folder : applicationFolders(folders)) {
        QList<std::pair<QString, QString>> entries; // ID, file
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        const QDir base(folder);
        while (it.hasNext() && scanned < kMaxScannedEntries) {
            const QString file = it.next();
            // The reverse of fileOfId: the file kde/foo.desktop below the folder has the ID
            // kde-foo.desktop.
            entries.append({base.relativeFilePath(file).replace(u'/', u'-'), file});
            ++scanned;
        }
        // Directory order is arbitrary; sorting makes the choice repeatable. With equal IDs the
        // path decides, and as "-" sorts before "/", a-b.desktop comes before a/b.desktop, the
        // same preference as in fileOfId.
        std::sort(entries.begin(), entries.end());
        for (const auto& [id, file] : std::as_const(entries)) {
            if (seen.contains(id))
                continue;
            // Marked before loading, so that an entry rejected here still hides the same ID in
            // later folders.
            seen.insert(id);
            // The category serves as needle to skip most parsing. It may also occur elsewhere in
            // the file, so the parsed list is still checked for an exact match.
            auto app = loadApplication(id, file, find, category.toUtf8());
            if (app && !app->entry.noDisplay && app->entry.categories.contains(category))
                return app;
        }
    }
    return std::nullopt;
}

} // namespace kestrel
