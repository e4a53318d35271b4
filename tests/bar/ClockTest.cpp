/*
 * Tests the clock's calculations without a window or a running loop: alarm times, the quiet time,
 * the caption's date and the delay to the next pass. The functions get the time as an argument, so
 * the tables can name exact moments around midnight and around a change of second. Alarm values
 * pass between them in hour-minute form, where 0 means none and 2400 midnight, and the conversions
 * have to agree on that.
 */
#include "bar/Clock.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// The date is fixed because only the date caption depends on it.
QDateTime at(int h, int m, int s = 0, int ms = 0)
{
    return QDateTime(QDate(2026, 12, 7), QTime(h, m, s, ms));
}

// 700 is 7 * 60 = 420 and 1959 is 19 * 60 + 59 = 1199. No value results for 760, whose minutes are
// out of range. In the other direction midnight gives 2400, since 0 would read as no alarm, and
// seconds are cut off.
TEST(ClockTest, AlarmTimesAsMinutesOfTheDay)
{
    const struct
    {
        std::int16_t hhmm;
        std::optional<int> minute;
    } cases[] = {
        {0, std::nullopt}, // no alarm
        {2400, 0},         // midnight as written by a snooze
        {1, 1},
        {4, 4},
        {700, 420},
        {1959, 1199},
        {2359, 1439},
        {2415, std::nullopt}, // 12:15 with PM ticked in the setup dialog
        {760, std::nullopt},
        {9999, std::nullopt},
        {-700, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(minuteOfDay(c.hhmm), c.minute) << c.hhmm;
    EXPECT_EQ(hhmmOf(QTime(0, 0)), 2400);
    EXPECT_EQ(hhmmOf(QTime(0, 3, 59)), 3);
    EXPECT_EQ(hhmmOf(QTime(23, 59, 59)), 2359);
}

// The quiet time is kept while its minute lies shortly ahead and becomes 0 once it is reached. The
// distance wraps at midnight: 2 seen from 23:57 is five minutes away, not in the past. An end 65
// minutes ahead, as after a clock set back, is dropped so that the alarm is not muted for longer
// than intended.
TEST(ClockTest, TheQuietTimeHoldsUntilItsMinuteAcrossMidnight)
{
    const struct
    {
        std::int16_t quiet;
        QTime now;
        std::int16_t after;
    } cases[] = {
        {705, QTime(7, 0), 705},
        {705, QTime(7, 4, 59), 705},
        {705, QTime(7, 5), 0},
        {705, QTime(7, 6), 0},
        {2, QTime(23, 57), 2},
        {2, QTime(23, 59, 59), 2},
        {2, QTime(0, 1, 59), 2},
        {2, QTime(0, 2), 0},
        {2400, QTime(23, 55), 2400},
        {2400, QTime(0, 0), 0},
        {0, QTime(7, 0), 0},
        {705, QTime(6, 0), 0}, // the clock was set back an hour: the silence ends
    };
    for (const auto& c : cases)
        EXPECT_EQ(quietAfterPass(c.quiet, c.now), c.after)
            << c.quiet << " at " << c.now.toString().toStdString();
}

// Seconds do not carry: 7:00:30 gives 705. Minutes carry into the hour, so 9:58 gives 1003.
TEST(ClockTest, FiveMinutesAheadWrapsPastMidnight)
{
    EXPECT_EQ(fiveMinutesAfter(at(7, 0, 30)), 705);
    EXPECT_EQ(fiveMinutesAfter(at(9, 58)), 1003);
    EXPECT_EQ(fiveMinutesAfter(at(23, 55)), 2400);
    EXPECT_EQ(fiveMinutesAfter(at(23, 57, 59)), 2);
}

// Sweeping a stretch of time in odd steps: the next pass always lands after the next change
// of what the caption shows (second, or quarter minute) and within 50 ms of it.
TEST(ClockTest, TheNextPassFollowsTheChangeItWaitsFor)
{
    for (std::int16_t mode : {kClockTime24, kClockTime12, kClockDate}) {
        const qint64 period = mode == kClockTime24 ? 1000 : 15000;
        // A whole minute, so that multiples of both periods counted from here are real changes.
        // The two-minute sweep also crosses midnight.
        const QDateTime start = at(23, 59, 0);
        // 7 shares no factor with either period, so the samples drift through different positions
        // in it.
        for (qint64 offset = 0; offset < 2 * 60 * 1000; offset += 7) {
            const QDateTime now = start.addMSecs(offset);
            const qint64 wait = msUntilNextPass(mode, now);
            const qint64 sinceStart = offset + wait;
            // The next change strictly after now: at offset 7000 with a period of 1000 it is 8000.
            // A pass exactly on a change must not plan another for that same change.
            const qint64 boundary = (offset / period + 1) * period;
            ASSERT_GT(sinceStart, boundary) << "mode " << mode << " at +" << offset << " ms";
            ASSERT_LT(sinceStart, boundary + 50) << "mode " << mode << " at +" << offset << " ms";
        }
    }
}

TEST(ClockTest, TheDateFollowsTheLocale)
{
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QString german = clockText(kClockDate, at(9, 30));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString english = clockText(kClockDate, at(9, 30));
    // Restored before the checks, so the other tests get the old default back whatever the
    // outcome.
    QLocale::setDefault(saved);
    EXPECT_EQ(english, "Mon Dec 07");
    EXPECT_TRUE(german.contains("Dez")) << german.toStdString();
    EXPECT_TRUE(german.endsWith(" 07")) << german.toStdString();
}

// The target lies 10 ms after a multiple of the period. At 9 ms the wait is 1, at 10 ms a full
// period, and at 400 with a period of 500 it is 510 - 400 = 110. Unlike msUntilNextPass, it still
// aims at the current second during those first 10 ms.
TEST(ClockBeat, TimersWaitForTheInstantsJustAfterEachSecondAndHalfSecond)
{
    struct Case
    {
        int msec;
        int period;
        int wait;
    };
    const Case cases[] = {{0, 1000, 10},   {9, 1000, 1},   {10, 1000, 1000}, {11, 1000, 999},
                          {999, 1000, 11}, {0, 500, 10},   {10, 500, 500},   {400, 500, 110},
                          {510, 500, 500}, {700, 500, 310}};
    for (const Case& c : cases) {
        const QDateTime now(QDate(2026, 12, 22), QTime(10, 0, 0, c.msec));
        EXPECT_EQ(kestrel::msUntilBeat(now, c.period), c.wait) << c.msec << " " << c.period;
        EXPECT_EQ(kestrel::msUntilBeat(now.toMSecsSinceEpoch(), c.period), c.wait)
            << "from milliseconds since the epoch: " << c.msec << " " << c.period;
    }
}

// Epoch milliseconds carry no zone, yet both overloads must agree. They can because these offsets
// are whole multiples of 15 seconds, so quarter minutes fall at the same instants in local time
// and in UTC.
TEST(ClockBeat, PassesPlannedFromMillisecondsSinceTheEpochMeetTheLocalSecondsAndQuarters)
{
    // Local time in zones half an hour and three quarters off the hour.
    for (const int offset : {0, 5 * 3600 + 1800, 5 * 3600 + 2700, -(3 * 3600 + 1800)}) {
        // The constructor takes seconds from UTC; 5 * 3600 + 2700 is 5:45 ahead.
        const QTimeZone zone(offset);
        for (const QTime& t : {QTime(9, 30, 0, 400), QTime(9, 30, 14, 0), QTime(23, 59, 59, 995),
                               QTime(0, 0, 7, 10)}) {
            const QDateTime local(QDate(2026, 12, 22), t, zone);
            for (const std::int16_t mode : {kClockTime12, kClockDate, kClockTime24})
                EXPECT_EQ(msUntilNextPass(mode, local.toMSecsSinceEpoch()),
                          msUntilNextPass(mode, local))
                    << offset << " " << t.toString("hh:mm:ss.zzz").toStdString() << " " << mode;
        }
    }
}

} // namespace
