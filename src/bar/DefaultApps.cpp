/*
 * Turns an accessory role into a command that is ready to run. roleApplication picks the desktop
 * entry, userTerminal the terminal, and applicationCommand joins the two into a program, its
 * arguments and a folder. The last two resolve their first word through resolveProgram, so a
 * program that is not found gives an empty result, which callers take as the sign to fall back.
 */
#include "bar/DefaultApps.h"

#include <QDir>
#include <QFileInfo>

namespace kestrel {

namespace {

// A program named by a command: a full path as it is, a bare name through find.
QString resolveProgram(const QString& program, const FindProgram& find)
{
    if (QDir::isAbsolutePath(program)) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable() ? program : QString();
    }
    // A relative path such as bin/tool is refused, as it is neither a full path nor a bare name to
    // look up.
    if (program.isEmpty() || program.contains(u'/'))
        return {};
    return find(program);
}

} // namespace

QStringList userTerminal(const DesktopFolders& folders, const FindProgram& find)
{
    QStringList words = splitExec(folders.terminal);
    if (!words.isEmpty()) {
        const QString program = resolveProgram(words.first(), find);
        if (!program.isEmpty()) {
            words.first() = program;
            return words;
        }
    }
    // Reached when the setting is empty and also when its program is not found; its arguments are
    // then dropped with it.
    const QString debian = find(QStringLiteral("x-terminal-emulator"));
    return debian.isEmpty() ? QStringList() : QStringList{debian};
}

std::optional<DesktopApplication>
roleApplication(const QString& role, const DesktopFolders& folders, const FindProgram& find)
{
    if (role == u"calculator")
        return firstApplicationIn(QStringLiteral("Calculator"), folders, find);
    const char* mimeType = role == u"text editor"      ? "text/plain"
                           : role == u"file manager"   ? "inode/directory"
                           : role == u"word processor" ? "application/vnd.oasis.opendocument.text"
                                                       : nullptr;
    if (!mimeType)
        return std::nullopt;
    return defaultApplicationFor(QLatin1String(mimeType), folders, find);
}

std::optional<DesktopCommand> applicationCommand(const DesktopApplication& application,
                                                 const QStringList& terminal,
                                                 const FindProgram& find, const QString& home)
{
    QStringList words = execArguments(application.entry, application.file);
    if (words.isEmpty())
        return std::nullopt;
    const QString program = resolveProgram(words.first(), find);
    if (program.isEmpty())
        return std::nullopt;
    words.first() = program;
    const QString folder = application.entry.path.isEmpty() ? home : application.entry.path;
    if (!application.entry.terminal)
        return DesktopCommand{program, words.mid(1), folder};
    if (terminal.isEmpty())
        return std::nullopt;
    // With the terminal {/usr/bin/xterm} and the words {/usr/bin/top, -d, 5}, xterm gets the
    // arguments -e, /usr/bin/top, -d and 5.
    return DesktopCommand{terminal.first(),
                          terminal.mid(1) + QStringList{QStringLiteral("-e")} + words, folder};
}

} // namespace kestrel
