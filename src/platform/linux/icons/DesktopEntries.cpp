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

QString unescapeString(QStringView value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != u'\\' || i + 1 == value.size()) {
            result += c;
            continue;
        }
        const QChar next = value[++i];
        switch (next.unicode()) {
        case 's':
            result += u' ';
            break;
        case 'n':
            result += u'\n';
            break;
        case 't':
            result += u'\t';
            break;
        case 'r':
            result += u'\r';
            break;
        case '\\':
            result += u'\\';
            break;
        default: // keep escapes meant for the Exec quoting rules
            result += c;
            result += next;
            break;
        }
    }
    return result;
}

bool isEnvAssignment(const QString& word)
{
    const qsizetype equals = word.indexOf(u'=');
    return equals > 0 && !word.startsWith(u'-');
}

} // namespace

DesktopEntry parseDesktopEntry(QByteArrayView text)
{
    DesktopEntry entry;
    bool inMainGroup = false;
    bool seenType = false, seenExec = false, seenIcon = false, seenHidden = false;
    const QString content = QString::fromUtf8(text);
    for (QStringView line : QStringView(content).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inMainGroup = line == u"[Desktop Entry]";
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals <= 0)
            continue;
        const QStringView key = line.first(equals).trimmed();
        const QString value = unescapeString(line.sliced(equals + 1).trimmed());
        // The first occurrence of a key counts; localised keys like Icon[de] are other keys.
        if (key == u"Type" && !std::exchange(seenType, true))
            entry.type = value;
        else if (key == u"Exec" && !std::exchange(seenExec, true))
            entry.exec = value;
        else if (key == u"Icon" && !std::exchange(seenIcon, true))
            entry.icon = value;
        else if (key == u"Hidden" && !std::exchange(seenHidden, true))
            entry.hidden = value == u"true";
    }
    return entry;
}

QStringList splitExec(const QString& exec)
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote; // '"', '\'' or none
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quote == u'"') {
            if (c == u'\\' && i + 1 < exec.size() && QStringView(u"\"`$\\").contains(exec[i + 1]))
                word += exec[++i];
            else if (c == u'"')
                quote = QChar();
            else
                word += c;
        } else if (quote == u'\'') {
            if (c == u'\'')
                quote = QChar();
            else
                word += c;
        } else if (c == u' ' || c == u'\t' || c == u'\n') {
            if (inWord)
                words.append(std::exchange(word, QString()));
            inWord = false;
        } else {
            inWord = true;
            if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'\\' && i + 1 < exec.size())
                word += exec[++i];
            else
                word += c;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

QString execProgram(const QString& exec)
{
    const QStringList words = splitExec(exec);
    qsizetype first = 0;
    if (!words.isEmpty() && QFileInfo(words.first()).fileName() == u"env") {
        first = 1;
        while (first < words.size() && isEnvAssignment(words[first]))
            ++first;
    }
    return first < words.size() ? words[first] : QString();
}

namespace {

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
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext() && files < kMaxDesktopFiles) {
            paths.append(it.next());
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

int execMatch(const QString& execProgram, const QString& programPath)
{
    if (execProgram.isEmpty() || programPath.isEmpty())
        return 0;
    return matchRank(resolveApplication(execProgram), QFileInfo(programPath));
}

} // namespace kestrel::icons
