#pragma once

#include "platform/MimeApps.h"

#include <QString>
#include <QStringList>
#include <optional>

// The programs the desktop is set up to use for the accessory buttons' roles, and how a desktop
// entry is started: an argument list, never a shell.
namespace kestrel {

struct DesktopCommand
{
    QString program; // a full path
    QStringList arguments;
    QString workingDirectory;

    bool operator==(const DesktopCommand&) const = default;
};

// The terminal the user chose: $TERMINAL (a program, maybe with arguments, split by the Exec
// quoting rules), else Debian's x-terminal-emulator; the program as find resolves it, first.
// Empty when neither is installed.
QStringList userTerminal(const DesktopFolders& folders, const FindProgram& find);

// The application of an accessory role: the default application of text/plain for "text
// editor", of inode/directory for "file manager", of application/vnd.oasis.opendocument.text
// for "word processor", the first of the Calculator category for "calculator". Nothing for
// other roles or when there is none.
std::optional<DesktopApplication>
roleApplication(const QString& role, const DesktopFolders& folders, const FindProgram& find);

// The command that starts an application without files: its Exec arguments with the field codes
// filled or dropped (execArguments), the program resolved by find unless it is a full path, in
// the entry's Path or else in home. A Terminal=true entry runs inside terminal (program and
// arguments, as userTerminal gives them) by the x-terminal-emulator convention: the terminal's
// words, "-e", then the program and its arguments, each a word of its own. Nothing when the
// program is not installed, or the entry needs a terminal and terminal is empty.
std::optional<DesktopCommand> applicationCommand(const DesktopApplication& application,
                                                 const QStringList& terminal,
                                                 const FindProgram& find, const QString& home);

} // namespace kestrel
