/*
 * Checks the conversions between stored setup values and what the setup controls show: exit
 * letters, clock modes, port names and backup set paths. Each test walks a table of inputs and
 * expected results, and an empty optional marks a value that selects nothing. For exit letters and
 * clock modes the reverse conversion is checked as well, so both directions must agree. The input
 * is streamed into the main check of each row, so a failure names the row it came from.
 */
#include "setup/SetupOptions.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(SetupOptionsTest, ExitSettingsAndTheirButtons)
{
    // The match is exact: lower case, a leading space or a second letter leaves every button
    // unselected.
    const struct
    {
        const char* exitOption;
        std::optional<int> button;
    } cases[] = {
        {"A", 0}, {"B", 1}, {"C", 2}, {"c", {}}, {"", {}}, {"AB", {}}, {" A", {}}, {"D", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(exitOptionButton(QString::fromLatin1(c.exitOption)), c.button) << c.exitOption;
        if (c.button) {
            EXPECT_EQ(exitOptionOf(*c.button), QString::fromLatin1(c.exitOption));
        }
    }
}

TEST(SetupOptionsTest, ClockModesAndTheirButtons)
{
    // Modes count from 1 and buttons from 0, so mode 3 belongs to button 2. Zero, negative values
    // and both 16-bit limits select nothing.
    const struct
    {
        std::int16_t timeDisplay;
        std::optional<int> button;
    } cases[] = {
        {1, 0}, {2, 1}, {3, 2}, {0, {}}, {4, {}}, {7, {}}, {-1, {}}, {32767, {}}, {-32768, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(timeOptionButton(c.timeDisplay), c.button) << c.timeDisplay;
        if (c.button) {
            EXPECT_EQ(timeDisplayOf(*c.button), c.timeDisplay);
        }
    }
}

TEST(SetupOptionsTest, AStoredPortSelectsItsListItemByItsFirstFourCharacters)
{
    // Text after the fourth character is ignored, so "COM2 modem" gives COM2. A leading space
    // counts: " COM1" is cut to " COM", which is no item.
    const struct
    {
        const char* comPort;
        std::optional<QString> item;
    } cases[] = {
        {"COM1", "COM1"},  {"COM4", "COM4"}, {"COM3:", "COM3"}, {"COM2 modem", "COM2"},
        {"", {}},          {"com1", {}},     {"COM5", {}},      {"COM", {}},
        {"Not Setup", {}}, {" COM1", {}},    {"COM0", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comPortItem(QString::fromLatin1(c.comPort)), c.item) << c.comPort;
}

TEST(SetupOptionsTest, ABackupSetMustFitOneValueOfTheSettingsFile)
{
    // Spaces inside a path are accepted, but not at either end. The last two rows sit on the
    // limit: a slash and 248 letters make 249 characters and fit, one more makes 250.
    const struct
    {
        QString path;
        bool storable;
    } cases[] = {
        {QStringLiteral("/home/ann/backup/full.set"), true},
        {QStringLiteral("/home/ann/Sicherung \u00fcber alles.set"), true},
        {QStringLiteral("/home/ann/a b/c.set"), true},
        {QStringLiteral("/home/ann/two\nlines.set"), false},
        {QStringLiteral("/home/ann/cr\r.set"), false},
        {QStringLiteral("/home/ann/tab\t.set"), false},
        {QStringLiteral("/home/ann/esc\x1b.set"), false},
        {QStringLiteral("/home/ann/del\x7f.set"), false},
        {QStringLiteral("/home/ann/c1\u0085.set"), false},
        {QStringLiteral("/home/ann/trailing.set "), false},
        {QStringLiteral(" /home/ann/leading.set"), false},
        {QStringLiteral("/") + QString(248, QLatin1Char('a')), true},
        {QStringLiteral("/") + QString(249, QLatin1Char('a')), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(!backupSetProblem(c.path, 249).has_value(), c.storable) << c.path.toStdString();

    // Each of these characters takes two UTF-16 units, so the string has size 498 but holds 249
    // characters. Its acceptance shows that the limit counts whole characters, not QString units.
    QString wide;
    for (int i = 0; i < 249; ++i)
        wide += QString::fromUcs4(U"\U0001F600", 1);
    EXPECT_FALSE(backupSetProblem(wide, 249).has_value());
    EXPECT_TRUE(backupSetProblem(wide + QLatin1Char('x'), 249).has_value());
    EXPECT_TRUE(backupSetProblem(QStringLiteral("a\nb"), 249)->contains("control character"));
}

TEST(SetupOptionsTest, ABackupButtonShowsTheNameOfItsSetsFile)
{
    // A backslash separates folders in the DOS path but is part of the name in a path that starts
    // with a slash. A path ending in a slash has no file name and is shown whole.
    const std::pair<const char*, const char*> cases[] = {
        {"/home/ann/.wine/drive_c/dos/Documents.set", "Documents.set"},
        {"C:\\DOS\\ASSIST.SET", "ASSIST.SET"},
        {"/home/ann/odd\\name.set", "odd\\name.set"},
        {"'User Define Backup'", "'User Define Backup'"},
        {"relative.set", "relative.set"},
        {"/home/ann/folder/", "/home/ann/folder/"},
        {"", ""},
    };
    for (const auto& [set, shown] : cases)
        EXPECT_EQ(backupSetName(QString::fromUtf8(set)).toStdString(), shown) << set;
}

} // namespace
