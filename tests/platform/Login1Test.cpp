/*
 * Checks the requests to the login manager for ending a session, without touching the real one.
 * The fixture opens a private D-Bus server in the same process, connects a client to it and
 * answers on the login manager's path with an object that records the calls. A test sets how that
 * object answers, makes a request through the client and compares the calls and the answer. An
 * empty answer means accepted, and other text is the reason for a failure. Since both ends live in
 * one thread, the event loop has to run for a call to be answered.
 */
#include "platform/linux/Login1.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <optional>

using namespace kestrel;

namespace {

// The login manager's side of a private connection: records each call and answers it as told.
class StandIn : public QDBusVirtualObject
{
public:
    enum class Answer
    {
        Accept,
        Refuse,
        Never,
        Late
    };
    Answer answer = Answer::Accept;
    int lateMs = 0;
    // Kept in order of arrival. A test with several cases has to clear it between them.
    QList<QDBusMessage> calls;

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        calls << message;
        // The reply is prepared before the choice of answer, so a prompt and a late acceptance
        // send the same thing. Only GetSessionByPID needs content: the path it returns is where
        // the following Terminate call must arrive.
        QDBusMessage reply = message.member() == QLatin1String("GetSessionByPID")
                                 ? message.createReply(QVariant::fromValue(QDBusObjectPath(
                                       QStringLiteral("/org/freedesktop/login1/session/_31"))))
                                 : message.createReply();
        switch (answer) {
        case Answer::Accept:
            connection.send(reply);
            break;
        case Answer::Refuse:
            connection.send(message.createErrorReply(
                QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                QStringLiteral("Interactive authentication required.")));
            break;
        // The call still counts as handled, so Qt sends no error of its own and the caller is left
        // waiting until its time runs out.
        case Answer::Never:
            break;
        case Answer::Late: {
            // The timer fires after this method has returned, so the connection and the reply are
            // captured by value.
            QDBusConnection c = connection;
            QTimer::singleShot(lateMs, [c, reply]() mutable { c.send(reply); });
            break;
        }
        }
        return true;
    }
};

class Login1Test : public ::testing::Test
{
protected:
    QDBusServer server;
    // Empty until the client has connected, because the server's end comes into being only with
    // the newConnection signal.
    std::optional<QDBusConnection> serverSide;
    StandIn standIn;
    std::optional<QDBusConnection> client;
    // Null when the variable is not set, which TearDown() tells apart from one set to an empty
    // text, so that the environment ends up as it was.
    QByteArray savedSession = qgetenv("XDG_SESSION_ID");

    void SetUp() override
    {
        ASSERT_TRUE(server.isConnected()) << server.lastError().message().toStdString();
        // The handler must be in place before the client connects, or the new connection would go
        // unnoticed. Registering with SubPath also covers the paths below, such as the session's
        // own, which the Terminate call uses.
        QObject::connect(&server, &QDBusServer::newConnection, [this](const QDBusConnection& c) {
            serverSide = c;
            serverSide->registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &standIn,
                                              QDBusConnection::SubPath);
        });
        client = QDBusConnection::connectToPeer(server.address(), QStringLiteral("login1-test"));
        ASSERT_TRUE(client->isConnected()) << client->lastError().message().toStdString();
        // The signal comes through the event loop. Without this wait a request could arrive before
        // the object that answers it is registered.
        ASSERT_TRUE(QTest::qWaitFor([this] { return serverSide.has_value(); }, 10000));
        // A session id from the desktop running the tests would change which calls are made, so
        // each test starts without one.
        qunsetenv("XDG_SESSION_ID");
    }
    void TearDown() override
    {
        // The connection is closed by its name, which the next test uses again.
        QDBusConnection::disconnectFromPeer(QStringLiteral("login1-test"));
        if (savedSession.isNull())
            qunsetenv("XDG_SESSION_ID");
        else
            qputenv("XDG_SESSION_ID", savedSession);
    }

    // Makes the request and waits for its answer; nullopt when none came within waitMs.
    std::optional<QString> request(SessionEnd kind, int timeoutMs = Login1::kAnswerTimeoutMs,
                                   int waitMs = 10000)
    {
        std::optional<QString> answer;
        // The Login1 object is a temporary and gone at the end of this statement, so the answer
        // has to arrive without it.
        Login1(*client, timeoutMs).requestSessionEnd(kind, [&](const QString& e) { answer = e; });
        static_cast<void>(QTest::qWaitFor([&] { return answer.has_value(); }, waitMs));
        return answer;
    }
    QStringList members() const
    {
        QStringList names;
        for (const QDBusMessage& m : standIn.calls)
            names << m.path() + QLatin1Char(' ') + m.interface() + QLatin1Char('.') + m.member();
        return names;
    }
};

TEST_F(Login1Test, EachRequestIsTheRightCallAndMayAskForAPassword)
{
    // Reboot is a single call, with true as the argument that allows a question for a password.
    // With a session id in the environment, one call names that session. Without an id, the
    // session is first looked up by process and then ended at the path that came back.
    const struct
    {
        SessionEnd kind;
        const char* session;
        QStringList calls;
        QVariantList lastArguments;
    } cases[] = {
        {SessionEnd::Reboot,
         nullptr,
         {"/org/freedesktop/login1 org.freedesktop.login1.Manager.Reboot"},
         {true}},
        {SessionEnd::Logout,
         "c7",
         {"/org/freedesktop/login1 org.freedesktop.login1.Manager.TerminateSession"},
         {QStringLiteral("c7")}},
        {SessionEnd::Restart,
         nullptr,
         {"/org/freedesktop/login1 org.freedesktop.login1.Manager.GetSessionByPID",
          "/org/freedesktop/login1/session/_31 org.freedesktop.login1.Session.Terminate"},
         {}},
    };
    for (const auto& c : cases) {
        // Without this the calls of the previous case would be compared as well.
        standIn.calls.clear();
        if (c.session)
            qputenv("XDG_SESSION_ID", c.session);
        else
            qunsetenv("XDG_SESSION_ID");
        EXPECT_EQ(request(c.kind), QString()) << "accepted";
        EXPECT_EQ(members(), c.calls);
        ASSERT_FALSE(standIn.calls.isEmpty());
        EXPECT_EQ(standIn.calls.last().arguments(), c.lastArguments);
        for (const QDBusMessage& m : standIn.calls) {
            EXPECT_TRUE(m.isInteractiveAuthorizationAllowed()) << m.member().toStdString();
            EXPECT_EQ(m.service(), QString()); // a private connection has no bus names
        }
    }
    // The list still holds the calls of the last case, the one that looks up its session. That
    // case must stay last for this check, which expects the lookup to carry this process's id as
    // an unsigned number.
    ASSERT_EQ(standIn.calls.size(), 2);
    EXPECT_EQ(standIn.calls.first().arguments(),
              QVariantList{QVariant::fromValue(uint(QCoreApplication::applicationPid()))});
}

TEST_F(Login1Test, ARefusalGivesItsReason)
{
    standIn.answer = StandIn::Answer::Refuse;
    // The caller gets the message of the error reply, not its D-Bus name.
    EXPECT_EQ(request(SessionEnd::Reboot), "Interactive authentication required.");
}

TEST_F(Login1Test, AnAnswerIsAwaitedAsLongAsTheBoundAndNoLonger)
{
    standIn.answer = StandIn::Answer::Late;
    standIn.lateMs = 400;
    // The reply comes after 400 ms, far inside the bound of 30000 ms, and must not be taken for a
    // failure.
    EXPECT_EQ(request(SessionEnd::Reboot, 30000), QString())
        << "a late acceptance is an acceptance";

    standIn.answer = StandIn::Answer::Never;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(request(SessionEnd::Reboot, 300), Login1::noAnswerText());
    // The 20 ms are slack for coarse timers: with a bound of 300 ms, giving up after 280 ms still
    // passes.
    EXPECT_GE(clock.elapsed(), 300 - 20) << "not before the bound";
}

TEST(Login1, WithoutABusTheRequestFailsAtOnceWithTheReason)
{
    std::optional<QString> answer;
    // No connection was opened under this name, so the object is not connected. The answer must be
    // there when the call returns, which is why nothing waits for it.
    Login1(QDBusConnection(QStringLiteral("not connected")))
        .requestSessionEnd(SessionEnd::Reboot, [&](const QString& e) { answer = e; });
    ASSERT_TRUE(answer.has_value());
    EXPECT_TRUE(answer->startsWith("The system message bus cannot be reached"))
        << answer->toStdString();
}

} // namespace
