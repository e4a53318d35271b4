/*
 * Drives the clock loop of the bar with a clock that the tests set by hand, and checks the
 * caption, the repainting, the planned delay and the alarm window. A pass reads platform.clock
 * together with shared.TimeDisplay, shared.AlarmAt and shared.AlarmQuietUntil, then updates the
 * clock button and may open or raise a Form6. Most tests call pass() directly, so the clock and
 * shared values must be set before it; one lets the timer run by itself. Alarm times are integers
 * in hour-minute form, 705 for 7:05, with 0 for none and 2400 for midnight.
 */
#include "bar/ClockLoop.h"

#include "BarFixture.h"
#include "PaintRecorder.h"
#include "bar/BarStartup.h"
#include "bar/alarm.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QApplication>
#include <QFile>
#include <QLocale>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

const QDate kDay(2026, 12, 7); // a Monday

// Adds a loop to the bar fixture and fixes the locale, because the date captions are compared as
// English text.
class ClockLoopTest : public test::BarFixture
{
protected:
    // Not deleted by this fixture's own code. The start-up test deletes it early so that the loop
    // made by the start-up step is the only one.
    ClockLoop* loop = nullptr;
    // A default-constructed QLocale takes the default in force at that moment. The member is built
    // before SetUp runs, so it holds the locale to put back.
    QLocale savedLocale;

    void SetUp() override
    {
        // Set before the bar and the loop exist, so that nothing they format at creation uses the
        // machine's own locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        BarFixture::SetUp();
        loop = new ClockLoop(app, *bar);
    }
    void TearDown() override
    {
        // The base goes first, so the locale changes back only after the fixture's teardown is
        // done.
        BarFixture::TearDown();
        QLocale::setDefault(savedLocale);
    }

    void setTime(const QDate& day, const QTime& time) { platform.clock = QDateTime(day, time); }
    QString caption() const { return bar->Command3D1(16)->Caption(); }
    // Null when the registry has no alarm window; the tests rely on this to see that one was
    // closed. The cast is unchecked, so the form name must belong to Form6 alone.
    Form6* alarm() const
    {
        return static_cast<Form6*>(app.forms.find(QString::fromLatin1(Form6::kFormName)));
    }
    // Alarm windows on the screen, whether or not the registry knows them.
    int alarmsShowing() const
    {
        int n = 0;
        // The comparison adds 0 or 1. A hidden window does not count, but a minimised one does, as
        // Qt still calls it visible.
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == Form6::kFormName && w->isVisible();
        return n;
    }
};

// A mode and a time go in; the caption and the mode left in shared.TimeDisplay come out.
struct CaptionCase
{
    std::int16_t mode;
    QTime time;
    const char* caption;
    std::int16_t modeAfter;
};

// Mode 1 is the 12-hour time without a leading zero, 2 the date and 3 the 24-hour time with
// seconds. Time is cut off, not rounded: 0:59:59 still reads "12:59 Am" and 7:05:09.999 reads
// "07:05:09". Hours 0 and 12 both show as 12. A mode outside 1 to 3 shows the date and is stored
// back as 2.
TEST_F(ClockLoopTest, EachPassShowsTheClockTextOfTheMode)
{
    const CaptionCase cases[] = {
        {1, QTime(7, 5), "7:05 Am", 1},          {1, QTime(12, 0), "12:00 Pm", 1},
        {1, QTime(0, 0), "12:00 Am", 1},         {1, QTime(0, 59, 59), "12:59 Am", 1},
        {1, QTime(11, 59), "11:59 Am", 1},       {1, QTime(12, 30), "12:30 Pm", 1},
        {1, QTime(19, 45, 30), "7:45 Pm", 1},    {2, QTime(9, 30), "Mon Dec 07", 2},
        {3, QTime(19, 5, 42), "19:05:42", 3},    {3, QTime(0, 0, 0), "00:00:00", 3},
        {3, QTime(7, 5, 9, 999), "07:05:09", 3}, {0, QTime(9, 30), "Mon Dec 07", 2},
        {7, QTime(9, 30), "Mon Dec 07", 2},      {-1, QTime(9, 30), "Mon Dec 07", 2},
    };
    for (const CaptionCase& c : cases) {
        shared.TimeDisplay = c.mode;
        setTime(kDay, c.time);
        loop->pass();
        EXPECT_EQ(caption(), c.caption)
            << "mode " << c.mode << " at " << c.time.toString().toStdString();
        EXPECT_EQ(shared.TimeDisplay, c.modeAfter) << "mode " << c.mode;
    }
    shared.TimeDisplay = 2;
    // Checks that the day keeps its leading zero and that month and weekday follow a change of
    // year.
    setTime(QDate(2027, 1, 1), QTime(0, 0));
    loop->pass();
    EXPECT_EQ(caption(), "Fri Jan 01");
}

// Passes run every second or quarter minute: one that leaves the text as it was paints
// nothing, and a new text repaints the clock button, not the bar.
TEST_F(ClockLoopTest, OnlyANewClockTextRepaintsAndOnlyTheClock)
{
    place();
    bar->show();
    // Painting before the window is exposed would blur the counts, so the recorder is only
    // attached afterwards.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    test::PaintRecorder recorder(bar);
    shared.TimeDisplay = 1;
    setTime(kDay, QTime(10, 0, 5));
    loop->pass();
    // The result is dropped on purpose: the paint of the new text is taken out here, so that the
    // check below sees the pass at 10:00:20 alone.
    recorder.painted();

    setTime(kDay, QTime(10, 0, 20));
    loop->pass();
    EXPECT_TRUE(recorder.painted().isEmpty()) << "the same minute";

    // In mode 3 the text changes with the second, so two passes a second apart must differ. The
    // first also absorbs the repaint caused by changing the mode.
    shared.TimeDisplay = 3;
    setTime(kDay, QTime(10, 0, 21));
    loop->pass();
    recorder.painted();
    setTime(kDay, QTime(10, 0, 22));
    loop->pass();
    const QRegion painted = recorder.painted();
    // Needed before the subtraction, which would also be empty if nothing had been painted.
    EXPECT_FALSE(painted.isEmpty());
    EXPECT_TRUE((painted - recorder.placeOf(bar->Command3D1(16))).isEmpty())
        << "painted beyond the clock";
}

// A click moves the mode 1, 2, 3 and back to 1. No pass() is called after the clicks, so the new
// caption shows that the click itself runs one.
TEST_F(ClockLoopTest, ClicksOnTheClockCycleTheModesWithoutWritingThem)
{
    shared.TimeDisplay = 1;
    setTime(kDay, QTime(19, 5, 42));
    loop->pass();
    EXPECT_EQ(caption(), "7:05 Pm");
    const std::pair<std::int16_t, const char*> expected[] = {
        {2, "Mon Dec 07"}, {3, "19:05:42"}, {1, "7:05 Pm"}, {2, "Mon Dec 07"}};
    for (const auto& [mode, text] : expected) {
        QTest::mouseClick(bar->Command3D1(16), Qt::LeftButton);
        EXPECT_EQ(shared.TimeDisplay, mode);
        EXPECT_EQ(caption(), text) << "the new mode shows at once";
    }
    EXPECT_FALSE(QFile::exists(app.settings.filePath())) << "the mode is not written";
}

// The click does not step from an unknown mode; the pass that follows it turns the mode into 2.
// From there the next click steps to 3 as usual.
TEST_F(ClockLoopTest, AModeOutsideTheCycleBecomesTheDateThenClicksGoOn)
{
    for (std::int16_t mode : {0, 7}) {
        shared.TimeDisplay = mode;
        setTime(kDay, QTime(9, 30));
        QTest::mouseClick(bar->Command3D1(16), Qt::LeftButton);
        EXPECT_EQ(shared.TimeDisplay, 2) << "a click leaves " << mode << "; the pass makes it 2";
        EXPECT_EQ(caption(), "Mon Dec 07");
        QTest::mouseClick(bar->Command3D1(16), Qt::LeftButton);
        EXPECT_EQ(shared.TimeDisplay, 3);
        EXPECT_EQ(caption(), "09:30:00");
    }
}

// The delay runs to the next change of the text plus 10 ms. At 0.400 s in mode 3 that is 600 + 10
// = 610. In mode 1 the loop wakes at quarter minutes, so 14 s gives 1000 + 10 and 2 s gives 13000
// + 10. The wait is computed anew in each pass, which is why a clock set back does no harm to the
// plan.
TEST_F(ClockLoopTest, EachPassPlansTheNextFromTheClock)
{
    shared.TimeDisplay = 3;
    setTime(kDay, QTime(9, 30, 0, 400));
    loop->pass();
    EXPECT_EQ(loop->nextPassIn(), 610);
    shared.TimeDisplay = 1;
    setTime(kDay, QTime(9, 30, 14, 0));
    loop->pass();
    EXPECT_EQ(loop->nextPassIn(), 1010);
    // The clock jumped back: the plan follows the new reading.
    setTime(kDay, QTime(8, 0, 2, 0));
    loop->pass();
    EXPECT_EQ(loop->nextPassIn(), 13010);
}

TEST_F(ClockLoopTest, TheStartUpStepStartsALoopThatRunsByItself)
{
    // Removed first, otherwise two loops would write the caption and findChild could return the
    // wrong one.
    delete loop;
    shared.TimeDisplay = 3;
    setTime(kDay, QTime(9, 30, 0, 995));
    barStartupSteps(app).clockLoop();
    EXPECT_EQ(caption(), "09:30:00") << "the first pass runs at once";
    // The first pass planned 15 ms from 0.995 s. The clock is moved before the event loop runs
    // again, so the timed pass reads 9:30:01.005 and plans 995 + 10 = 1005.
    setTime(kDay, QTime(9, 30, 1, 5));
    EXPECT_TRUE(QTest::qWaitFor([&] { return caption() == "09:30:01"; }, 2000))
        << "the planned pass came";
    auto* started = bar->findChild<ClockLoop*>();
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(started->nextPassIn(), 1005);
}

// One step of an alarm scenario: set the clock, act, then what the user sees.
struct AlarmStep
{
    // Passes runs the loop; Thanks and Snooze click buttons 0 and 1 of the alarm window, which
    // must therefore be open.
    enum Action
    {
        Passes,
        Thanks,
        Snooze
    };
    // The clock for a click, or for the first of several passes.
    QDateTime at;
    Action action;
    int passes; // for Passes: one a second from `at`
    // State after the whole step, not after each pass in it.
    bool showing;
    int created;          // alarm windows created so far (each beeps once)
    std::int16_t alarmAt; // expected afterwards; -1 = not checked
    // Expected AlarmQuietUntil. The default skips the check, so rows may leave it out; -1 can
    // stand for that because real values are not negative.
    std::int16_t quiet = -1;
};

// The steps run on one bar and one loop, so each starts from the state the previous one left. The
// alarm time here is only the starting value, as a snooze replaces it.
struct AlarmScenario
{
    const char* name;
    std::int16_t alarmAt;
    std::vector<AlarmStep> steps;
};

void PrintTo(const AlarmScenario& s, std::ostream* os)
{
    *os << s.name;
}

class AlarmScenarios : public ClockLoopTest, public ::testing::WithParamInterface<AlarmScenario>
{
};

// After a step the window must agree in the registry and on the screen, and the count of beeps
// must equal the windows created so far. That catches a second window opened by a later pass in
// the same minute, as well as one that was dropped from the registry but still shows.
TEST_P(AlarmScenarios, RingAcknowledgeAndSnooze)
{
    const AlarmScenario& s = GetParam();
    shared.TimeDisplay = 1;
    shared.AlarmAt = s.alarmAt;
    int stepNo = 0;
    for (const AlarmStep& step : s.steps) {
        ++stepNo;
        platform.clock = step.at;
        if (step.action == AlarmStep::Passes) {
            for (int i = 0; i < step.passes; ++i) {
                // A row with 60 passes from 7:00:00 thus ends at 7:00:59 and covers the whole
                // alarm minute.
                platform.clock = step.at.addSecs(i);
                loop->pass();
            }
        } else {
            Form6* w = alarm();
            // Stops the scenario, since the click below needs the window.
            ASSERT_NE(w, nullptr) << "step " << stepNo << ": no alarm window to answer";
            QTest::mouseClick(w->Command1(step.action == AlarmStep::Thanks ? 0 : 1),
                              Qt::LeftButton);
        }
        EXPECT_EQ(alarm() != nullptr, step.showing) << "step " << stepNo;
        EXPECT_EQ(alarmsShowing(), step.showing ? 1 : 0) << "step " << stepNo;
        EXPECT_EQ(platform.beeps, step.created) << "step " << stepNo;
        if (step.alarmAt >= 0) {
            EXPECT_EQ(shared.AlarmAt, step.alarmAt) << "step " << stepNo;
        }
        if (step.quiet >= 0) {
            EXPECT_EQ(shared.AlarmQuietUntil, step.quiet) << "step " << stepNo;
        }
    }
}

// The day is counted from kDay, so 1 is the next day; scenarios that cross midnight need it.
QDateTime on(int day, int h, int m, int s = 0)
{
    return QDateTime(kDay.addDays(day), QTime(h, m, s));
}

using S = AlarmStep;

// Thanks keeps AlarmAt and sets a quiet time five minutes ahead, without which the passes left in
// the alarm minute would ring again. The pass at that minute clears it, so the alarm rings the
// next day. Snooze moves AlarmAt itself: 958 becomes 1003, not 963, and 2357 becomes 2. From 23:55
// it becomes 2400, because 0 would switch the alarm off. A value such as 2415 is no time of day
// and rings neither at 0:15 nor at 12:15.
INSTANTIATE_TEST_SUITE_P(
    Clock, AlarmScenarios,
    ::testing::Values(
        AlarmScenario{"rings once however many passes run in its minute",
                      700,
                      {{on(0, 6, 59, 58), S::Passes, 2, false, 0, 700},
                       {on(0, 7, 0), S::Passes, 60, true, 1, 700},
                       {on(0, 7, 1), S::Passes, 120, true, 1, 700}}},
        AlarmScenario{"thanks keeps it quiet for five minutes; it rings again the next day",
                      700,
                      {{on(0, 7, 0, 10), S::Passes, 1, true, 1, 700, 0},
                       {on(0, 7, 0, 20), S::Thanks, 0, false, 1, 700, 705},
                       {on(0, 7, 0, 21), S::Passes, 39, false, 1, 700, 705},
                       {on(0, 7, 4, 59), S::Passes, 1, false, 1, 700, 705},
                       {on(0, 7, 5), S::Passes, 1, false, 1, 700, 0},
                       {on(1, 7, 0), S::Passes, 1, true, 2, 700, 0}}},
        AlarmScenario{"snooze rings again five minutes later",
                      700,
                      {{on(0, 7, 0), S::Passes, 1, true, 1, 700},
                       {on(0, 7, 0, 30), S::Snooze, 0, false, 1, 705},
                       {on(0, 7, 0, 31), S::Passes, 29, false, 1, 705},
                       {on(0, 7, 4, 59), S::Passes, 1, false, 1, 705},
                       {on(0, 7, 5), S::Passes, 5, true, 2, 705}}},
        AlarmScenario{"snooze at 09:58 rings at 10:03, thanks then quiets until 10:08",
                      958,
                      {{on(0, 9, 58), S::Passes, 1, true, 1, 958},
                       {on(0, 9, 58), S::Snooze, 0, false, 1, 1003},
                       {on(0, 10, 3), S::Passes, 1, true, 2, 1003},
                       {on(0, 10, 3), S::Thanks, 0, false, 2, 1003, 1008},
                       {on(0, 10, 3, 1), S::Passes, 30, false, 2, 1003, 1008}}},
        AlarmScenario{"an alarm at 00:01 rings",
                      1,
                      {{on(0, 0, 0, 59), S::Passes, 1, false, 0, 1},
                       {on(0, 0, 1), S::Passes, 3, true, 1, 1}}},
        AlarmScenario{"an alarm at 00:04 rings",
                      4,
                      {{on(0, 0, 3, 59), S::Passes, 1, false, 0, 4},
                       {on(0, 0, 4), S::Passes, 3, true, 1, 4}}},
        AlarmScenario{"snooze at 23:55 rings at midnight",
                      2355,
                      {{on(0, 23, 55), S::Passes, 1, true, 1, 2355},
                       {on(0, 23, 55, 5), S::Snooze, 0, false, 1, 2400},
                       {on(0, 23, 59, 59), S::Passes, 1, false, 1, 2400},
                       {on(1, 0, 0), S::Passes, 1, true, 2, 2400}}},
        AlarmScenario{"snooze at 23:57 rings at 00:02",
                      2357,
                      {{on(0, 23, 57), S::Passes, 1, true, 1, 2357},
                       {on(0, 23, 57, 5), S::Snooze, 0, false, 1, 2},
                       {on(1, 0, 1, 59), S::Passes, 1, false, 1, 2},
                       {on(1, 0, 2), S::Passes, 1, true, 2, 2}}},
        AlarmScenario{"snooze at 23:59 rings at 00:04",
                      2359,
                      {{on(0, 23, 59), S::Passes, 1, true, 1, 2359},
                       {on(0, 23, 59, 30), S::Snooze, 0, false, 1, 4},
                       {on(1, 0, 4), S::Passes, 1, true, 2, 4}}},
        AlarmScenario{"thanks at 23:57 keeps it quiet until 00:02",
                      2357,
                      {{on(0, 23, 57), S::Passes, 1, true, 1, 2357, 0},
                       {on(0, 23, 57, 10), S::Thanks, 0, false, 1, 2357, 2},
                       {on(0, 23, 57, 11), S::Passes, 49, false, 1, 2357, 2},
                       {on(1, 0, 1, 59), S::Passes, 1, false, 1, 2357, 2},
                       {on(1, 0, 2), S::Passes, 1, false, 1, 2357, 0},
                       {on(1, 23, 57), S::Passes, 1, true, 2, 2357, 0}}},
        AlarmScenario{"thanks at 23:55 keeps it quiet until midnight",
                      2355,
                      {{on(0, 23, 55), S::Passes, 1, true, 1, 2355, 0},
                       {on(0, 23, 55), S::Thanks, 0, false, 1, 2355, 2400},
                       {on(0, 23, 59, 59), S::Passes, 1, false, 1, 2355, 2400},
                       {on(1, 0, 0), S::Passes, 1, false, 1, 2355, 0}}},
        AlarmScenario{"no alarm at 0 and none at a time that is no time of day",
                      0,
                      {{on(0, 0, 0), S::Passes, 60, false, 0, 0}}},
        AlarmScenario{"no alarm at 24:15",
                      2415,
                      {{on(0, 0, 15), S::Passes, 60, false, 0, 2415},
                       {on(0, 12, 15), S::Passes, 1, false, 0, 2415}}}));

// Within the alarm minute a pass shows a hidden window again but neither builds a new one nor
// beeps.
TEST_F(ClockLoopTest, AnOpenAlarmWindowIsOnlyShownAgain)
{
    shared.TimeDisplay = 1;
    shared.AlarmAt = 700;
    setTime(kDay, QTime(7, 0));
    loop->pass();
    // QPointer turns null if the window is destroyed, so the later comparison fails cleanly
    // instead of using a dangling pointer.
    QPointer<Form6> first = alarm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Label1->Caption(), "It's 7:00, Time to wake up..");
    first->hide();
    setTime(kDay, QTime(7, 0, 40));
    loop->pass();
    EXPECT_EQ(alarm(), first.data()) << "the same window";
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(platform.beeps, 1) << "its start-up ran once";
    EXPECT_EQ(first->Label1->Caption(), "It's 7:00, Time to wake up..");
}

// An alarm window that is still there when the alarm falls due again: minimised, or left
// open from an earlier ring. Each case: the steps of the clock, then what the user gets.
struct RingAgainCase
{
    const char* name;
    // Must not be empty: the caption is checked against the time of the last pass.
    std::vector<std::pair<QDateTime, std::int16_t>> passes; // the time of a pass, AlarmAt
};

void PrintTo(const RingAgainCase& c, std::ostream* os)
{
    *os << c.name;
}

class RingAgain : public ClockLoopTest, public ::testing::WithParamInterface<RingAgainCase>
{
};

// A window left open is reused when the alarm falls due again, but it must draw attention like a
// new one. The counts allow one raise and one more beep over all passes of a case, so further
// passes in the same minute must not repeat them.
TEST_P(RingAgain, TheWindowComesBackRestoredAboveAndBeeps)
{
    shared.TimeDisplay = 1;
    shared.AlarmAt = 700;
    setTime(kDay, QTime(7, 0));
    loop->pass();
    QPointer<Form6> window = alarm();
    ASSERT_NE(window, nullptr);
    window->setWindowState(Qt::WindowMinimized);
    ASSERT_TRUE(window->isMinimized());
    // Earlier raises are counted first, as opening the window may already have caused some.
    const int topmostBefore = platform.calls.filter("makeTopmost:Form6").size();
    for (const auto& [at, alarmAt] : GetParam().passes) {
        platform.clock = at;
        shared.AlarmAt = alarmAt;
        loop->pass();
    }
    ASSERT_EQ(alarm(), window.data()) << "the same window";
    EXPECT_FALSE(window->isMinimized()) << "restored";
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(platform.calls.filter("makeTopmost:Form6").size(), topmostBefore + 1)
        << "put above all windows again, once";
    EXPECT_EQ(platform.beeps, 2) << "it beeps again, once";
    const QTime last = GetParam().passes.back().first.time();
    EXPECT_EQ(window->Label1->Caption(),
              QStringLiteral("It's %1, Time to wake up..").arg(last.toString("H:mm")));
}

// In the second case both passes fall in minute 7:00 with a day between them, so remembering only
// the minute of the last ring would miss the second. In the third the alarm moves to 701 while the
// window is open; it rings at 7:01 and the caption changes to that time.
INSTANTIATE_TEST_SUITE_P(
    Clock, RingAgain,
    ::testing::Values(RingAgainCase{"the next day",
                                    {{on(0, 7, 0, 30), 700},
                                     {on(0, 7, 1), 700},
                                     {on(1, 6, 59, 45), 700},
                                     {on(1, 7, 0), 700},
                                     {on(1, 7, 0, 15), 700}}},
                      RingAgainCase{"the next day with no pass in between, as after a night asleep",
                                    {{on(0, 7, 0, 45), 700}, {on(1, 7, 0, 30), 700}}},
                      RingAgainCase{
                          "a new alarm time set while it was open",
                          {{on(0, 7, 0, 30), 701}, {on(0, 7, 1), 701}, {on(0, 7, 1, 30), 701}}}));

} // namespace
