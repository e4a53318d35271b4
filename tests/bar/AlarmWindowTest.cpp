/*
 * Checks the alarm window Form6 against a fake clock: its look, the time in its text and what its
 * two buttons store. Loading the window is enough to show it and sound the beep, and it takes the
 * time from the clock at that moment. Thanks writes a time five minutes ahead to
 * shared.AlarmQuietUntil and Snooze writes one to shared.AlarmAt, both as hour times 100 plus
 * minute. Either answer destroys the window, while an ordinary close is refused.
 */
#include "AppFixture.h"
#include "FakePlatform.h"
#include "Windows.h"
#include "bar/alarm.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"

#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

class AlarmWindowTest : public test::AppFixture
{
protected:
    // The clock is set before loading because the window reads it during creation; moving it later
    // does not change the text.
    Form6* open(const QTime& time)
    {
        platform.clock = QDateTime(QDate(2026, 12, 7), time);
        return app.forms.load<Form6>(app);
    }
};

TEST_F(AlarmWindowTest, LooksAsDesignedAndIsCentredOnTop)
{
    Form6* w = open(QTime(7, 5));
    EXPECT_EQ(w->Caption(), "");
    EXPECT_EQ(w->tag(), "alarm for");
    EXPECT_EQ(w->BackColor(), QColor(192, 192, 192));
    EXPECT_EQ(w->borderStyle(), forms::Form::BorderStyle::Sizable);
    EXPECT_TRUE(w->hasCaptionBar());
    EXPECT_FALSE(w->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                     Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint))
        << "no control box, so no way to close it but its buttons";
    EXPECT_TRUE(w->testAttribute(Qt::WA_ShowWithoutActivating))
        << "keys typed into another window must not answer it";
    // A 640 x 480 screen at 15 twips per pixel is 9600 x 7200 twips.
    EXPECT_DOUBLE_EQ(w->Width(), 4350);
    EXPECT_GE(w->Height(), 1875);
    // The buttons start at 1470 and are 330 high, so they end at 1800; another 105 below them
    // makes 1905, give or take one pixel of 15 twips.
    EXPECT_NEAR(w->ScaleHeight(), 1470 + 330 + 105, 15)
        << "the window grows so that its buttons fit below the caption bar";
    EXPECT_DOUBLE_EQ(w->Left(), 9600 / 2 - 4350 / 2.0);
    // The top follows from the actual height, not the designed 1875, because the window has grown.
    EXPECT_DOUBLE_EQ(w->Top(), 7200 / 2 - w->Height() / 2);

    const struct
    {
        const char* name;
        QRectF twips;
        const char* tag;
    } controls[] = {
        {"Image1", {105, 0, 1590, 1380}, ""},
        {"Label1", {1890, 210, 2325, 960}, "tiem display"},
        {"Command1(0)", {945, 1470, 1275, 330}, "thanks I am awake "},
        {"Command1(1)", {2205, 1470, 1275, 330}, "snooze for 5 min"},
    };
    // Tags are compared character for character, so the trailing blank in the first button's tag
    // counts.
    for (const auto& c : controls) {
        forms::Control* control = w->control(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        EXPECT_EQ(control->tag(), QString::fromLatin1(c.tag)) << c.name;
    }
    EXPECT_EQ(w->Command1(0)->Caption(), "Thanks...");
    EXPECT_EQ(w->Command1(1)->Caption(), "Snooze...");
    EXPECT_EQ(w->Image1->Picture().size(), QSize(32, 32));
    EXPECT_EQ(w->Label1->font().family(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(w->Label1->font().pointSizeF(), 13.5);
    EXPECT_TRUE(w->Label1->font().bold());
    EXPECT_TRUE(w->Label1->wordWrap());

    EXPECT_EQ(platform.calls.filter("makeTopmost"), QStringList{"makeTopmost:Form6"});
    EXPECT_EQ(platform.offTaskbar, (std::vector<QPointer<QWidget>>{w}))
        << "it belongs with the bar, not in the desktop's task list";
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(platform.beeps, 1);

    // close() returns false and leaves the window up, which is why the next test removes its
    // windows with unload().
    EXPECT_FALSE(w->close()) << "only its buttons close it";
    EXPECT_TRUE(app.forms.exists("Form6"));
    EXPECT_TRUE(w->isVisible());
}

TEST_F(AlarmWindowTest, TheTextNamesTheTimeItWasCreated)
{
    // The hour has no leading zero but the minute has two digits, and seconds are dropped:
    // 19:05:59 reads 19:05.
    const std::pair<QTime, const char*> cases[] = {
        {QTime(7, 5), "It's 7:05, Time to wake up.."},
        {QTime(19, 5, 59), "It's 19:05, Time to wake up.."},
        {QTime(0, 0), "It's 0:00, Time to wake up.."},
        {QTime(12, 30), "It's 12:30, Time to wake up.."},
    };
    for (const auto& [time, text] : cases) {
        Form6* w = open(time);
        EXPECT_EQ(w->Label1->Caption(), text);
        // Ninety seconds are enough to change the minute whatever the starting second, so a text
        // that followed the clock would differ.
        platform.clock = platform.clock.addSecs(90);
        EXPECT_EQ(w->Label1->Caption(), text) << "the text keeps the time of its creation";
        w->unload();
    }
}

// One press of a button: the clock when the window opens, the button's index (0 Thanks, 1 Snooze)
// and the two shared values expected afterwards. Times are numbers such as 705 for 7:05.
struct AnswerCase
{
    QTime at;
    int button;
    // Stays at the 1234 set by the test when the button is Thanks.
    std::int16_t alarmAt;
    // Stays 0 when the button is Snooze.
    std::int16_t quiet;
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of AnswerCase;
// failures then name the button and time instead of raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* os)
{
    *os << (c.button == 0 ? "Thanks at " : "Snooze at ") << c.at.toString().toStdString();
}

class Answers : public AlarmWindowTest, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(Answers, EitherButtonStoresFiveMinutesAheadAndDestroysTheWindow)
{
    const AnswerCase& c = GetParam();
    // A value that no case computes, so a 1234 afterwards proves that Thanks left the alarm alone.
    shared.AlarmAt = 1234;
    QPointer<Form6> w = open(c.at);
    QTest::mouseClick(w->Command1(c.button), Qt::LeftButton);
    EXPECT_EQ(shared.AlarmAt, c.alarmAt);
    EXPECT_EQ(shared.AlarmQuietUntil, c.quiet);
    EXPECT_FALSE(app.forms.exists("Form6"));
    EXPECT_FALSE(w && w->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull()) << "destroyed";
    EXPECT_FALSE(QFile::exists(app.settings.filePath())) << "nothing is written";

    // Opened at the time just stored, five minutes on. The beep count runs on from the first
    // window, so two means one beep for each.
    Form6* again = open(c.at.addSecs(300));
    EXPECT_EQ(platform.beeps, 2) << "the next alarm makes a new window and its start-up runs";
    EXPECT_EQ(again->Label1->Caption().left(4), "It's");
}

// Minutes carry into the hour: 9:58:30 plus five gives 1003. Midnight itself is stored as 2400 and
// not 0, as 23:55 shows, while 23:57 passes it and gives 2, for 0:02. Seconds never round up, so
// 23:55:59 still gives 2400.
INSTANTIATE_TEST_SUITE_P(Clock, Answers,
                         ::testing::Values(AnswerCase{QTime(7, 0), 1, 705, 0},
                                           AnswerCase{QTime(9, 58, 30), 1, 1003, 0},
                                           AnswerCase{QTime(10, 0), 0, 1234, 1005},
                                           AnswerCase{QTime(23, 55), 1, 2400, 0},
                                           AnswerCase{QTime(23, 57), 1, 2, 0},
                                           AnswerCase{QTime(23, 57), 0, 1234, 2},
                                           AnswerCase{QTime(23, 55, 59), 0, 1234, 2400}));

} // namespace
