/*
 * Decides what a button starts, without starting it. A program button's command is taken apart as
 * text, while an accessory is looked up through the find function passed in. planDesktopLaunch
 * follows the desktop's settings and planAccessoryLaunch walks the built-in list; the first
 * borrows the second when an application needs a terminal and the user has none set up. An empty
 * result means that no plan could be made.
 */
#include "bar/LaunchPlan.h"

#include "bar/DefaultApps.h"
#include "programs/ProgramEntry.h"

#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace kestrel {

LaunchPlan planProgramLaunch(const QString& command)
{
    const ProgramEntry entry = parseProgramEntry(command);
    LaunchPlan plan;
    // A path without a leading slash, the empty one included, is not searched for; its plan only
    // beeps.
    if (!entry.programPath.startsWith(QLatin1Char('/'))) {
        plan.beepOnly = true;
        return plan;
    }
    plan.program = entry.programPath;
    plan.arguments = QProcess::splitCommand(entry.parameters);
    // Taken from the text of the path alone, so /opt/tool/run gives /opt/tool whether or not it
    // exists.
    plan.workingDirectory = QFileInfo(entry.programPath).path();
    return plan;
}

const std::vector<Accessory>& accessories()
{
    // The order of the choices is the order of preference. The role names are also compared in
    // roleApplication and planDesktopLaunch, so a renamed role must change there too. The list is
    // static because accessoryFor hands out pointers into it.
    static const std::vector<Accessory> list{
        {4,
         QStringLiteral("calculator"),
         {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"}},
        {5,
         QStringLiteral("word processor"),
         {"lowriter", "abiword", "calligrawords", "focuswriter", "libreoffice --writer"}},
        {6,
         QStringLiteral("file manager"),
         {"nautilus", "dolphin", "thunar", "nemo", "caja", "pcmanfm-qt", "pcmanfm", "xfe"}},
        {7,
         QStringLiteral("terminal"),
         {"x-terminal-emulator", "gnome-terminal", "konsole", "xfce4-terminal", "mate-terminal",
          "qterminal", "lxterminal", "xterm"}},
        {14,
         QStringLiteral("text editor"),
         {"gnome-text-editor", "gedit", "kate", "kwrite", "mousepad", "pluma", "xed", "featherpad",
          "leafpad", "xedit"}},
    };
    return list;
}

const Accessory* accessoryFor(int index)
{
    for (const Accessory& a : accessories())
        if (a.index == index)
            return &a;
    return nullptr;
}

std::optional<LaunchPlan> planAccessoryLaunch(const Accessory& accessory,
                                              const std::function<QString(const QString&)>& find,
                                              const QString& homeDirectory)
{
    for (const QString& choice : accessory.choices) {
        QStringList words = QProcess::splitCommand(choice);
        // takeFirst leaves only the arguments in words: "libreoffice --writer" looks up
        // libreoffice and keeps --writer. A choice must therefore not be empty, as there would be
        // no first word to take.
        const QString path = find(words.takeFirst());
        if (path.isEmpty())
            continue;
        return LaunchPlan{false, path, words, homeDirectory};
    }
    return std::nullopt;
}

std::optional<LaunchPlan> planDesktopLaunch(const Accessory& accessory,
                                            const DesktopFolders& folders,
                                            const std::function<QString(const QString&)>& find,
                                            const QString& homeDirectory)
{
    const QString terminalRole = QStringLiteral("terminal");
    // The terminal is settled before roleApplication is asked, because that function knows no such
    // role and would return nothing.
    if (accessory.role == terminalRole) {
        const QStringList terminal = userTerminal(folders, find);
        if (terminal.isEmpty())
            return std::nullopt;
        return LaunchPlan{false, terminal.first(), terminal.mid(1), homeDirectory};
    }
    const auto application = roleApplication(accessory.role, folders, find);
    if (!application)
        return std::nullopt;
    QStringList terminal;
    if (application->entry.terminal) {
        terminal = userTerminal(folders, find);
        const auto& known = accessories();
        const auto terminals = std::find_if(
            known.begin(), known.end(), [&](const Accessory& a) { return a.role == terminalRole; });
        // The known terminals are tried only when the user's own is missing. If they fail too,
        // terminal stays empty and applicationCommand returns nothing, so this application gets no
        // plan.
        if (terminal.isEmpty() && terminals != known.end()) {
            if (const auto plan = planAccessoryLaunch(*terminals, find, homeDirectory))
                terminal = QStringList{plan->program} + plan->arguments;
        }
    }
    const auto command = applicationCommand(*application, terminal, find, homeDirectory);
    if (!command)
        return std::nullopt;
    return LaunchPlan{false, command->program, command->arguments, command->workingDirectory};
}

// A lower-case "a", an empty setting or one with a blank after the letter matches nothing.
std::optional<SessionEnd> exitRequestFor(const QString& exitOption)
{
    if (exitOption == QLatin1String("A"))
        return SessionEnd::Reboot;
    if (exitOption == QLatin1String("B"))
        return SessionEnd::Restart;
    if (exitOption == QLatin1String("C"))
        return SessionEnd::Logout;
    return std::nullopt;
}

} // namespace kestrel
