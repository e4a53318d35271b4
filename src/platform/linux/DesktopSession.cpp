/*
 * Asks the running desktop to log out or restart by way of its session manager on D-Bus.
 * requestSessionEnd lists the names on the bus, takes the first known manager among them and hands
 * its calls to tryNext, which sends them one at a time, going on only when a call is not served.
 * Everything after the first check runs asynchronously from the event loop, and the outcome
 * reaches the caller through done: found is false when no known manager was seen, and an empty
 * error with found true means that a call was accepted.
 */
#include "platform/linux/DesktopSession.h"

#include "platform/linux/DBusAnswer.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <memory>

namespace kestrel {

namespace {

const QString kGnome = QStringLiteral("org.gnome.SessionManager");
const QString kKsmServer = QStringLiteral("org.kde.ksmserver");
const QString kXfce = QStringLiteral("org.xfce.SessionManager");
const QString kLxqt = QStringLiteral("org.lxqt.session");

SessionManagerCall gnome(const char* method, QVariantList arguments = {})
{
    return {kGnome, QStringLiteral("/org/gnome/SessionManager"), kGnome,
            QString::fromLatin1(method), std::move(arguments)};
}

SessionManagerCall xfce(const char* method, QVariantList arguments)
{
    return {kXfce, QStringLiteral("/org/xfce/SessionManager"),
            QStringLiteral("org.xfce.Session.Manager"), QString::fromLatin1(method),
            std::move(arguments)};
}

SessionManagerCall lxqt(const char* method)
{
    return {kLxqt, QStringLiteral("/LXQtSession"), kLxqt, QString::fromLatin1(method), {}};
}

// Plasma's confirmation, then the logout of older Plasma versions (confirmation asked for),
// then Plasma's logout without confirmation.
std::vector<SessionManagerCall> plasma(bool reboot)
{
    const QString prompt = QStringLiteral("org.kde.LogoutPrompt");
    const QString shutdown = QStringLiteral("org.kde.Shutdown");
    return {
        {prompt,
         QStringLiteral("/LogoutPrompt"),
         prompt,
         reboot ? QStringLiteral("promptReboot") : QStringLiteral("promptLogout"),
         {}},
        // confirm: yes; type: reboot or none (a logout); mode: the default.
        {kKsmServer,
         QStringLiteral("/KSMServer"),
         QStringLiteral("org.kde.KSMServerInterface"),
         QStringLiteral("logout"),
         {1, reboot ? 1 : 0, -1}},
        {shutdown,
         QStringLiteral("/Shutdown"),
         shutdown,
         reboot ? QStringLiteral("logoutAndReboot") : QStringLiteral("logout"),
         {}},
    };
}

// The errors of a call that this version of the session manager does not serve.
bool notServed(const QDBusError& error)
{
    // These errors mean that the request was not taken up, so the next call can be tried without
    // asking twice. Any other error ends the attempt.
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::InvalidArgs:
    case QDBusError::InvalidSignature:
        return true;
    default:
        // A confirmation dialog that cannot be started.
        return error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
    }
}

// The state of one request, shared by the reply handlers of its successive calls. Each handler
// holds a reference, which keeps it alive until the last reply has been dealt with.
struct Attempt
{
    QDBusConnection bus;
    int timeoutMs;
    SessionManager manager;
    std::size_t next = 0;
    QString lastError;
    std::function<void(bool, const QString&)> done;
};

// Sends the call at next and returns at once; the reply decides whether to finish or to come back
// here for the following one. For a GNOME restart, Reboot goes out first; if it is not served,
// next is already 1 and Shutdown follows; if that fails the same way, next equals the size 2 and
// the last error is reported.
void tryNext(std::shared_ptr<Attempt> attempt)
{
    if (attempt->next == attempt->manager.calls.size()) {
        attempt->done(true, QStringLiteral("The session manager of %1 did not take the request: "
                                           "%2")
                                .arg(attempt->manager.desktop, attempt->lastError));
        return;
    }
    const SessionManagerCall& c = attempt->manager.calls[attempt->next++];
    QDBusMessage message = QDBusMessage::createMethodCall(c.service, c.path, c.interface, c.method);
    // The bus may start a service other than the manager itself, such as Plasma's logout prompt,
    // which need not be running beforehand.
    message.setArguments(c.arguments);
    // Only the session manager found running is called, and a dialog of its desktop.
    message.setAutoStartService(c.service != attempt->manager.runningName);
    auto* watcher =
        new QDBusPendingCallWatcher(attempt->bus.asyncCall(message, attempt->timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, attempt] {
        // The watcher has no parent, so it must delete itself; deleteLater is needed because its
        // own signal is still being delivered.
        watcher->deleteLater();
        if (!watcher->isError()) {
            attempt->done(true, QString());
            return;
        }
        const QDBusError error = watcher->error();
        if (notServed(error)) {
            attempt->lastError = errorText(error);
            // A missing reply does not lead here: the first call may still be showing its dialog,
            // and another could ask the user a second time.
            tryNext(attempt);
        } else if (isNoAnswer(error)) {
            attempt->done(true, DesktopSession::noAnswerText());
        } else {
            attempt->done(true, errorText(error));
        }
    });
}

} // namespace

// The order counts in both lists: the first manager whose name is on the bus is used, and its
// calls are tried from first to last.
std::vector<SessionManager> sessionManagers(SessionEnd kind)
{
    const bool reboot = kind == SessionEnd::Reboot;
    return {
        // Mode 0 of Logout: with the confirmation. MATE's manager has no Reboot: its Shutdown
        // dialog offers the restart.
        {QStringLiteral("GNOME"), kGnome,
         reboot ? std::vector{gnome("Reboot"), gnome("Shutdown")}
                : std::vector{gnome("Logout", {0u})}},
        {QStringLiteral("KDE Plasma"), kKsmServer, plasma(reboot)},
        // Logout(show the dialog, let programs save their state).
        {QStringLiteral("Xfce"), kXfce, {xfce("Logout", {true, true})}},
        {QStringLiteral("LXQt"), kLxqt, {lxqt(reboot ? "reboot" : "logout")}},
    };
}

DesktopSession::DesktopSession(QDBusConnection sessionBus, int answerTimeoutMs)
    : m_bus(std::move(sessionBus)), m_timeoutMs(answerTimeoutMs)
{}

QString DesktopSession::noAnswerText()
{
    return QStringLiteral("The desktop's session manager did not answer.");
}

void DesktopSession::requestSessionEnd(SessionEnd kind,
                                       std::function<void(bool found, const QString& error)> done)
{
    // Here done runs before this method returns, unlike in all other cases.
    if (!m_bus.isConnected()) {
        done(false, QString());
        return;
    }
    // The names on the bus tell which session manager runs, without starting any.
    const QDBusMessage list = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListNames"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(list));
    // The handler captures copies instead of this, so the reply can still be handled after the
    // DesktopSession is gone. The configured timeout is passed on for the manager's calls; the
    // listing itself uses Qt's default.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, kind, bus = m_bus, timeoutMs = m_timeoutMs, done = std::move(done)] {
                         watcher->deleteLater();
                         // A failed listing counts as an empty one and so ends as no manager
                         // found, with no error text.
                         const QStringList names =
                             watcher->isError()
                                 ? QStringList()
                                 : watcher->reply().arguments().value(0).toStringList();
                         for (SessionManager& manager : sessionManagers(kind)) {
                             if (!names.contains(manager.runningName))
                                 continue;
                             tryNext(std::make_shared<Attempt>(
                                 Attempt{bus, timeoutMs, std::move(manager), 0, QString(), done}));
                             // Managers further down are not tried, even if the chosen one
                             // refuses.
                             return;
                         }
                         done(false, QString());
                     });
}

} // namespace kestrel
