/*
 * Checks how a command line is split into program, arguments and working folder, and how the exit
 * setting is turned into a session request. Both work on text alone, so the paths in the table are
 * made up.
 */
#include "bar/LaunchPlan.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(LaunchPlan, CommandsBecomeArgumentListsInTheProgramsFolder)
{
    struct Case
    {
        const char* command;
        // True for a command that does not begin with a full path; program, arguments and folder
        // are then expected to be empty.
        bool beep;
        const char* program;
        QStringList arguments;
        const char* folder;
    };
    // In the row with many quotes, a"b c"d is one word because the quotes may open and close
    // inside it. Three double quotes in a row stand for one literal quote, so "hi" keeps its
    // quotes, and the empty pair at the end adds no argument.
    const Case cases[] = {
        {"/tools/edit", false, "/tools/edit", {}, "/tools"},
        {"/tools/edit -R", false, "/tools/edit", {"-R"}, "/tools"},
        // The parameters hold a path of their own: the folder is still the program's.
        {"/apps/ed /doc/a.txt", false, "/apps/ed", {"/doc/a.txt"}, "/apps"},
        {"/app", false, "/app", {}, "/"},
        {"/apps/ed \"/doc/my file.txt\" -x",
         false,
         "/apps/ed",
         {"/doc/my file.txt", "-x"},
         "/apps"},
        {"\"/opt/My Tools/edit\" -R", false, "/opt/My Tools/edit", {"-R"}, "/opt/My Tools"},
        // Only double quotes group; single quotes and backslashes are plain characters.
        {"/bin/tool -x 'two words' a\\ b",
         false,
         "/bin/tool",
         {"-x", "'two", "words'", "a\\", "b"},
         "/bin"},
        {"/bin/tool a\"b c\"d say \"\"\"hi\"\"\" \"\"",
         false,
         "/bin/tool",
         {"ab cd", "say", "\"hi\""},
         "/bin"},
        // Shell syntax is passed on as plain arguments, never run.
        {"/bin/echo $(rm -rf ~); ls", false, "/bin/echo", {"$(rm", "-rf", "~);", "ls"}, "/bin"},
        {"edit", true, "", {}, ""},
        {"tools/edit -R", true, "", {}, ""},
        {"C:\\TOOLS\\EDIT.EXE", true, "", {}, ""},
        {"", true, "", {}, ""},
    };
    for (const Case& c : cases) {
        const LaunchPlan plan = planProgramLaunch(QString::fromUtf8(c.command));
        EXPECT_EQ(plan.beepOnly, c.beep) << c.command;
        EXPECT_EQ(plan.program, QString::fromUtf8(c.program)) << c.command;
        EXPECT_EQ(plan.arguments, c.arguments) << c.command;
        EXPECT_EQ(plan.workingDirectory, QString::fromUtf8(c.folder)) << c.command;
    }
}

// The setting is compared as a whole and with its case, so "a", " A" and "AB" give no request.
TEST(LaunchPlan, TheExitComparisonIsExact)
{
    EXPECT_EQ(exitRequestFor("A"), SessionEnd::Reboot);
    EXPECT_EQ(exitRequestFor("B"), SessionEnd::Restart);
    EXPECT_EQ(exitRequestFor("C"), SessionEnd::Logout);
    for (const char* other : {"c", "a", " A", "AB", "", "D"})
        EXPECT_EQ(exitRequestFor(other), std::nullopt) << other;
}

} // namespace
