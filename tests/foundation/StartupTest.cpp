/*
 * Drives program startup on a fake platform, from the splash form through the instance check and
 * the settings to the bar, and checks what each stage leaves behind. Most tests prepare platform
 * flags or a settings file, call start(), and then read shared state, platform.calls and the
 * recorded steps. Preparation has to come first, because start() returns after the sequence has
 * reached its clock loop or ended the program. Tests of settings parsing call LoadSettings
 * directly and create no window, and the integer conversion is tested without the fixture.
 */
#include "foundation/Startup.h"

#include "AppFixture.h"
#include "FakePlatform.h"
#include "Windows.h"
#include "bar/BarStartup.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/loadfrm.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

class StartupTest : public test::AppFixture
{
protected:
    // Step names in the order they ran, some with state sampled at that moment. It stays empty
    // when startup ends before the bar is made.
    QStringList order;

    // Writes the bytes unchanged, since the file is not opened in text mode, so CR LF, NUL and
    // control characters arrive as given. The file is closed when f goes out of scope, so the
    // content can be read as soon as this returns. A failed ASSERT leaves this helper but not the
    // calling test.
    void writeSettings(const QByteArray& content)
    {
        QFile f(app.settings.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Starts the program as main does, with the bar's steps recorded as they run.
    void start()
    {
        StartupSteps real = barStartupSteps(app);
        StartupSteps steps = real;
        // The real step still runs, wrapped between two records; the other three steps are
        // replaced by recorders alone. real is captured by copy because it is a local of start(),
        // and the closure should not depend on that local's lifetime.
        steps.createBar = [&, real] {
            order << QStringLiteral("createBar");
            forms::Form* bar = real.createBar();
            order << QStringLiteral("barLoaded=%1 height=%2 BarHeight=%3")
                         .arg(bar->isLoaded())
                         .arg(bar->Height())
                         .arg(shared.BarHeight);
            return bar;
        };
        steps.loadProgramIcons = [&] {
            order << QStringLiteral("loadProgramIcons BarHeight=%1").arg(shared.BarHeight);
        };
        steps.createMenu = [&] { order << QStringLiteral("createMenu"); };
        steps.clockLoop = [&] {
            order << QStringLiteral("clockLoop splash=%1").arg(app.forms.exists("Loadfrm"));
        };
        auto* splash = app.forms.load<Loadfrm>(app, steps);
        splash->show();
        // Runs the event loop until one of the two possible ends: the program was ended, or the
        // last step was recorded. The prefix match is needed because the clockLoop entry also
        // carries the splash state.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return platform.ended || (!order.isEmpty() && order.last().startsWith("clockLoop"));
        }));
    }

    // The cast does not check the type, so "Form1" must name a form of that class. A null result
    // stays null through the cast.
    Form1* bar() { return static_cast<Form1*>(app.forms.find("Form1")); }
};

TEST_F(StartupTest, TheSequenceRunsInItsOrder)
{
    start();
    // BarHeight is still 0 when createBar returns and 300 when the icons are loaded, so it is set
    // between these two steps. The final splash=0 shows that the splash is already gone from
    // app.forms when the clock loop begins.
    EXPECT_EQ(order,
              (QStringList{"createBar", "barLoaded=1 height=270 BarHeight=0",
                           "loadProgramIcons BarHeight=300", "createMenu", "clockLoop splash=0"}))
        << "the bar's load runs before it is placed and before the program buttons are filled";
    EXPECT_EQ(shared.VersionText, "Kestrel v1.3");
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
    EXPECT_EQ(platform.calls.filter("makeTopmost"),
              (QStringList{"makeTopmost:Loadfrm", "makeTopmost:Form1"}));
    EXPECT_FALSE(platform.ended);
    // Deletes objects that are only marked for deferred deletion, so that the list of top-level
    // widgets below cannot still contain them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList visible;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            visible << w->objectName();
    EXPECT_EQ(visible, QStringList{"Form1"}) << "the splash no longer exists";
}

TEST_F(StartupTest, TheSplashShowsTheLoadingText)
{
    StartupSteps none;
    auto* splash = app.forms.load<Loadfrm>(app, none);
    EXPECT_DOUBLE_EQ(splash->Width(), 4275);
    EXPECT_DOUBLE_EQ(splash->Height(), 1830);
    // Centred on a screen width of 9600: 4800 - 2137.5 = 2662.5. Dividing by 2.0 keeps the half
    // that integer division would drop.
    EXPECT_DOUBLE_EQ(splash->Left(), 9600 / 2 - 4275 / 2.0);
    EXPECT_EQ(splash->Label6->Caption(), "Loading...");
    EXPECT_EQ(splash->tag(), "NoSize");
    EXPECT_EQ(splash->BackColor(), QColor(0xC0, 0, 0));
    EXPECT_FALSE(splash->Label3->Caption().isEmpty()) << "the publisher label";
    // Activation replaces the caption; everything after it needs the bar, left out here.
    platform.otherInstanceRunning = true;
    splash->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return platform.ended; }));
    EXPECT_EQ(splash->Label6->Caption(), "Loading ...Kestrel v1.3");
}

TEST_F(StartupTest, ThePublisherLabelIsThreeLabelsWhoseTextFitsTheBox)
{
    auto* splash = app.forms.load<Loadfrm>(app, StartupSteps{});
    // rect() starts at 0,0 in Picture1's own coordinates, and a child's geometry() uses the same
    // coordinates. That is why the parent is asserted before the two are compared.
    const QRect box = splash->Picture1->rect();
    QStringList captions;
    for (forms::Label* label : {splash->Label2, splash->Label3, splash->Label4}) {
        ASSERT_EQ(label->parentWidget(), splash->Picture1);
        captions << label->Caption();
        const QSize text = label->fontMetrics().size(0, label->Caption());
        EXPECT_GE(label->width(), text.width()) << label->Caption().toStdString();
        EXPECT_GE(label->height(), text.height()) << label->Caption().toStdString();
        EXPECT_TRUE(box.contains(label->geometry())) << label->Caption().toStdString();
    }
    EXPECT_EQ(captions, (QStringList{"by", "Kestrel", "Desktop Tools"}));
    EXPECT_FALSE(splash->Label3->geometry().intersects(splash->Label4->geometry()));
}

// The file holds A and 3, while a start without a file gives C and 1. Finding an empty option and
// 0 at the end therefore shows that neither the file nor the defaults were applied.
TEST_F(StartupTest, ASecondCopyIsRefusedBeforeAnySettingIsRead)
{
    writeSettings("[Startup]\nExit_Option=A\nTime_Display=3\n");
    platform.otherInstanceRunning = true;
    start();
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "Kestrel already running ");
    EXPECT_EQ(platform.messages[0].title, "Kestrel");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::Ok);
    EXPECT_TRUE(platform.ended);
    // Comparing the whole filtered list fixes the order as well as the number of calls: one check,
    // one message, then the end.
    EXPECT_EQ(platform.calls.filter(QRegularExpression("^(previous|messageBox|endProgram)")),
              (QStringList{"previousInstanceRunning", "messageBox", "endProgram"}));
    EXPECT_TRUE(order.isEmpty()) << "no bar, no other window";
    EXPECT_TRUE(shared.Exit_Option.isEmpty());
    EXPECT_EQ(shared.TimeDisplay, 0);
}

// An instance check that cannot give an answer is reported but does not stop startup: the bar is
// made and the settings are read, as the 3 from the file shows.
TEST_F(StartupTest, ALockPlaceThatIsNotOursIsToldAndTheProgramStarts)
{
    writeSettings("[Startup]\nTime_Display=3\n");
    platform.instanceProblem = "The folder /tmp/kestrel-1000 belongs to another user.";
    start();
    ASSERT_GE(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              "Kestrel cannot tell whether another copy of it is running: The folder "
              "/tmp/kestrel-1000 belongs to another user.\n\nIt starts all the same.");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_FALSE(platform.ended);
    EXPECT_FALSE(order.isEmpty()) << "the bar is made";
    EXPECT_EQ(shared.TimeDisplay, 3);
}

TEST_F(StartupTest, WithoutASettingsFileEverySettingHasItsDefault)
{
    start();
    // Starting up must not create the settings file; the defaults exist in memory alone.
    EXPECT_FALSE(QFile::exists(app.settings.filePath()));
    EXPECT_EQ(shared.Exit_Option, "C");
    EXPECT_EQ(shared.AlarmAt, 0);
    EXPECT_EQ(shared.TimeDisplay, 1);
    EXPECT_EQ(shared.Scan_Interval, 0);
    EXPECT_EQ(shared.BackupA_Interval, 0);
    EXPECT_EQ(shared.BackupH_Interval, 0);
    EXPECT_EQ(shared.BackupA_Set, "'User Define Backup'");
    EXPECT_EQ(shared.BackupH_Set, "'User Define Backup'");
    EXPECT_EQ(shared.ComPort, "");
    for (int i : {3, 8, 13})
        EXPECT_FALSE(bar()->Command3D1(i)->Visible()) << "no job is due: button " << i;
}

// The keys after AlarmTime in the file show that a value which fails to convert does not stop the
// loading of those behind it.
TEST_F(StartupTest, AnAlarmTimeWithAColonLeavesTheAlarmOffAndTheRestLoads)
{
    writeSettings("[Startup]\nExit_Option=B\nAlarmTime=7:30\nTime_Display=3\n"
                  "BackupH_Interval=14\nBackupA_Interval=30\nScan_Interval=7\n"
                  "BackupA_Set=/home/u/a.set\nBackupH_Set=h.set\nComPort=COM2\n");
    LoadSettings(app);
    EXPECT_EQ(shared.AlarmAt, 0);
    EXPECT_EQ(shared.Exit_Option, "B");
    EXPECT_EQ(shared.TimeDisplay, 3);
    EXPECT_EQ(shared.BackupH_Interval, 14);
    EXPECT_EQ(shared.BackupA_Interval, 30);
    EXPECT_EQ(shared.Scan_Interval, 7);
    EXPECT_EQ(shared.BackupA_Set, "/home/u/a.set");
    EXPECT_EQ(shared.BackupH_Set, "h.set");
    EXPECT_EQ(shared.ComPort, "COM2");
}

TEST_F(StartupTest, AFileSavedByAnOldEditorLoadsAndKeepsItsEndOfFileMark)
{
    // The length is passed explicitly because the NUL after "Scan_Interval=7" would otherwise end
    // the array there. The expected values show that the form feed, the vertical tab, the text
    // from the NUL onward and the closing 0x1A stay out of the settings.
    writeSettings(QByteArray("[Startup]\r\nExit_Option=B\f\r\nTime_Display=\v3\r\n"
                             "Scan_Interval=7\0junk\r\nComPort=COM2\x1A",
                             79));
    LoadSettings(app);
    EXPECT_EQ(shared.Exit_Option, "B");
    EXPECT_EQ(shared.TimeDisplay, 3);
    EXPECT_EQ(shared.Scan_Interval, 7);
    EXPECT_EQ(shared.ComPort, "COM2") << "the dialer takes the last character as the port";

    ASSERT_TRUE(app.settings.WriteSetting("Startup", "AlarmTime", "730"));
    QFile f(app.settings.filePath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The new key goes in before the 0x1A, which remains the last byte, and the unfinished ComPort
    // line gets its line end first. The size grows from 79 by 2 for that CR LF and by 15 for the
    // AlarmTime line, giving 96. The other odd bytes are kept as they were.
    EXPECT_EQ(f.readAll(), QByteArray("[Startup]\r\nExit_Option=B\f\r\nTime_Display=\v3\r\n"
                                      "Scan_Interval=7\0junk\r\nComPort=COM2\r\nAlarmTime=730\r\n"
                                      "\x1A",
                                      96));
}

// The whole text has to be a number in range: "12abc" gives no value rather than 12, and 32767 is
// accepted where 32768 is not.
TEST(StartupConversion, SixteenBitIntegers)
{
    struct Case
    {
        const char* text;
        // nullopt stands for refused text, which keeps it apart from a valid 0.
        std::optional<std::int16_t> value;
    };
    const Case cases[] = {{"0", 0},
                          {"1945", 1945},
                          {"-7", -7},
                          {"+5", 5},
                          {"007", 7},
                          {"32767", 32767},
                          {"-32768", -32768},
                          {"32768", std::nullopt},
                          {"-32769", std::nullopt},
                          {"7:30", std::nullopt},
                          {"", std::nullopt},
                          {"abc", std::nullopt},
                          {"12abc", std::nullopt},
                          {"1.5", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(toInt16(QString::fromLatin1(c.text)), c.value) << c.text;
}

TEST_F(StartupTest, TheWindowsDirectoryHasNoLengthLimit)
{
    const QString deep = platform.root.filePath(
        "a-profile-directory-whose-path-is-much-longer-than-fifty-five-characters/Config");
    // Guards the test itself: a path of 55 characters or fewer would pass without showing anything
    // about a limit.
    ASSERT_GT(deep.size(), 55);
    QDir().mkpath(deep);
    platform.profileDir = deep;
    start();
    EXPECT_EQ(shared.WinDir, deep) << "kept whole and in its own letter case";
}

} // namespace
