#include "platform/CommandLine.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

using Action = CommandLine::Action;

TEST(CommandLine, OwnOptionsToolkitOptionsAndErrors)
{
    struct Case
    {
        QStringList arguments; // after the program's name
        Action action;
        const char* error; // the error's text, for Action::Error
    };
    const Case cases[] = {
        {{}, Action::Run, ""},
        {{"--version"}, Action::Version, ""},
        {{"-v"}, Action::Version, ""},
        {{"-h"}, Action::Help, ""},
        {{"--help"}, Action::Help, ""},
        {{"-help"}, Action::Help, ""},
        {{"--help-all"}, Action::HelpAll, ""},
        // Qt's options with their values, in each form Qt reads.
        {{"-platform", "offscreen"}, Action::Run, ""},
        {{"--display", ":3"}, Action::Run, ""},
        {{"-style=Fusion", "-reverse", "-qwindowtitle", "Bar"}, Action::Run, ""},
        {{"-stylesheet", "a.qss", "-name", "bar", "-geometry", "10x10+0+0"}, Action::Run, ""},
        // A toolkit option's value is not taken for a word of its own.
        {{"-display", "stray"}, Action::Run, ""},
        {{"--bogus"}, Action::Error, "Unknown option 'bogus'."},
        {{"-bogus"}, Action::Error, "Unknown option 'bogus'."},
        {{"-pla"}, Action::Error, "Unknown option 'pla'."},
        {{"-display"}, Action::Error, "Missing value after '-display'."},
        {{"stray"}, Action::Error, "Unexpected argument 'stray'."},
        {{"-platform", "xcb", "stray"}, Action::Error, "Unexpected argument 'stray'."},
        // An error wins over help, so a typing error is never taken for a request.
        {{"--help", "--bogus"}, Action::Error, "Unknown option 'bogus'."},
    };
    for (const Case& c : cases) {
        const CommandLine line =
            readCommandLine(QStringList{"kestrel"} + c.arguments, QStringLiteral("A bar."));
        const std::string name = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.action, c.action) << name;
        if (c.action == Action::Error) {
            EXPECT_EQ(line.text, c.error) << name;
        }
    }
}

TEST(CommandLine, HelpAllIsTheHelpAndTheToolkitOptionsThatHaveAnEffect)
{
    const CommandLine help = readCommandLine({"kestrel", "--help"}, QStringLiteral("A bar."));
    const CommandLine all = readCommandLine({"kestrel", "--help-all"}, QStringLiteral("A bar."));
    ASSERT_TRUE(all.text.startsWith(help.text));
    const QString toolkit = all.text.mid(help.text.size());
    for (const char* shown : {"-platform <", "-display <", "-stylesheet <"}) {
        EXPECT_TRUE(toolkit.contains(QLatin1String(shown))) << shown;
        EXPECT_FALSE(help.text.contains(QLatin1String(shown))) << shown;
    }
    // The bar's look is its own: a style given to Qt changes nothing, so it is not offered.
    EXPECT_FALSE(all.text.contains(QLatin1String("-style <")));
    EXPECT_TRUE(help.text.contains(QLatin1String("A bar.")));
    EXPECT_TRUE(help.text.contains(QLatin1String("--help-all")));
}

} // namespace
