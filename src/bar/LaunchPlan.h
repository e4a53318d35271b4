#pragma once

#include "platform/PlatformTypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace kestrel {

// How a command is to be started: a beep for a command that is not a full path, or the
// program with its arguments and working directory.
struct LaunchPlan
{
    bool beepOnly = false;
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// A program button's command: a full path (starting with "/"), then a blank and the
// parameters, split into arguments at blanks and tabs. Only double quotes group: text between
// them, blanks included, joins the argument it stands in (a"b c"d is "ab cd"), three in a row
// stand for one literal double quote, and an empty pair gives no argument. Single quotes,
// backslashes and everything a shell would act on ($, `, ;, |, *) are plain characters, as
// entries made for the old system expect; no shell ever runs the command. The working
// directory is the program's folder.
LaunchPlan planProgramLaunch(const QString& command);

// The desktop program that plays an accessory's role: the first installed of a short list.
struct Accessory
{
    int index;           // the bar button
    QString role;        // "calculator", ...
    QStringList choices; // command lines, the program first
};
const std::vector<Accessory>& accessories();
const Accessory* accessoryFor(int index);
// The plan for the first installed choice, or nothing when none is installed.
std::optional<LaunchPlan> planAccessoryLaunch(const Accessory& accessory,
                                              const std::function<QString(const QString&)>& find,
                                              const QString& homeDirectory);
// The plan for the program the desktop is set up to use in the accessory's role
// (bar/DefaultApps.h): the user's terminal, or the application of the role, which runs in the
// user's terminal, else in the first installed of the known terminals, when its entry asks for
// one. Nothing when the desktop names no installed program for the role.
std::optional<LaunchPlan> planDesktopLaunch(const Accessory& accessory,
                                            const DesktopFolders& folders,
                                            const std::function<QString(const QString&)>& find,
                                            const QString& homeDirectory);

// The request the exit button makes for an exit setting; the comparison is exact.
std::optional<SessionEnd> exitRequestFor(const QString& exitOption);

} // namespace kestrel
