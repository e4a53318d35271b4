/*
 * Turns a stored alarm number into box text with a PM tick and back, and tells the box which keys
 * to take and which digit to select next; the limits in shownAlarm and alarmFromShown have to
 * change together, or a time no longer comes back as itself.
 */
#include "setup/AlarmTime.h"

#include <QRegularExpression>
#include <cstdlib>

namespace kestrel {

namespace {

constexpr int kNoon = 1200;
constexpr int kFirstPmHhmm = 1300;
constexpr int kLastHhmm = 2359;
constexpr int kMidnightHhmm = 2400;

// "00:00" formatting: at least four digits, a colon before the last two.
QString clockDigits(int value)
{
    // The sign is kept apart so that it takes none of the four places: -5 gives "-00:05".
    const QString digits = QString::number(std::abs(value)).rightJustified(4, QLatin1Char('0'));
    return (value < 0 ? QStringLiteral("-") : QString()) + digits.left(digits.size() - 2) +
           QLatin1Char(':') + digits.right(2);
}

} // namespace

AlarmShown shownAlarm(std::int16_t alarmAt)
{
    if (alarmAt >= kFirstPmHhmm && alarmAt <= kLastHhmm)
        return {clockDigits(alarmAt - kNoon), true};
    return {clockDigits(alarmAt), false};
}

std::optional<std::int16_t> alarmFromShown(const QString& text, bool pm)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{2}):([0-9]{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (minute > 59)
        return std::nullopt;
    // Tested before the PM branch, which would turn 00:00 into noon, 1200.
    if (hour == 0 && minute == 0)
        return std::int16_t(0);
    if (pm) {
        if (hour > 12)
            return std::nullopt;
        // With PM, 07:30 becomes 1930 and 00:15 becomes 1215.
        if (hour < 12)
            hour += 12;
    } else if (hour > 23) {
        // Hour 24 passes only as 24:00; 24:01 is refused.
        if (hour * 100 + minute != kMidnightHhmm)
            return std::nullopt;
    }
    return static_cast<std::int16_t>(hour * 100 + minute);
}

std::optional<AlarmDigitStep> alarmDigitStep(int pos)
{
    switch (pos) {
    case 1:
        return AlarmDigitStep{2, 1};
    case 2:
        return AlarmDigitStep{4, 3};
    case 4:
        return AlarmDigitStep{5, 4};
    case 5:
        return AlarmDigitStep{1, 0};
    default:
        return std::nullopt;
    }
}

bool acceptsAlarmKey(QChar key)
{
    return key >= QLatin1Char('0') && key <= QLatin1Char('9');
}

} // namespace kestrel
