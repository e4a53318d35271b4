#pragma once

#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace kestrel {

// The setup dialog's alarm time box: "hh:mm" with a PM box, for an alarm time held as
// hour * 100 + minute on the 24-hour clock (0 = no alarm, 2400 = midnight as the clock writes
// it after a late snooze).

struct AlarmShown
{
    QString text; // "07:30"
    bool pm = false;

    bool operator==(const AlarmShown&) const = default;
};

// How the box shows an alarm time: 13:00 to 23:59 on the 12-hour clock with PM ticked
// (1930 is 07:30 PM); every other value as it is, at least four digits with a colon before
// the last two, PM not ticked (1230 is 12:30, 2400 is 24:00, 5 is 00:05).
AlarmShown shownAlarm(std::int16_t alarmAt);

// The alarm time the box stands for, or nothing when it is not a time of day. The text must
// be two digits, a colon and two digits, the minutes 00 to 59. 00:00 is no alarm, PM or not.
// Without PM the hour is 00 to 23, or 24:00 for midnight; with PM it is 00 to 12 on the
// 12-hour clock, and 12 stays 12 (12:15 PM is a quarter past noon). For every alarm time the clock
// can ring at, alarmFromShown(shownAlarm(a)) == a.
std::optional<std::int16_t> alarmFromShown(const QString& text, bool pm);

// The overtype mask: each digit typed replaces one selected character, and AlarmDigitPos
// (1, 2, 4 or 5: the character the next digit replaces) moves on after each change of the
// text, skipping the colon and wrapping from the last minute digit to the first hour digit.
struct AlarmDigitStep
{
    int nextPos;
    int selStart; // 0-based start of the character selected next
};
// The step after a change of the text at AlarmDigitPos pos; nothing for any other position,
// which leaves the position and the selection as they are.
std::optional<AlarmDigitStep> alarmDigitStep(int pos);

// Only the digits 0 to 9 can be typed into the box; every other key (Backspace too) is
// discarded.
bool acceptsAlarmKey(QChar key);

} // namespace kestrel
