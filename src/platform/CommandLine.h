#pragma once

#include <QString>
#include <QStringList>

// The program's command line, read before anything looks for a display: its own options, and
// the options of the Qt toolkit, which are accepted here and read by Qt itself later.
namespace kestrel {

struct CommandLine
{
    enum class Action
    {
        Run,
        Help,    // text: the options
        HelpAll, // text: the options and those of the Qt toolkit
        Version,
        Error // text: what is wrong, in one line
    };
    Action action = Action::Run;
    QString text;
};

// The arguments with the program's name first. "-name" and "--name" are the same option, as
// in Qt. A word that is not an option is an error: the program takes no arguments. The usage
// line of the help names the program as QCoreApplication does, when one exists.
CommandLine readCommandLine(const QStringList& arguments, const QString& description);

} // namespace kestrel
