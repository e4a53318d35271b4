/*
 * Turns a dropped file into the fields of a program button. A program file needs only its path,
 * while a desktop entry is parsed, its command split into program and parameters, and the program
 * located. A failure is returned as text in refusal, so nothing here talks to the user.
 */
#include "programs/DroppedProgram.h"

#include "platform/DesktopEntry.h"

namespace kestrel {

namespace {

QString fileNameOf(const QString& path)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) keeps the whole text.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

bool isWindowsProgramName(const QString& fileName)
{
    for (const char* ending : {".exe", ".com", ".bat"}) {
        if (fileName.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

bool isDesktopEntryName(const QString& fileName)
{
    return fileName.endsWith(QLatin1String(".desktop"));
}

ProgramEntryFields programFileFields(const QString& path)
{
    ProgramEntryFields fields;
    fields.programPath = path;
    fields.iconNumber = 1;
    fields.title = programTitle(fileNameOf(path));
    return fields;
}

DesktopEntryProgram desktopEntryFields(QByteArrayView text, const QString& entryPath,
                                       const std::function<QString(const QString&)>& findExecutable)
{
    DesktopEntryProgram result;
    const QString name = fileNameOf(entryPath);
    const DesktopEntry entry = parseDesktopEntry(text);
    QStringList arguments =
        entry.type == u"Application" ? execArguments(entry, entryPath) : QStringList();
    // Covers both an entry of another type and one whose command yields no words; takeFirst()
    // below needs at least one.
    if (arguments.isEmpty()) {
        result.refusal =
            QStringLiteral("\"%1\" is no desktop entry that starts a program.").arg(name);
        return result;
    }
    QString program = arguments.takeFirst();
    // An absolute path is kept as it stands and a bare name is looked up. A relative path with a
    // folder, such as "bin/tool", has no known base and becomes empty, hence refused.
    if (!program.startsWith(QLatin1Char('/')))
        program = program.contains(QLatin1Char('/')) ? QString() : findExecutable(program);
    if (program.isEmpty()) {
        // program is empty by now, so the command is split again to name what the entry asked for.
        result.refusal =
            QStringLiteral("The desktop entry \"%1\" starts \"%2\", which is not installed.")
                .arg(name, execArguments(entry, entryPath).constFirst());
        return result;
    }
    result.fields.programPath = program;
    // Left unset when empty, because a set but empty value would still add a blank after the path.
    if (const QString parameters = joinParameters(arguments); !parameters.isEmpty())
        result.fields.parameters = parameters;
    QString title = entry.name;
    // ".desktop" has 8 characters: "editor.desktop" gives "editor".
    if (title.trimmed().isEmpty())
        title = isDesktopEntryName(name) ? name.chopped(8) : name;
    result.fields.title = programTitle(title);
    result.namesIcon = !entry.icon.isEmpty();
    result.fields.iconNumber = result.namesIcon ? 1 : 0;
    return result;
}

} // namespace kestrel
