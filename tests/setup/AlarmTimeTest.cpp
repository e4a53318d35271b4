/*
 * Checks the conversion between an alarm time kept as the number hhmm and the text and PM mark
 * shown for it, and the rules for typing into that text. shownAlarm goes from number to text and
 * alarmFromShown goes back, so they are tested against each other as well as against fixed tables.
 * No widget is needed, which lets one test play a typing sequence on a plain string.
 */
#include "setup/AlarmTime.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(AlarmTimeTest, HowTheBoxShowsAnAlarmTime)
{
    // PM is used from 1300 to 2359, where 1200 is taken off: 1930 - 1200 = 730, shown as 07:30 PM.
    // The hour from 1200 to 1259 keeps its number and stays without the mark.
    const struct
    {
        std::int16_t alarmAt;
        const char* text;
        bool pm;
        // What the shown time stands for when OK reads it back; nothing when it is no time
        // of day (the dialog then keeps the value it was opened with).
        std::optional<std::int16_t> readBack;
    } cases[] = {
        {0, "00:00", false, 0},
        {5, "00:05", false, 5},
        {730, "07:30", false, 730},
        {1200, "12:00", false, 1200},
        {1230, "12:30", false, 1230},
        {1259, "12:59", false, 1259},
        {1300, "01:00", true, 1300},
        {1930, "07:30", true, 1930},
        {2359, "11:59", true, 2359},
        {2400, "24:00", false, 2400}, // midnight after a late snooze, not noon
        {2405, "24:05", false, std::nullopt},
        {9999, "99:99", false, std::nullopt},
        {-5, "-00:05", false, std::nullopt},
        {12345, "123:45", false, std::nullopt},
    };
    for (const auto& c : cases) {
        const AlarmShown shown = shownAlarm(c.alarmAt);
        EXPECT_EQ(shown.text, QString::fromLatin1(c.text)) << c.alarmAt;
        EXPECT_EQ(shown.pm, c.pm) << c.alarmAt;
        EXPECT_EQ(alarmFromShown(shown.text, shown.pm), c.readBack) << c.alarmAt;
    }
}

TEST(AlarmTimeTest, EveryTimeOfDayComesBackUnchanged)
{
    for (int hhmm = 0; hhmm <= 2400; ++hhmm) {
        // Numbers such as 1260 have no valid minutes and are passed over. 2400 is still tried, as
        // midnight at the end of the day is a value of its own beside 0.
        if (hhmm % 100 > 59)
            continue;
        const auto a = static_cast<std::int16_t>(hhmm);
        const AlarmShown shown = shownAlarm(a);
        EXPECT_EQ(alarmFromShown(shown.text, shown.pm), std::optional<std::int16_t>(a)) << hhmm;
    }
}

TEST(AlarmTimeTest, WhatATypedTimeStandsFor)
{
    // PM adds 1200 to hours below 12, so 07:30 becomes 1930 and 00:30 becomes 1230. Hour 12 is
    // left alone, later hours are refused together with PM, and 00:00 stays 0 either way.
    const struct
    {
        const char* text;
        bool pm;
        std::optional<std::int16_t> alarmAt;
    } cases[] = {
        {"07:30", true, 1930},
        {"07:30", false, 730},
        {"12:15", true, 1215}, // a quarter past noon, not 24:15
        {"12:15", false, 1215},
        {"00:30", true, 1230},
        {"11:59", true, 2359},
        {"19:30", false, 1930},
        {"00:00", false, 0}, // no alarm
        {"00:00", true, 0},
        {"24:00", false, 2400},
        {"00:01", false, 1},
        {"19:30", true, std::nullopt},
        {"13:00", true, std::nullopt},
        {"24:00", true, std::nullopt},
        {"24:01", false, std::nullopt},
        {"25:00", false, std::nullopt},
        {"99:99", false, std::nullopt},
        {"07:60", false, std::nullopt},
        {"0730", false, std::nullopt},
        {"7:30", false, std::nullopt},
        {"07:3", false, std::nullopt},
        {"07:30 ", false, std::nullopt},
        {"07.30", false, std::nullopt},
        {"+7:30", false, std::nullopt},
        {"ab:cd", false, std::nullopt},
        {"", false, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(alarmFromShown(QString::fromLatin1(c.text), c.pm), c.alarmAt)
            << c.text << (c.pm ? " PM" : "");
    // Digits of other scripts are no time.
    EXPECT_EQ(alarmFromShown(QStringLiteral("\u0660\u0667:\u0663\u0660"), false), std::nullopt);
}

TEST(AlarmTimeTest, TheDigitPositionSkipsTheColonAndWraps)
{
    // Positions count the characters of hh:mm from 1, so 3 is the colon and 2 leads to 4. The
    // selection counts from 0 and is therefore one less than the next position.
    const struct
    {
        int pos;
        std::optional<int> next;
        int selStart;
    } cases[] = {
        {1, 2, 1}, {2, 4, 3}, {4, 5, 4}, {5, 1, 0}, {0, {}, 0}, {3, {}, 0}, {6, {}, 0}, {-1, {}, 0},
    };
    for (const auto& c : cases) {
        const auto step = alarmDigitStep(c.pos);
        ASSERT_EQ(step.has_value(), c.next.has_value()) << c.pos;
        if (step) {
            EXPECT_EQ(step->nextPos, *c.next) << c.pos;
            EXPECT_EQ(step->selStart, c.selStart) << c.pos;
        }
    }
}

// The mask as the box runs it: focus selects the first character, each digit replaces the
// selected one and the step selects the next.
TEST(AlarmTimeTest, FourDigitsFillTheMaskAndAFifthStartsAgain)
{
    QString text = QStringLiteral("00:00");
    int pos = 1;
    int selStart = 0;
    auto type = [&](QChar key) {
        if (!acceptsAlarmKey(key))
            return;
        text.replace(selStart, 1, key);
        if (auto step = alarmDigitStep(pos)) {
            pos = step->nextPos;
            selStart = step->selStart;
        }
    };
    // The x and the backspace are dropped before they touch the text or the position, so the four
    // digits land at 0, 1, 3 and 4.
    for (QChar key : QStringLiteral("0x8\b45"))
        type(key);
    EXPECT_EQ(text, QStringLiteral("08:45"));
    EXPECT_EQ(pos, 1);
    type(QLatin1Char('1'));
    EXPECT_EQ(text, QStringLiteral("18:45"));
}

TEST(AlarmTimeTest, OnlyTheTenDigitsCanBeTyped)
{
    for (char c = '0'; c <= '9'; ++c)
        EXPECT_TRUE(acceptsAlarmKey(QLatin1Char(c))) << c;
    // The last two are an Arabic-Indic three and a superscript two, which a test by Unicode class
    // could let through.
    for (QChar c : QStringLiteral("aZ:. -+\b\t\r\x7f\u0663\u00b2"))
        EXPECT_FALSE(acceptsAlarmKey(c)) << int(c.unicode());
}

} // namespace
