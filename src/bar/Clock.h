#pragma once

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrel {

// Clock modes of the bar's clock button.
enum ClockMode : std::int16_t
{
    kClockTime12 = 1,
    kClockDate = 2,
    kClockTime24 = 3
};

// The mode a clock setting is shown in: any value other than 1, 2 or 3 shows the date.
std::int16_t effectiveClockMode(std::int16_t timeDisplay);
// The mode after a click on the clock; a value outside 1 to 3 stays as it is.
std::int16_t nextClockMode(std::int16_t timeDisplay);
// The clock text of an effective mode: "7:05 Am", "Mon Dec 07" (the default locale's
// abbreviations) or "19:05:42".
QString clockText(std::int16_t mode, const QDateTime& now);

// Milliseconds from now until the clock's next pass: just after the next second in the mode
// with seconds, otherwise just after the next quarter of a minute, so minute changes are met
// at once and the alarm is checked four times a minute.
int msUntilNextPass(std::int16_t mode, const QDateTime& now);

// How long until the clock's beat in a rhythm of period milliseconds (500 or 1000): the
// instants just after each full second, and halfway between them for 500. Timers that tick
// on the beat wake the program together with the clock. Always more than 0.
int msUntilBeat(const QDateTime& now, int period);
// The same from a reading in milliseconds since the epoch (seconds begin at the same
// instants in every time zone).
int msUntilBeat(qint64 msecsSinceEpoch, int period);
// msUntilNextPass from a reading in milliseconds since the epoch.
int msUntilNextPass(std::int16_t mode, qint64 msecsSinceEpoch);

// Alarm times are hour * 100 + minute on the 24-hour clock. 0 means "no alarm" (or "not
// silenced"), so a time that falls on midnight is written 2400.
inline constexpr std::int16_t kMidnightHhmm = 2400;
// Minutes since midnight of an alarm time; nothing for 0 and for values that are no time of
// day (2415, 99:99 typed into the setup dialog), which never ring.
std::optional<int> minuteOfDay(std::int16_t hhmm);
// The alarm time of a clock reading, 00:00 written as 2400.
std::int16_t hhmmOf(const QTime& time);
// The alarm time five minutes after now: what acknowledging or snoozing stores.
std::int16_t fiveMinutesAfter(const QDateTime& now);

// The alarm rings during the minute of alarmAt unless it has been silenced.
bool alarmDue(std::int16_t alarmAt, std::int16_t quietUntil, const QTime& now);
// The quiet time after a pass at now: it holds while its minute lies ahead within the next
// five minutes (across midnight too) and becomes 0 once that minute is reached, or when the
// clock has jumped past it.
std::int16_t quietAfterPass(std::int16_t quietUntil, const QTime& now);

// The alarm window's text for the moment it was created: "It's 7:05, Time to wake up..".
QString alarmText(const QTime& time);

} // namespace kestrel
