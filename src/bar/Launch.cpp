#include "bar/Launch.h"

#include "bar/DefaultApps.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/RawBytes.h"
#include "programs/ProgramEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

LaunchPlan planProgramLaunch(const QString& command)
{
    const ProgramEntry entry = parseProgramEntry(command);
    LaunchPlan plan;
    if (!entry.programPath.startsWith(QLatin1Char('/'))) {
        plan.beepOnly = true;
        return plan;
    }
    plan.program = entry.programPath;
    plan.arguments = QProcess::splitCommand(entry.parameters);
    plan.workingDirectory = QFileInfo(entry.programPath).path();
    return plan;
}

const std::vector<Accessory>& accessories()
{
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

namespace {

void launchFailed(App& app, Form1& bar)
{
    app.platform.beep();
    app.platform.messageBox(&bar, kLaunchFailedText, kLaunchFailedTitle, MessageIcon::None,
                            MessageButtons::Ok);
}

// The program and its folder are looked up by their bytes, which need not be UTF-8; Qt's file
// classes could not find them.
bool isFolder(const QString& path)
{
    struct stat st;
    return ::stat(encodeRawBytes(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isProgramFile(const QString& path)
{
    const QByteArray name = encodeRawBytes(path);
    struct stat st;
    return ::stat(name.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(name.constData(), X_OK) == 0;
}

bool start(App& app, const LaunchPlan& plan)
{
    if (!isFolder(plan.workingDirectory) || !isProgramFile(plan.program))
        return false;
    QString error;
    return app.platform.startProgram(plan.program, plan.arguments, plan.workingDirectory, &error);
}

} // namespace

void launchProgram(App& app, Form1& bar, int slot)
{
    const LaunchPlan plan = planProgramLaunch(app.shared.ProgramCommand[slot]);
    if (plan.beepOnly)
        app.platform.beep();
    else if (!start(app, plan))
        launchFailed(app, bar);
}

void launchAccessory(App& app, Form1& bar, int index)
{
    const Accessory* accessory = accessoryFor(index);
    if (!accessory)
        return;
    auto find = [&app](const QString& name) { return app.platform.findExecutable(name); };
    // The program the desktop is set up to use comes first; the known programs are the
    // fallback.
    auto plan =
        planDesktopLaunch(*accessory, app.platform.desktopFolders(), find, QDir::homePath());
    if (!plan)
        plan = planAccessoryLaunch(*accessory, find, QDir::homePath());
    if (!plan) {
        QStringList names;
        for (const QString& choice : accessory->choices)
            names << QProcess::splitCommand(choice).first();
        app.platform.beep();
        app.platform.messageBox(&bar,
                                QStringLiteral("No %1 is installed.\n\nKestrel starts the %1 that "
                                               "the desktop is set to use, or else the first of "
                                               "these programs that it finds: %2.")
                                    .arg(accessory->role, names.join(QStringLiteral(", "))),
                                kLaunchFailedTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    if (!start(app, *plan))
        launchFailed(app, bar);
}

void ExitAction(App& app, Form1& bar)
{
    bar.hide();
    const auto request = exitRequestFor(app.shared.Exit_Option);
    if (!request) {
        app.platform.messageBox(
            nullptr,
            QStringLiteral("The exit button is set to \"%1\", which is not one of A, B or C, so "
                           "nothing was asked of the system.\n\nChoose an exit option in the "
                           "setup dialog.")
                .arg(app.shared.Exit_Option),
            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        MakeTopmost(app, bar);
        return;
    }
    static const char* const what[] = {"restart the computer", "end the session",
                                       "end the session"};
    const QString action = QString::fromLatin1(what[static_cast<int>(*request)]);
    QPointer<Form1> guard(&bar);
    app.platform.requestSessionEnd(*request, [&app, guard, action](const SessionEndAnswer& answer) {
        if (!guard)
            return;
        if (answer.error.isEmpty()) {
            // The desktop's session manager asks every program before the session ends, this
            // one too, and the user may still cancel there: the bar stays until then.
            if (answer.byDesktop)
                MakeTopmost(app, *guard);
            else
                guard->quitProgram();
            return;
        }
        app.platform.messageBox(
            nullptr, QStringLiteral("Kestrel could not %1.\n\n%2").arg(action, answer.error),
            kAppTitle, MessageIcon::Exclamation, MessageButtons::Ok);
        MakeTopmost(app, *guard);
    });
}

} // namespace kestrel
