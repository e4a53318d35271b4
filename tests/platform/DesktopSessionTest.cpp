#include "platform/linux/DesktopSession.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using namespace kestrel;

namespace {

// A desktop's service on a private session bus: holds one bus name, records each call, serves
// the methods it is given and answers others as a service of another version would.
class StandIn : public QDBusVirtualObject
{
public:
    enum class Answer
    {
        Accept,
        Refuse,
        Never
    };

    StandIn(QString name, QStringList served, QStringList* log, Answer answer)
        : m_name(std::move(name)), m_served(std::move(served)), m_log(log), m_answer(answer)
    {}

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        // The form in which calls are listed as served, such as "/KSMServer
        // org.kde.KSMServerInterface.logout". The log line puts the bus name before it and the
        // arguments after it, as in "org.kde.ksmserver /KSMServer
        // org.kde.KSMServerInterface.logout 1 1 -1".
        const QString member =
            message.path() + QLatin1Char(' ') + message.interface() + '.' + message.member();
        QStringList arguments;
        for (const QVariant& a : message.arguments())
            arguments << a.toString();
        *m_log << (QStringList{m_name, member} + arguments).join(' ');
        // The call is logged before this choice, so calls that are turned down appear in the log
        // too. With Answer::Never a served call matches no branch, and no reply is sent.
        if (!m_served.contains(member))
            connection.send(message.createErrorReply(QDBusError::UnknownMethod,
                                                     QStringLiteral("No such method")));
        else if (m_answer == Answer::Accept)
            connection.send(message.createReply());
        else if (m_answer == Answer::Refuse)
            connection.send(message.createErrorReply(
                QStringLiteral("org.gnome.SessionManager.NotInRunning"),
                QStringLiteral("Logout interface is only available during the Running phase")));
        // True tells Qt that the message is dealt with. With false Qt would send an error reply of
        // its own, and a caller that is meant to wait in vain would get an answer.
        return true;
    }

private:
    QString m_name;
    QStringList m_served;
    QStringList* m_log;
    Answer m_answer;
};

// A session bus of its own that starts no services: a confirmation dialog of a desktop that
// is installed here must not come up.
const char kBusConfig[] = R"(<!DOCTYPE busconfig PUBLIC
 "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

class DesktopSessionTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QProcess daemon;
    QString address;
    QStringList log;
    // Owned here because registerVirtualObject takes a plain pointer. The objects have to stay
    // alive while their connections are open.
    std::vector<std::unique_ptr<StandIn>> standIns;
    // Names of the connections opened by connect(), kept so that TearDown() can close them. Qt
    // holds connections by name for the whole process.
    QStringList connections;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        QFile config(folder.filePath(QStringLiteral("bus.conf")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QString::fromLatin1(kBusConfig).arg(folder.path()).toUtf8());
        config.close();
        // With --nofork the daemon stays the process that QProcess started, so kill() in
        // TearDown() reaches it. --print-address=1 writes the bus address to standard output,
        // where it is read below.
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--config-file=") + config.fileName(),
                      QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(daemon.waitForStarted(10000)) << "dbus-daemon";
        // The address is known only once the daemon has printed a whole line, so a started process
        // alone is not enough.
        ASSERT_TRUE(QTest::qWaitFor([this] { return daemon.canReadLine(); }, 10000));
        address = QString::fromLatin1(daemon.readLine().trimmed());
    }
    void TearDown() override
    {
        for (const QString& name : connections)
            QDBusConnection::disconnectFromBus(name);
        daemon.kill();
        daemon.waitForFinished();
    }

    QDBusConnection connect(const QString& name)
    {
        connections << name;
        // Qt returns the existing connection when the name is already in use, so several requests
        // in one test share the connection "program".
        return QDBusConnection::connectToBus(address, name);
    }

    // A desktop's service holding the bus name and serving the calls ("path interface.member").
    void serve(const QString& name, const QStringList& served,
               StandIn::Answer answer = StandIn::Answer::Accept)
    {
        // The connection is named after the service, so each service has its own connection, apart
        // from the one that makes the request.
        QDBusConnection c = connect(name);
        ASSERT_TRUE(c.isConnected()) << c.lastError().message().toStdString();
        ASSERT_TRUE(c.registerService(name));
        standIns.push_back(std::make_unique<StandIn>(name, served, &log, answer));
        ASSERT_TRUE(c.registerVirtualObject(QStringLiteral("/"), standIns.back().get(),
                                            QDBusConnection::SubPath));
    }

    struct Result
    {
        bool found;
        QString error;
    };
    // Asks for a session end and waits for the answer. The result stays empty when no callback
    // came, so callers check has_value() before they read it.
    std::optional<Result> request(SessionEnd kind, int timeoutMs = DesktopSession::kAnswerTimeoutMs)
    {
        std::optional<Result> result;
        // The DesktopSession is a temporary that is gone after this statement, so an answer that
        // comes through the event loop has to arrive without it.
        DesktopSession(connect(QStringLiteral("program")), timeoutMs)
            .requestSessionEnd(kind, [&](bool found, const QString& error) {
                result = Result{found, error};
            });
        // The outcome of the wait is dropped because the empty optional already tells of a
        // timeout. These 20 seconds are shorter than the default answer time, so a missing answer
        // ends the wait first.
        static_cast<void>(QTest::qWaitFor([&] { return result.has_value(); }, 20000));
        return result;
    }
};

const QString kGnome = QStringLiteral("org.gnome.SessionManager");
const QString kGnomeLogout =
    QStringLiteral("/org/gnome/SessionManager org.gnome.SessionManager.Logout");
const QString kGnomeReboot =
    QStringLiteral("/org/gnome/SessionManager org.gnome.SessionManager.Reboot");
const QString kGnomeShutdown =
    QStringLiteral("/org/gnome/SessionManager org.gnome.SessionManager.Shutdown");

// Each case puts a desktop's services on a fresh bus and compares the complete log, so a missing
// call, an extra one or a wrong order fails.
TEST_F(DesktopSessionTest, EachDesktopIsAskedInItsOwnWords)
{
    struct Service
    {
        const char* name;
        QStringList served;
    };
    struct Case
    {
        // Used only in failure messages; the desktop is recognised by the services on the bus.
        const char* desktop;
        std::vector<Service> services;
        SessionEnd kind;
        QStringList calls;
    };
    const QString prompt = QStringLiteral("org.kde.LogoutPrompt");
    const QString ksmserver = QStringLiteral("org.kde.ksmserver");
    const QString ksmLogout = QStringLiteral("/KSMServer org.kde.KSMServerInterface.logout");
    const QString xfceLogout =
        QStringLiteral("/org/xfce/SessionManager org.xfce.Session.Manager.Logout");
    const QString lxqt = QStringLiteral("org.lxqt.session");
    // Where a case lists two calls, the first was answered with UnknownMethod and the second is
    // the fallback: MATE gets Reboot, then Shutdown. With ksmserver the second argument is 1 for a
    // reboot and 0 for a logout. Where Plasma has its prompt service, ksmserver is on the bus too
    // but must not be called.
    const Case cases[] = {
        {"GNOME",
         {{"org.gnome.SessionManager", {kGnomeLogout, kGnomeReboot, kGnomeShutdown}}},
         SessionEnd::Logout,
         {kGnome + ' ' + kGnomeLogout + " 0"}},
        {"GNOME",
         {{"org.gnome.SessionManager", {kGnomeLogout, kGnomeReboot, kGnomeShutdown}}},
         SessionEnd::Restart,
         {kGnome + ' ' + kGnomeLogout + " 0"}},
        {"GNOME",
         {{"org.gnome.SessionManager", {kGnomeLogout, kGnomeReboot, kGnomeShutdown}}},
         SessionEnd::Reboot,
         {kGnome + ' ' + kGnomeReboot}},
        {"MATE, which has no Reboot",
         {{"org.gnome.SessionManager", {kGnomeLogout, kGnomeShutdown}}},
         SessionEnd::Reboot,
         {kGnome + ' ' + kGnomeReboot, kGnome + ' ' + kGnomeShutdown}},
        {"KDE Plasma with its confirmation",
         {{"org.kde.ksmserver", {ksmLogout}},
          {"org.kde.LogoutPrompt",
           {"/LogoutPrompt org.kde.LogoutPrompt.promptLogout",
            "/LogoutPrompt org.kde.LogoutPrompt.promptReboot"}}},
         SessionEnd::Reboot,
         {prompt + " /LogoutPrompt org.kde.LogoutPrompt.promptReboot"}},
        {"KDE Plasma with its confirmation",
         {{"org.kde.ksmserver", {ksmLogout}},
          {"org.kde.LogoutPrompt", {"/LogoutPrompt org.kde.LogoutPrompt.promptLogout"}}},
         SessionEnd::Logout,
         {prompt + " /LogoutPrompt org.kde.LogoutPrompt.promptLogout"}},
        {"an older KDE Plasma: no prompt service to start",
         {{"org.kde.ksmserver", {ksmLogout}}},
         SessionEnd::Reboot,
         {ksmserver + ' ' + ksmLogout + " 1 1 -1"}},
        {"a KDE Plasma whose ksmserver no longer logs out",
         {{"org.kde.ksmserver", {}}, {"org.kde.Shutdown", {"/Shutdown org.kde.Shutdown.logout"}}},
         SessionEnd::Logout,
         {ksmserver + ' ' + ksmLogout + " 1 0 -1",
          "org.kde.Shutdown /Shutdown org.kde.Shutdown.logout"}},
        {"Xfce",
         {{"org.xfce.SessionManager", {xfceLogout}}},
         SessionEnd::Logout,
         {"org.xfce.SessionManager " + xfceLogout + " true true"}},
        {"Xfce",
         {{"org.xfce.SessionManager", {xfceLogout}}},
         SessionEnd::Reboot,
         {"org.xfce.SessionManager " + xfceLogout + " true true"}},
        {"LXQt",
         {{"org.lxqt.session", {"/LXQtSession org.lxqt.session.logout"}}},
         SessionEnd::Restart,
         {lxqt + " /LXQtSession org.lxqt.session.logout"}},
        {"LXQt",
         {{"org.lxqt.session", {"/LXQtSession org.lxqt.session.reboot"}}},
         SessionEnd::Reboot,
         {lxqt + " /LXQtSession org.lxqt.session.reboot"}},
    };
    for (const Case& c : cases) {
        TearDown();
        standIns.clear();
        connections.clear();
        log.clear();
        SetUp();
        for (const Service& s : c.services)
            serve(QString::fromLatin1(s.name), s.served);
        const auto result = request(c.kind);
        ASSERT_TRUE(result.has_value()) << c.desktop;
        EXPECT_TRUE(result->found) << c.desktop;
        EXPECT_EQ(result->error, QString()) << c.desktop;
        EXPECT_EQ(log.join(QLatin1Char('\n')).toStdString(),
                  c.calls.join(QLatin1Char('\n')).toStdString())
            << c.desktop;
    }
}

TEST_F(DesktopSessionTest, WithoutASessionManagerNothingIsAsked)
{
    // The bus works and has a service, but none that manages a session, so found must be false for
    // each kind.
    serve(QStringLiteral("org.example.Unrelated"), {});
    for (SessionEnd kind : {SessionEnd::Reboot, SessionEnd::Restart, SessionEnd::Logout}) {
        const auto result = request(kind);
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->found);
    }
    EXPECT_TRUE(log.isEmpty()) << log.join(QLatin1Char(' ')).toStdString();

    std::optional<bool> found;
    // No connection has this name, so it is not connected. No event loop runs before the check, so
    // the callback has to be called within requestSessionEnd itself.
    DesktopSession(QDBusConnection(QStringLiteral("not connected")))
        .requestSessionEnd(SessionEnd::Logout, [&](bool f, const QString&) { found = f; });
    ASSERT_TRUE(found.has_value()) << "answered at once";
    EXPECT_FALSE(*found);
}

TEST_F(DesktopSessionTest, ARefusalIsTheSessionManagersWordAndNothingElseIsTried)
{
    // Unlike UnknownMethod, which leads to the next call, an error from a method that exists is
    // final: its text is passed on and the log holds one call.
    serve(kGnome, {kGnomeLogout}, StandIn::Answer::Refuse);
    const auto result = request(SessionEnd::Logout);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->found) << "so the system is not asked instead";
    EXPECT_EQ(result->error, "Logout interface is only available during the Running phase");
    EXPECT_EQ(log.size(), 1);
}

TEST_F(DesktopSessionTest, ASessionManagerServingNoneOfTheCallsSaysSo)
{
    // The name is on the bus, but both calls get UnknownMethod. Found stays true, and the error
    // names the desktop.
    serve(kGnome, {});
    const auto result = request(SessionEnd::Reboot);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->found);
    EXPECT_TRUE(result->error.startsWith("The session manager of GNOME did not take the request"))
        << result->error.toStdString();
    EXPECT_EQ(log.size(), 2) << "Reboot, then Shutdown";
}

TEST_F(DesktopSessionTest, AnAnswerIsAwaitedAsLongAsTheBound)
{
    // The service takes the call and stays silent, so only the 300 ms limit given below can end
    // the request.
    serve(kGnome, {kGnomeLogout}, StandIn::Answer::Never);
    QElapsedTimer clock;
    clock.start();
    const auto result = request(SessionEnd::Logout, 300);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->found);
    EXPECT_EQ(result->error, DesktopSession::noAnswerText());
    // The 20 ms allow for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), 300 - 20);
    EXPECT_GE(DesktopSession::kAnswerTimeoutMs, 5 * 60 * 1000)
        << "long enough for a person at the desktop's confirmation";
}

} // namespace
