/*
 * Drives the dialer window addr3 through its own controls against a fake platform that records
 * serial opens, writes, closes and message boxes. Command3D1 opens the port and hands over the
 * command, and the result of the write comes back later through the event loop; Command1(1) (Talk)
 * and Command1(0) (Cancel) let go of the port and close the window. The port comes from
 * shared.ComPort, which has to be set before the press on Dial. The platform's records pile up
 * within a test, so a loop clears the ones it counts exactly before its next round.
 */
#include "AppFixture.h"
#include "FakePlatform.h"
#include "addressbook/addr3.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// What open()'s default number must become on the wire: ATDT, the number unchanged, and a carriage
// return that ends the command.
const QByteArray kDial = QByteArrayLiteral("ATDT555-1234\r");

class DialerTest : public test::AppFixture
{
protected:
    void SetUp() override { shared.ComPort = QStringLiteral("COM1"); }

    // The returned pointer owns nothing. It dangles once the window has been unloaded and its
    // deferred deletion has run, so a test that looks at the window after that holds a QPointer
    // instead.
    addr3* open(const QString& number = QStringLiteral("555-1234"))
    {
        addr3* w = app.forms.load<addr3>(app);
        w->Text1->setText(number);
        w->show();
        return w;
    }

    // Presses Dial and lets the event loop tell the dialer how the write went.
    static void dial(addr3* w)
    {
        w->Command3D1->click();
        QCoreApplication::processEvents();
    }

    // messages is the total recorded so far, not the number added by the last step, so callers
    // that loop clear platform.messages first. The ASSERT leaves only this helper; the calling
    // test goes on after it.
    void expectUnavailable(addr3* w, std::size_t messages = 1)
    {
        ASSERT_EQ(platform.messages.size(), messages);
        const auto& m = platform.messages.back();
        EXPECT_EQ(m.text, "Device unavailable...");
        EXPECT_EQ(m.title, "Kestrel");
        EXPECT_EQ(m.icon, MessageIcon::None);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
        EXPECT_TRUE(app.forms.exists("addr3")) << "the window stays open";
        EXPECT_FALSE(w->Command1(1)->Enabled()) << "Talk stays disabled";
        EXPECT_EQ(w->Command3D1->Caption(), "Dial");
    }

    // Runs action on the dialer once it shows modal; closes it if the action leaves it open.
    void whenModal(std::function<void(addr3*)> action)
    {
        // whenModal only arms this timer and returns. It must therefore be called before the call
        // that shows the dialer, because the action runs from the event loop inside that blocking
        // call.
        auto* poll = new QTimer(qApp);
        // The count is shared because it must outlive this function: the lambda goes on using it
        // at each tick.
        auto tries = std::make_shared<int>(0);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, tries, action] {
            auto* w = qobject_cast<addr3*>(QApplication::activeModalWidget());
            // The count rises only while no modal dialer is found. Ticks 1 to 499 return here and
            // tick 500 falls through with w null, so at 10 ms a tick the wait gives up after about
            // five seconds.
            if (!w && ++*tries < 500)
                return;
            // The lambda belongs to a connection of this very timer and is still running, so the
            // timer is deleted later and not on the spot.
            poll->deleteLater();
            if (!w) {
                ADD_FAILURE() << "the dialer did not show modal";
                // A dialer that exists without being the active modal window is unloaded, so that
                // a caller waiting for it to close can return and the test fails instead of
                // hanging.
                if (addr3* open = static_cast<addr3*>(app.forms.find("addr3")))
                    open->unload();
                return;
            }
            action(w);
            // An action may already have closed the window, for example with Talk, and then it is
            // not unloaded twice. This reads w after the action, so an action must not run
            // deferred deletions once it has closed the window.
            if (!w->isUnloaded())
                w->unload();
        });
        poll->start(10);
    }
};

TEST_F(DialerTest, LooksAsDesignedCentredWithTalkDisabled)
{
    addr3* w = app.forms.load<addr3>(app);
    EXPECT_EQ(w->Caption(), "");
    EXPECT_EQ(w->tag(), "Dialer \\ talk form");
    EXPECT_EQ(w->BackColor(), QColor(192, 192, 192));
    EXPECT_EQ(w->borderStyle(), forms::Form::BorderStyle::FixedDialog);
    EXPECT_FALSE(w->hasCaptionBar()) << "no caption text, no control box, no buttons";
    EXPECT_DOUBLE_EQ(w->Width(), 2325);
    EXPECT_DOUBLE_EQ(w->Height(), 1320);
    // A 640 x 480 screen at 15 twips per pixel is 9600 x 7200 twips.
    EXPECT_DOUBLE_EQ(w->Left(), 9600 / 2 - 2325 / 2.0);
    // Centring by halves: 3600 - 660 gives a top of 2940, and 4800 - 1162.5 gives a left of
    // 3637.5.
    EXPECT_DOUBLE_EQ(w->Top(), 7200 / 2 - 1320 / 2.0);

    const struct
    {
        const char* name;
        QRectF twips;
        const char* caption;
        const char* tag;
    } controls[] = {
        {"Text1", {315, 105, 1695, 360}, nullptr, "phone number"},
        {"Command3D1", {105, 525, 2115, 330}, "Dial", ""},
        {"Command1(1)", {210, 945, 960, 240}, "Talk", "talk"},
        {"Command1(0)", {1155, 945, 960, 240}, "Cancel", "cancel"},
    };
    for (const auto& c : controls) {
        // An element of a control array is looked up by its name with the index in brackets, as in
        // "Command1(1)".
        forms::Control* control = w->control(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        EXPECT_EQ(control->tag(), QString::fromLatin1(c.tag)) << c.name;
    }
    EXPECT_EQ(w->Command3D1->Caption(), "Dial");
    EXPECT_EQ(w->Command3D1->ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(w->Command1(1)->Caption(), "Talk");
    EXPECT_EQ(w->Command1(0)->Caption(), "Cancel");
    EXPECT_FALSE(w->Command1(1)->Enabled());
    EXPECT_TRUE(w->Command1(0)->Enabled());
    EXPECT_TRUE(w->Command3D1->Enabled());
    EXPECT_DOUBLE_EQ(w->Text1->font().pointSizeF(), 9.75);
    EXPECT_TRUE(w->Text1->font().bold());
    EXPECT_EQ(w->Text1->palette().color(QPalette::Base), QColor(255, 255, 255));

    // The tab order differs from the order of the array: Cancel has index 0 and comes third, Talk
    // has index 1 and comes last. The focus test below walks this order.
    EXPECT_EQ(w->Text1->TabIndex(), 0);
    EXPECT_EQ(w->Command3D1->TabIndex(), 1);
    EXPECT_EQ(w->Command1(0)->TabIndex(), 2);
    EXPECT_EQ(w->Command1(1)->TabIndex(), 3);
    EXPECT_EQ(w->cancelButton(), w->Command1(0));
    EXPECT_EQ(w->defaultButton(), nullptr);
    EXPECT_TRUE(platform.serialOpens.empty()) << "nothing is opened before Dial";
}

TEST_F(DialerTest, DialSendsTheCommandOnThePortOfTheSettingThenShowsDialing)
{
    // Only the number in the setting picks the port: "com4" gives 4 and "LPT2" gives 2, so neither
    // the letters nor their case matter.
    const struct
    {
        const char* comPort;
        int port;
    } cases[] = {{"COM1", 1}, {"COM2", 2}, {"COM3", 3}, {"COM4", 4}, {"com4", 4}, {"LPT2", 2}};
    for (const auto& c : cases) {
        platform.serialOpens.clear();
        platform.serialWrites.clear();
        platform.serialCloses.clear();
        shared.ComPort = QString::fromLatin1(c.comPort);
        addr3* w = open();
        bool writtenBeforeDialing = false;
        // The hook looks at the window at the moment of the write. Checking only after dial()
        // could not tell whether the caption changed before or after the command went out.
        platform.onSerialWrite = [&] {
            writtenBeforeDialing = w->Command3D1->Caption() == "Dial" && !w->Command1(1)->Enabled();
        };
        dial(w);
        EXPECT_EQ(platform.serialOpens, std::vector<int>{c.port}) << c.comPort;
        ASSERT_EQ(platform.serialWrites.size(), 1u) << c.comPort;
        EXPECT_EQ(platform.serialWrites[0].port, c.port);
        EXPECT_EQ(platform.serialWrites[0].bytes, kDial);
        EXPECT_GT(platform.serialWrites[0].timeoutMs, 0) << "the write is bounded";
        EXPECT_TRUE(writtenBeforeDialing) << "the command is out before the window says so";
        EXPECT_EQ(w->Command3D1->Caption(), "Dialing...");
        EXPECT_TRUE(w->Command1(1)->Enabled()) << "Talk";
        EXPECT_TRUE(w->Command3D1->Enabled()) << "Dial stays enabled";
        EXPECT_TRUE(platform.messages.empty());
        EXPECT_TRUE(platform.serialCloses.empty()) << "the line stays open while dialling";
        EXPECT_TRUE(app.forms.exists("addr3"));
        // The hook holds references to w and writtenBeforeDialing, which end with this round, so
        // it is removed before they do.
        platform.onSerialWrite = nullptr;
        w->Command1(0)->click();
        test::destroyAllWindows();
    }
}

TEST_F(DialerTest, NoPortSetUpIsDeviceUnavailable)
{
    // None of these settings yields a usable port number; "COM0" does have a number, but zero
    // counts as no port.
    for (const char* comPort : {"", "COM", "COMX", "COM0"}) {
        platform.messages.clear();
        shared.ComPort = QString::fromLatin1(comPort);
        addr3* w = open();
        dial(w);
        expectUnavailable(w);
        // serialOpens is not cleared between rounds, so this also holds for the settings tried
        // before.
        EXPECT_TRUE(platform.serialOpens.empty()) << comPort;
        EXPECT_TRUE(platform.serialWrites.empty()) << comPort;
        w->Command1(0)->click();
        test::destroyAllWindows();
    }
}

TEST_F(DialerTest, APortThatDoesNotOpenIsDeviceUnavailable)
{
    // The error is keyed by port number, so it hits the port that SetUp's COM1 selects.
    platform.serialOpenErrors[1] = QStringLiteral("COM1 (/dev/ttyS0): Permission denied");
    addr3* w = open();
    dial(w);
    expectUnavailable(w);
    EXPECT_EQ(platform.serialOpens, std::vector<int>{1});
    EXPECT_TRUE(platform.serialWrites.empty());
    // A failed opening must leave no line object behind; the second press below then starts afresh
    // in the same window.
    EXPECT_EQ(w->Comm1, nullptr);

    platform.serialOpenErrors.clear();
    dial(w);
    EXPECT_EQ(w->Command3D1->Caption(), "Dialing...") << "a later try may succeed";
    // The messages were not cleared, so a total of one means that the successful try added none.
    EXPECT_EQ(platform.messages.size(), 1u);
}

TEST_F(DialerTest, AWriteThatFailsIsDeviceUnavailableAndTheLineStaysOpenUntilCancel)
{
    platform.serialWriteError = QStringLiteral("COM1 (/dev/ttyS0): the bytes were not taken");
    addr3* w = open();
    dial(w);
    expectUnavailable(w);
    EXPECT_EQ(platform.serialWrites.size(), 1u);
    // Unlike a failed opening, a failed write leaves a port that is really open. Talk stays
    // disabled here, so Cancel is the button that has to release it.
    EXPECT_EQ(platform.openSerialPorts, std::set<int>{1});
    EXPECT_TRUE(platform.serialCloses.empty());

    w->Command1(0)->click();
    EXPECT_EQ(platform.serialCloses, std::vector<int>{1});
    EXPECT_FALSE(app.forms.exists("addr3"));
}

TEST_F(DialerTest, DialTwiceFailsTheSecondTimeAndTheLineStaysOpen)
{
    addr3* w = open();
    dial(w);
    dial(w);
    // expectUnavailable() does not fit here: it wants the caption "Dial" and Talk disabled, while
    // the first call is still up and must keep "Dialing..." and an enabled Talk.
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Device unavailable...");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::None);
    EXPECT_EQ(w->Command3D1->Caption(), "Dialing...");
    EXPECT_TRUE(w->Command1(1)->Enabled()) << "Talk still ends the call";
    // The second opening fails; the first line is kept as it was.
    EXPECT_EQ(platform.serialWrites.size(), 1u) << "the number is dialled once";
    EXPECT_EQ(platform.openSerialPorts, std::set<int>{1});
    EXPECT_TRUE(platform.serialCloses.empty());
    EXPECT_NE(w->Comm1, nullptr);
}

TEST_F(DialerTest, TalkAndCancelAfterDialingLetGoOfTheModemAndClose)
{
    for (int index : {1, 0}) {
        platform.serialCloses.clear();
        addr3* w = open();
        // A QPointer turns null when its object is deleted, which makes the destruction visible
        // without touching freed memory.
        QPointer<addr3> alive(w);
        dial(w);
        // A click on a disabled button does nothing, so the test stops here rather than report
        // misleading failures about the port and the window.
        ASSERT_TRUE(w->Command1(index)->Enabled());
        w->Command1(index)->click();
        EXPECT_EQ(platform.serialCloses, std::vector<int>{1}) << index;
        EXPECT_TRUE(platform.openSerialPorts.empty());
        EXPECT_FALSE(app.forms.exists("addr3"));
        // Deferred deletions wait for control to return to an event loop, and the test body has
        // none, so they are sent by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull()) << "the window is destroyed";
        EXPECT_TRUE(platform.messages.empty());
    }
}

TEST_F(DialerTest, TalkCannotBePressedBeforeDialing)
{
    addr3* w = open();
    // The click on the disabled button must change nothing: Talk would otherwise close the window
    // with no call to end.
    w->Command1(1)->click();
    EXPECT_TRUE(app.forms.exists("addr3"));
    EXPECT_TRUE(platform.serialCloses.empty());
}

TEST_F(DialerTest, CancelBeforeDialingClosesWithoutError)
{
    addr3* w = open();
    w->Command1(0)->click();
    EXPECT_FALSE(app.forms.exists("addr3"));
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.serialOpens.empty());
    EXPECT_TRUE(platform.serialCloses.empty()) << "there was nothing to close";
}

TEST_F(DialerTest, ClosingTheWindowAnyOtherWayLetsGoOfTheModem)
{
    addr3* w = open();
    dial(w);
    ASSERT_EQ(platform.openSerialPorts, std::set<int>{1});
    // This goes past both buttons, so releasing the port cannot depend on their click handlers
    // alone. The deletion is run before the check, and the port must have been closed exactly once
    // by then.
    EXPECT_TRUE(w->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(platform.serialCloses, std::vector<int>{1});
}

// The carriage return ends a modem command. "555\r1234" sent as it stands would dial 555 and leave
// 1234 to be read as further input, and a line feed or tab is refused in the same way.
TEST_F(DialerTest, ANumberWithAControlCharacterIsRefusedBeforeThePortIsTouched)
{
    for (const QString& number : {QStringLiteral("555\r1234"), QStringLiteral("555-1234\nATH"),
                                  QStringLiteral("555\t1234")}) {
        platform.messages.clear();
        addr3* w = open(number);
        dial(w);
        ASSERT_EQ(platform.messages.size(), 1u);
        const auto& m = platform.messages[0];
        // Positions count from 1: the control character follows three characters in the first and
        // third numbers, giving 4, and eight in the second, giving 9.
        EXPECT_TRUE(m.text.contains(QStringLiteral("position 4")) ||
                    m.text.contains(QStringLiteral("position 9")))
            << m.text.toStdString();
        EXPECT_TRUE(m.text.contains(QStringLiteral("Nothing was sent."))) << m.text.toStdString();
        EXPECT_EQ(m.title, "Kestrel");
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
        EXPECT_TRUE(platform.serialOpens.empty()) << "the port is not even opened";
        EXPECT_TRUE(platform.serialWrites.empty());
        EXPECT_EQ(w->Command3D1->Caption(), "Dial");
        EXPECT_FALSE(w->Command1(1)->Enabled());
        EXPECT_TRUE(app.forms.exists("addr3"));
        EXPECT_EQ(w->Text1->Text(), number) << "the number stays for the user to correct";
        w->Command1(0)->click();
        test::destroyAllWindows();
    }
}

TEST_F(DialerTest, ANumberTypedWithBlanksAndDialLettersIsSentAsItStands)
{
    addr3* w = open(QStringLiteral(" 9,W 555-12 34*#P "));
    dial(w);
    ASSERT_EQ(platform.serialWrites.size(), 1u);
    // Blanks at both ends survive too: one stands between ATDT and the 9, another before the
    // carriage return. Trimming the number would break this.
    EXPECT_EQ(platform.serialWrites[0].bytes, QByteArray("ATDT 9,W 555-12 34*#P \r"));
}

TEST_F(DialerTest, TheFocusStartsInTheNumberAndTabGoesToDialThenCancelThenTalk)
{
    addr3* w = open();
    w->activateWindow();
    // Focus is only reported for an active window, so the test waits for activation before it
    // asks.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    EXPECT_EQ(QApplication::focusWidget(), w->Text1);
    QTest::keyClick(w->Text1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->Command3D1);
    QTest::keyClick(w->Command3D1, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->Command1(0)) << "Talk is passed over, disabled";
    QTest::keyClick(w->Command1(0), Qt::Key_Tab);
    // With Talk disabled, Cancel is the last stop and Tab wraps round to the number.
    EXPECT_EQ(QApplication::focusWidget(), w->Text1);

    dial(w);
    // dial() clicks from code, which does not move the focus, so it is put on Dial explicitly
    // before tabbing on.
    w->Command3D1->SetFocus();
    QTest::keyClick(w->Command3D1, Qt::Key_Tab);
    QTest::keyClick(w->Command1(0), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), w->Command1(1)) << "once dialling, Talk is next";
}

TEST_F(DialerTest, EscAnswersCancelBeforeAndWhileDialing)
{
    for (bool dialling : {false, true}) {
        platform.serialCloses.clear();
        addr3* w = open();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        if (dialling)
            dial(w);
        // The key goes to whichever control has the focus, as a real key press would, and not
        // straight to Cancel.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(app.forms.exists("addr3")) << dialling;
        // Without a call no port was opened, so no close may be recorded; with one there is
        // exactly one.
        EXPECT_EQ(platform.serialCloses.size(), dialling ? 1u : 0u);
        EXPECT_TRUE(platform.messages.empty());
        test::destroyAllWindows();
    }
}

TEST_F(DialerTest, DialNumberShowsTheDialerModalWithTheNumberAndReturnsWhenItCloses)
{
    bool sawIt = false;
    // Armed first, because DialNumber does not return until the dialer has closed. The dialling
    // and the press on Talk happen inside that call.
    whenModal([&](addr3* w) {
        sawIt = true;
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(w->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(w->Text1->Text(), "555-1234");
        EXPECT_FALSE(w->Command1(1)->Enabled());
        dial(w);
        w->Command1(1)->click();
    });
    DialNumber(app, QStringLiteral("555-1234"));
    // Shows that the action really ran; its expectations would otherwise be skipped unnoticed.
    EXPECT_TRUE(sawIt);
    EXPECT_FALSE(app.forms.exists("addr3"));
    ASSERT_EQ(platform.serialWrites.size(), 1u);
    EXPECT_EQ(platform.serialWrites[0].bytes, kDial);
    EXPECT_EQ(platform.serialCloses, std::vector<int>{1});
}

TEST_F(DialerTest, ClosingWhileTheCommandIsOnItsWayLetsGoAndSaysNothing)
{
    for (bool fails : {false, true}) {
        platform.serialCloses.clear();
        platform.serialWrites.clear();
        platform.messages.clear();
        // Both outcomes are tried, since a late success must not touch the closed window and a
        // late failure must not raise a message.
        platform.serialWriteError = fails ? QStringLiteral("COM1: cut off") : QString();
        addr3* w = open();
        // Clicked directly and not through dial(), which would run the event loop and deliver the
        // result. Here the command is handed over but its outcome is still pending.
        w->Command3D1->click();
        ASSERT_EQ(platform.serialWrites.size(), 1u);
        w->Command1(0)->click();
        EXPECT_EQ(platform.serialCloses, std::vector<int>{1}) << fails;
        // The pending result is delivered now, after Cancel has closed the window and the port.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(platform.messages.empty()) << fails;
    }
}

} // namespace
