/*
 * Turns a moment into what a clock shows and decides when it must look again and whether an alarm
 * is due. The functions keep no state: the caller passes in the mode, the alarm and the end of the
 * quiet time, and stores what comes back. Alarm and quiet times travel as hour * 100 + minute,
 * with 0 for none, and are converted to minutes of the day for comparing.
 */
#include "bar/Clock.h"

#include <QLocale>

namespace kestrel {

namespace {

constexpr int kMinutesPerDay = 24 * 60;
// How long after a second (or quarter minute) the next pass runs, so that it never lands
// just before the change it waits for.
constexpr int kPassMarginMs = 10;
constexpr int kQuarterMinuteMs = 15000;
constexpr int kQuietMinutes = 5;

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

std::int16_t effectiveClockMode(std::int16_t timeDisplay)
{
    switch (timeDisplay) {
    case kClockTime12:
    case kClockDate:
    case kClockTime24:
        return timeDisplay;
    default:
        return kClockDate;
    }
}

// A value outside the three modes comes back unchanged, although effectiveClockMode treats it as
// the date.
std::int16_t nextClockMode(std::int16_t timeDisplay)
{
    switch (timeDisplay) {
    case kClockTime12:
        return kClockDate;
    case kClockDate:
        return kClockTime24;
    case kClockTime24:
        return kClockTime12;
    default:
        return timeDisplay;
    }
}

QString clockText(std::int16_t mode, const QDateTime& now)
{
    const QTime t = now.time();
    switch (mode) {
    case kClockTime12: {
        // Hours 0 and 12 both read 12, so 0:05 gives "12:05 Am".
        const int hour = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
        return QStringLiteral("%1:%2 %3")
            .arg(hour)
            .arg(twoDigits(t.minute()))
            .arg(t.hour() < 12 ? QStringLiteral("Am") : QStringLiteral("Pm"));
    }
    case kClockTime24:
        return QStringLiteral("%1:%2:%3")
            .arg(twoDigits(t.hour()), twoDigits(t.minute()), twoDigits(t.second()));
    default:
        return QLocale().toString(now.date(), QStringLiteral("ddd MMM dd"));
    }
}

int msUntilNextPass(std::int16_t mode, const QDateTime& now)
{
    const QTime t = now.time();
    if (mode == kClockTime24)
        return 1000 - t.msec() + kPassMarginMs;
    // At second 59.900 this is 14900, so the next pass comes in 110 ms.
    const int intoQuarter = (t.second() % 15) * 1000 + t.msec();
    return kQuarterMinuteMs - intoQuarter + kPassMarginMs;
}

int msUntilBeat(const QDateTime& now, int period)
{
    // Beats fall 10 ms after each multiple of period. Adding period keeps the left side of % from
    // going negative early in a second: at 3 ms with period 500, into is 493 and the wait 7 ms.
    const int into = (now.time().msec() - kPassMarginMs + period) % period;
    return period - into;
}

int msUntilBeat(qint64 msecsSinceEpoch, int period)
{
    return msUntilBeat(QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC), period);
}

int msUntilNextPass(std::int16_t mode, qint64 msecsSinceEpoch)
{
    // The quarters of a minute begin at the same instants in every time zone of today.
    return msUntilNextPass(mode, QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC));
}

std::optional<int> minuteOfDay(std::int16_t hhmm)
{
    // Tested before the range check, since midnight has its own value and a plain 0 yields no
    // time.
    if (hhmm == kMidnightHhmm)
        return 0;
    if (hhmm <= 0 || hhmm > 2359 || hhmm % 100 > 59)
        return std::nullopt;
    return hhmm / 100 * 60 + hhmm % 100;
}

std::int16_t hhmmOf(const QTime& time)
{
    const int hhmm = time.hour() * 100 + time.minute();
    return static_cast<std::int16_t>(hhmm == 0 ? kMidnightHhmm : hhmm);
}

std::int16_t fiveMinutesAfter(const QDateTime& now)
{
    // On the date-time, so that a change to or from summer time is stepped over.
    return hhmmOf(now.addSecs(kQuietMinutes * 60).time());
}

bool alarmDue(std::int16_t alarmAt, std::int16_t quietUntil, const QTime& now)
{
    const std::optional<int> alarm = minuteOfDay(alarmAt);
    // True throughout the alarm's minute, so a quiet time is what stops it repeating.
    return quietUntil == 0 && alarm && *alarm == now.hour() * 60 + now.minute();
}

std::int16_t quietAfterPass(std::int16_t quietUntil, const QTime& now)
{
    const std::optional<int> quiet = minuteOfDay(quietUntil);
    if (!quiet)
        return 0;
    // Wraps past midnight: quiet until 0:02, seen at 23:58, is 4 minutes ahead and is kept. Once
    // reached, or more than five minutes off, it is cleared.
    const int ahead = (*quiet - (now.hour() * 60 + now.minute()) + kMinutesPerDay) % kMinutesPerDay;
    return ahead >= 1 && ahead <= kQuietMinutes ? quietUntil : std::int16_t(0);
}

QString alarmText(const QTime& time)
{
    return QStringLiteral("It's %1:%2, Time to wake up..")
        .arg(time.hour())
        .arg(twoDigits(time.minute()));
}

} // namespace kestrel
