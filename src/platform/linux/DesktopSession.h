#pragma once

#include "platform/Platform.h"

#include <QDBusConnection>
#include <QVariantList>
#include <functional>
#include <vector>

namespace kestrel {

// One method of a session manager on the session bus.
struct SessionManagerCall
{
    QString service;
    QString path;
    QString interface;
    QString method;
    QVariantList arguments;
};

// A desktop's session manager: the bus name it holds while its session runs, and the calls that
// end the session, in the order tried; a call its version does not serve gives way to the next.
struct SessionManager
{
    QString desktop; // for messages
    QString runningName;
    std::vector<SessionManagerCall> calls;
};

// The session managers of GNOME (which MATE serves too), KDE Plasma, Xfce and LXQt, with the
// calls for one kind of end. Each ends the session the way the desktop's own menu does: every
// program is asked first, and may save its work or refuse, and where the desktop has a
// confirmation of its own it is shown (Xfce and MATE have none for a restart: their dialog
// of all choices is shown instead). A restart of the session is a logout: the display manager
// then starts a new one.
std::vector<SessionManager> sessionManagers(SessionEnd kind);

// Requests to the session manager of the running desktop (the desktops' own session
// interfaces on the session bus). No call starts a service that is not running already, except
// a desktop's own confirmation dialog once its session manager is known to run.
class DesktopSession
{
public:
    // A confirmation dialog may be open all that time before the answer comes.
    static constexpr int kAnswerTimeoutMs = 10 * 60 * 1000;

    explicit DesktopSession(QDBusConnection sessionBus, int answerTimeoutMs = kAnswerTimeoutMs);

    // found is false when no known session manager runs: nothing was asked. Otherwise error is
    // empty when the session manager took the request, else why it did not.
    void requestSessionEnd(SessionEnd kind,
                           std::function<void(bool found, const QString& error)> done);

    static QString noAnswerText();

private:
    QDBusConnection m_bus;
    int m_timeoutMs;
};

} // namespace kestrel
