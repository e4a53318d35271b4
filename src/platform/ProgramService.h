#pragma once

#include "platform/PlatformTypes.h"

#include <QString>
#include <QStringList>
#include <functional>

namespace kestrel {

// This program's own life, the programs it starts, and the desktop session.
class ProgramService
{
public:
    virtual ~ProgramService() = default;

    // Takes the per-user instance lock. Returns true when another running copy holds it.
    virtual bool previousInstanceRunning() = 0;
    // Why the last check could not tell whether another copy runs (no lock could be taken);
    // empty when it could.
    virtual QString instanceCheckProblem() const = 0;
    // Ends the program: every window goes and the event loop stops.
    virtual void endProgram(int exitCode) = 0;

    // The full path of an installed program found by name on the search path, or empty.
    virtual QString findExecutable(const QString& name) const = 0;
    // The desktop's folders and names from which its default applications are found.
    virtual DesktopFolders desktopFolders() const = 0;
    // Starts a program detached, with an argument list (never through a shell). On failure
    // returns false and says why.
    virtual bool startProgram(const QString& program, const QStringList& arguments,
                              const QString& workingDirectory, QString* error) = 0;
    // Asks the desktop's session manager to end the session, or the system when no session
    // manager runs; done is told how the request was answered.
    virtual void requestSessionEnd(SessionEnd kind,
                                   std::function<void(const SessionEndAnswer& answer)> done) = 0;
};

} // namespace kestrel
