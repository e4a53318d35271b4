/*
 * Carries out what the bar's buttons ask for. The plans arrive as plain data, and the code here
 * runs them through the platform and reports failures in a message box. Program and accessory
 * launches both end in start, which checks the folder and the program before it asks the platform.
 * The exit takes another path: its answer comes back in a callback, which quits the program or
 * restores the bar.
 */
#include "bar/Launch.h"

#include "bar/LaunchPlan.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/LaunchTexts.h"
#include "foundation/Placement.h"
#include "platform/RawBytes.h"

#include <QDir>
#include <QPointer>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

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

// A folder usually carries the execute bit too, so the access test alone would let one through;
// the test for a regular file rules it out. stat follows links, so a link to a program passes.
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
    // A beep-only plan has no program and no folder. It must not reach start, which would refuse
    // it and bring up the failure message as well.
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
    // The fallback covers only a missing plan. A desktop program that was found but does not start
    // is reported as a failure, and the known programs are not tried after it.
    if (!plan)
        plan = planAccessoryLaunch(*accessory, find, QDir::homePath());
    if (!plan) {
        QStringList names;
        // Only the program's name is listed, so "libreoffice --writer" appears as libreoffice.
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
    // From here on, each path that keeps the program running while the bar exists has to end in
    // MakeTopmost, or the bar would stay hidden.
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
    // The request's numeric value is the index, so these words must stay in the order of
    // SessionEnd's values.
    static const char* const what[] = {"restart the computer", "end the session",
                                       "end the session"};
    const QString action = QString::fromLatin1(what[static_cast<int>(*request)]);
    // The answer may come after the bar is destroyed. The pointer is then null and the callback
    // does nothing, whereas a plain reference would dangle.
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
