/*
 * Drives the dialer window against real Linux serial code, with a pseudo-terminal playing the
 * modem. A test opens the window, presses Dial and then looks at three places: the bytes that
 * reached the modem, the messages the fake platform recorded, and whether the port and its lock
 * file are free. Dialing may finish after the click returns, so tests that need the outcome run
 * the event loop through dial(), while those that expect an immediate refusal click the button
 * directly. Closing the window has to release the line in every state.
 */
#include "AppFixture.h"
#include "FakePlatform.h"
#include "FileAge.h"
#include "PseudoTerminal.h"
#include "addressbook/DialCommand.h"
#include "addressbook/addr3.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"
#include "platform/linux/SerialPorts.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;
using kestrel::test::AccessDenied;
using kestrel::test::ForeignLock;
using kestrel::test::PseudoTerminal;

namespace {

// Matches the default number of open(), between the dial prefix and the carriage return.
const QByteArray kDial = QByteArrayLiteral("ATDT555-1234\r");

// The dialer on a real serial line: the fake platform records the messages, and the ports
// are the Linux ones, with a pseudo-terminal linked as COM1 in place of the modem.
class DialerLineTest : public test::AppFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(QDir().mkpath(linkDir()));
        // Open to others, so that taking the rights away from the device alone is possible.
        ::chmod(QFile::encodeName(config.path()).constData(), 0755);
        ::chmod(QFile::encodeName(linkDir()).constData(), 0755);
        // Without a pseudo-terminal there is no device path to link, so the test stops here.
        ASSERT_TRUE(modem.isOpen()) << "no pseudo-terminal";
        ASSERT_TRUE(modem.linkAs(link(1)));
        // The real ports have to be in place before a window dials; they find COM1 through the
        // link made above.
        platform.serialPorts = &ports;
        shared.ComPort = QStringLiteral("COM1");
    }

    QString linkDir() const { return config.filePath(QStringLiteral("kestrel")); }
    QString link(int n) const { return QStringLiteral("%1/com%2").arg(linkDir()).arg(n); }

    addr3* open(const QString& number = QStringLiteral("555-1234"))
    {
        addr3* w = app.forms.load<addr3>(app);
        w->Text1->setText(number);
        w->show();
        return w;
    }

    // Presses Dial and runs the event loop until the dialer has been told how the write went
    // (a message, or the caption "Dialing...").
    void dial(addr3* w)
    {
        // Only a message newer than this count ends the wait, so dial() also works after an
        // earlier refusal. If the caption already reads "Dialing...", the loop does not run at
        // all, and a second press must have reported within the click.
        const std::size_t messages = platform.messages.size();
        w->Command3D1->click();
        const QDeadlineTimer bound(30000);
        while (platform.messages.size() == messages && w->Command3D1->Caption() == "Dial" &&
               !bound.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    // The lock belongs to the device itself, not to the com1 link that leads to it.
    QString lockPath() const { return ForeignLock::lockPathFor(modem.devicePath()); }
    bool locked() const { return QFileInfo::exists(lockPath()); }

    // Whether another program could take the modem's port now.
    bool portFree() const
    {
        // QSerialPort opens a device for exclusive use, so this fails while the dialer has it. The
        // probe closes when it goes out of scope and does not hold the port itself.
        QSerialPort other(modem.devicePath());
        return other.open(QIODevice::ReadWrite);
    }

    // The state after a failed dial: one plain message, the window still open, Talk disabled and
    // the caption back at or still on "Dial", so the user can try again. It demands exactly one
    // message, so earlier ones must be cleared first.
    void expectUnavailable(addr3* w)
    {
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_EQ(platform.messages[0].text, "Device unavailable...");
        EXPECT_EQ(platform.messages[0].title, "Kestrel");
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
        EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
        EXPECT_TRUE(app.forms.exists("addr3"));
        EXPECT_FALSE(w->Command1(1)->Enabled());
        EXPECT_EQ(w->Command3D1->Caption(), "Dial");
    }

    // The order of the members matters: ports is built from the path of config, so config has to
    // be declared before it.
    QTemporaryDir config;
    SerialPorts ports{config.path()};
    PseudoTerminal modem;
};

TEST_F(DialerLineTest, TheModemReadsExactlyTheDialCommand)
{
    addr3* w = open();
    dial(w);
    // The comparison is exact, so a set-up string sent ahead of the command would fail here.
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
    EXPECT_EQ(w->Command3D1->Caption(), "Dialing...");
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(portFree()) << "the modem's port is held while dialling";

    // Command1 is a pair of buttons: index 1 is Talk, index 0 is Cancel.
    w->Command1(1)->click();
    EXPECT_TRUE(portFree()) << "Talk lets go of it";
    EXPECT_FALSE(app.forms.exists("addr3"));
}

TEST_F(DialerLineTest, Com4DialsThroughItsOwnLink)
{
    PseudoTerminal com4;
    ASSERT_TRUE(com4.linkAs(link(4)));
    shared.ComPort = QStringLiteral("COM4");
    addr3* w = open();
    dial(w);
    EXPECT_EQ(com4.readAtLeast(kDial.size()), kDial);
    // The line linked as COM1 must stay silent, which shows that the setting picks the link.
    EXPECT_EQ(modem.readAvailable(), QByteArray());
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(DialerLineTest, AMissingPortIsDeviceUnavailable)
{
    QFile::remove(link(1));
    // The link is there but leads nowhere, so the port's name is known and only opening it can
    // fail.
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/ttyACM0"), link(1)));
    addr3* w = open();
    w->Command3D1->click();
    expectUnavailable(w);
    EXPECT_EQ(w->Comm1, nullptr);
}

TEST_F(DialerLineTest, APortHeldByAnotherProgramIsDeviceUnavailable)
{
    QSerialPort other(modem.devicePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite)) << other.errorString().toStdString();
    addr3* w = open();
    w->Command3D1->click();
    expectUnavailable(w);
    EXPECT_EQ(modem.readAvailable(), QByteArray());
}

TEST_F(DialerLineTest, APortWithoutPermissionIsDeviceUnavailable)
{
    addr3* w = open();
    {
        // The block keeps the denial in force for the click alone; the checks after it need access
        // to the device again.
        AccessDenied denied(modem.devicePath());
        ASSERT_TRUE(denied.active()) << "cannot take the rights to the device away";
        w->Command3D1->click();
    }
    expectUnavailable(w);
    EXPECT_EQ(modem.readAvailable(), QByteArray());
}

TEST_F(DialerLineTest, DialTwiceFailsTheSecondTimeAndKeepsTheLine)
{
    addr3* w = open();
    dial(w);
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
    // The refusal of the second press must leave the first call alone: the port stays open, Talk
    // stays enabled and the number is not sent again.
    dial(w);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Device unavailable...");
    EXPECT_EQ(w->Command3D1->Caption(), "Dialing...");
    EXPECT_TRUE(w->Command1(1)->Enabled());
    EXPECT_FALSE(portFree()) << "the port stays open";

    w->Command1(0)->click();
    EXPECT_TRUE(portFree());
    EXPECT_EQ(modem.readAvailable(), QByteArray()) << "the number went out once";
}

TEST_F(DialerLineTest, CancelBeforeDialingClosesWithoutError)
{
    addr3* w = open();
    w->Command1(0)->click();
    EXPECT_FALSE(app.forms.exists("addr3"));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(portFree());
    EXPECT_EQ(modem.readAvailable(), QByteArray());
}

TEST_F(DialerLineTest, ANumberWithAnEmbeddedCarriageReturnSendsNothing)
{
    addr3* w = open(QStringLiteral("555\rATH1234"));
    w->Command3D1->click();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains(QStringLiteral("carriage return")));
    // The number is checked before the port is touched, so a refused one takes no line and leaves
    // no half command behind.
    EXPECT_TRUE(portFree()) << "the port was not opened";

    // What the modem gets next starts with the next dial command: nothing came before it.
    w->Text1->setText(QStringLiteral("555-1234"));
    dial(w);
    EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial);
}

TEST_F(DialerLineTest, TheWindowAnswersWhileTheModemTakesNoBytes)
{
    // Fills the line until it takes no more, so the dial command cannot leave. If nothing could be
    // written, the test would prove nothing.
    ASSERT_GT(modem.fill(), 0);
    addr3* w = open();
    int ticks = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&ticks] { ++ticks; });
    beat.start(5);
    // Clicked directly because dial() would wait for the outcome, and this test looks at the time
    // before there is one.
    w->Command3D1->click();
    EXPECT_TRUE(platform.messages.empty()) << "Dial returns while the command waits for the line";
    EXPECT_EQ(w->Command3D1->Caption(), "Dial");
    EXPECT_FALSE(w->Command1(1)->Enabled()) << "Talk waits for the command to be out";
    const QDeadlineTimer bound(30000);
    // Five ticks can only arrive if the click returned and the event loop is running; the deadline
    // keeps a blocked window from hanging the test.
    while (ticks < 5 && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_GE(ticks, 5) << "timers run meanwhile";

    // Cancel ends the wait: the port is let go of and the command never reaches the modem.
    w->Command1(0)->click();
    EXPECT_FALSE(app.forms.exists("addr3"));
    EXPECT_FALSE(locked());
    EXPECT_TRUE(portFree());
    // Waits beyond the write's time limit, so a timer that survived the window would go off within
    // the test.
    const QDeadlineTimer past(kDialWriteTimeoutMs + 500);
    QByteArray drained;
    while (!past.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        // Reading makes room on the line again, so a command still queued would now come through.
        // The filler arrives as well, which is why the check below looks for "ATDT" and not for an
        // empty result.
        drained += modem.readAvailable();
    }
    EXPECT_FALSE(drained.contains("ATDT"));
    EXPECT_TRUE(platform.messages.empty()) << "nothing is reported after the window has gone";
}

TEST_F(DialerLineTest, AWriteThatTimesOutIsDeviceUnavailable)
{
    ASSERT_GT(modem.fill(), 0);
    addr3* w = open();
    // Here dial() waits until the write gives up, so its own bound has to be longer than
    // kDialWriteTimeoutMs.
    dial(w);
    expectUnavailable(w);
    // Unlike a missing port, this one was opened and only the write failed, so the lock is still
    // ours until Cancel.
    EXPECT_TRUE(locked()) << "the port stays open until the window closes";
    w->Command1(0)->click();
    EXPECT_FALSE(locked());
    EXPECT_TRUE(portFree());
}

TEST_F(DialerLineTest, APortLockedByAnotherProgramIsDeviceUnavailableAndItsLockStays)
{
    for (auto form : {ForeignLock::Form::Text, ForeignLock::Form::Binary, ForeignLock::Form::Qt}) {
        // expectUnavailable asks for exactly one message, so each round has to start with none.
        platform.messages.clear();
        ForeignLock other(modem.devicePath(), form);
        ASSERT_TRUE(other.holding()) << "cannot write " << other.path().toStdString();
        // The lock is made to look old, so that age alone must not pass for a sign that its owner
        // has gone.
        test::makeOlder(other.path(), 3600);
        // Taken before the dialer runs, to compare with the file after the refusal and again after
        // Cancel.
        const QByteArray lock = other.content();
        addr3* w = open();
        dial(w);
        expectUnavailable(w);
        EXPECT_EQ(modem.readAvailable(), QByteArray()) << int(form);
        w->Command1(0)->click();
        EXPECT_EQ(other.content(), lock) << int(form) << ": left as it was, also by Cancel";
        test::destroyAllWindows();
    }
}

TEST_F(DialerLineTest, OurLockIsThereWhileDialingAndGoneHoweverTheWindowCloses)
{
    // The lock starts with the process number set right in ten columns and a line end: 1234
    // becomes six blanks, 1234 and a newline.
    const QByteArray ours = QByteArray::number(qint64(::getpid())).rightJustified(10) + '\n';
    const struct
    {
        const char* name;
        std::function<void(addr3*)> close;
    } ways[] = {
        {"Talk", [](addr3* w) { w->Command1(1)->click(); }},
        {"Cancel", [](addr3* w) { w->Command1(0)->click(); }},
        {"Esc",
         [](addr3* w) {
             // The key goes to the focus widget, and there is one only once the window is active.
             w->activateWindow();
             ASSERT_TRUE(QTest::qWaitForWindowActive(w));
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
         }},
        {"the window manager's close", [](addr3* w) { w->close(); }},
        // What the end of the program tells every window.
        {"the end of the program",
         [](addr3*) { QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection); }},
    };
    for (const auto& way : ways) {
        addr3* w = open();
        dial(w);
        ASSERT_EQ(w->Command3D1->Caption(), "Dialing...") << way.name;
        EXPECT_EQ(modem.readAtLeast(kDial.size()), kDial) << way.name;
        QFile lock(lockPath());
        ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << way.name;
        // Only the start is compared, so the lock may carry more after the process number.
        EXPECT_TRUE(lock.readAll().startsWith(ours)) << way.name;
        way.close(w);
        EXPECT_FALSE(app.forms.exists("addr3")) << way.name;
        // Both are checked because they can fail apart: the lock file may stay behind after the
        // device is closed, or the device stay open after the file has gone.
        EXPECT_FALSE(locked()) << way.name;
        EXPECT_TRUE(portFree()) << way.name;
        test::destroyAllWindows();
    }
}

} // namespace
