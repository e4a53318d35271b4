/*
 * Asks the login manager over D-Bus to reboot or to end the session, without blocking the caller.
 * requestSessionEnd picks the request, call builds the message, and whenAnswered sends it and
 * routes the reply to the next step or the error text to done. Without a session id in the
 * environment two calls are chained, the second sent from the first one's reply handler. Replies
 * arrive through the event loop, so it must be running.
 */
#include "platform/linux/Login1.h"

#include "platform/linux/DBusAnswer.h"

#include <QCoreApplication>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QVariant>

namespace kestrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.login1");
const QString kManager = QStringLiteral("/org/freedesktop/login1");
const QString kManagerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString kSessionInterface = QStringLiteral("org.freedesktop.login1.Session");

QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // Without it the policy agent may not ask for a password, and the request is refused.
    message.setInteractiveAuthorizationAllowed(true);
    return message;
}

} // namespace

Login1::Login1(QDBusConnection bus, int answerTimeoutMs)
    : m_bus(std::move(bus)), m_timeoutMs(answerTimeoutMs)
{}

QString Login1::noAnswerText()
{
    return QStringLiteral("The login manager did not answer.");
}

namespace {

// Sends the call and hands its reply to then; errors go to done as their message.
void whenAnswered(const QDBusConnection& bus, int timeoutMs, const QDBusMessage& message,
                  std::function<void(const QDBusMessage&)> then,
                  std::function<void(const QString&)> done)
{
    // Has no parent, so it lives until its own finished handler disposes of it; the callbacks are
    // stored in that connection and live as long.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, then = std::move(then), done = std::move(done)] {
                         // Deferred because this runs inside the watcher's own signal, and the
                         // reply or error is still read from it below.
                         watcher->deleteLater();
                         if (!watcher->isError()) {
                             then(watcher->reply());
                             return;
                         }
                         const QDBusError error = watcher->error();
                         if (isNoAnswer(error))
                             done(Login1::noAnswerText());
                         else
                             done(errorText(error));
                     });
}

} // namespace

void Login1::requestSessionEnd(SessionEnd kind, std::function<void(const QString& error)> done)
{
    // On this path done runs before the function returns, while the others call it later, so
    // callers must cope with both.
    if (!m_bus.isConnected()) {
        done(QStringLiteral("The system message bus cannot be reached: %1")
                 .arg(m_bus.lastError().message()));
        return;
    }
    // A reply without an error is the acceptance itself; its content is not looked at.
    auto accepted = [done](const QDBusMessage&) { done(QString()); };
    if (kind == SessionEnd::Reboot) {
        // The argument is login1's own "interactive" flag.
        whenAnswered(m_bus, m_timeoutMs, call(kManager, kManagerInterface, "Reboot", {true}),
                     accepted, done);
        return;
    }
    // The session this program runs in: named by the login manager's environment, or found
    // from our process.
    const QString session = qEnvironmentVariable("XDG_SESSION_ID");
    // An unset variable and an empty one both read as empty and lead to the lookup by process id.
    if (!session.isEmpty()) {
        whenAnswered(m_bus, m_timeoutMs,
                     call(kManager, kManagerInterface, "TerminateSession", {session}), accepted,
                     done);
        return;
    }
    // Copied so that the reply handler does not capture this: the Login1 object may be gone by the
    // time the answer comes.
    const QDBusConnection bus = m_bus;
    const int timeoutMs = m_timeoutMs;
    whenAnswered(
        m_bus, m_timeoutMs,
        call(kManager, kManagerInterface, "GetSessionByPID",
             {QVariant::fromValue(static_cast<uint>(QCoreApplication::applicationPid()))}),
        [bus, timeoutMs, accepted, done](const QDBusMessage& reply) {
            // value(0) yields an invalid variant when the reply has no arguments, so such a reply
            // ends as an empty path too.
            const auto path = reply.arguments().value(0).value<QDBusObjectPath>().path();
            if (path.isEmpty()) {
                done(QStringLiteral("The login manager does not know this session."));
                return;
            }
            // Sent to the session's own object, not the manager. It gets the full timeout again,
            // so with the default 600000 ms the two steps together can take up to 20 minutes.
            whenAnswered(bus, timeoutMs, call(path, kSessionInterface, "Terminate"), accepted,
                         done);
        },
        done);
}

} // namespace kestrel
