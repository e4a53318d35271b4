/*
 * Checks the two steps from a desktop file to a command line: parseDesktopEntry reads the text
 * into a DesktopEntry, and execArguments turns its exec line into a list of arguments. The second
 * step is tested on entries filled by hand, so a parsing error cannot disturb it.
 */
#include "platform/DesktopEntry.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(DesktopEntryKeys, TheKeysOfTheMainGroupWithListsSplit)
{
    // In the file's own text the categories read "Text\;Editor;;": the escaped semicolon stays
    // inside one item, and the empty item between the last two is dropped. The second Name and the
    // one in the action's group must not replace the first.
    const DesktopEntry e = parseDesktopEntry(
        "[Desktop Entry]\nName=Text Editor\nName[de]=Texteditor\nType=Application\n"
        "Exec=gedit %U\nTryExec=gedit\nIcon=accessories-text-editor\nPath=/srv\n"
        "Categories=GNOME;Utility;Text\\;Editor;;\nTerminal=true\nNoDisplay=true\n"
        "Name=Second name\n[Desktop Action new]\nName=New Window\n");
    EXPECT_EQ(e.name, "Text Editor") << "the first unlocalised Name of the main group";
    EXPECT_EQ(e.tryExec, "gedit");
    EXPECT_EQ(e.path, "/srv");
    EXPECT_EQ(e.categories, (QStringList{"GNOME", "Utility", "Text;Editor"}));
    EXPECT_TRUE(e.terminal);
    EXPECT_TRUE(e.noDisplay);
    // The text has no Hidden key, so this is the default.
    EXPECT_FALSE(e.hidden);
}

struct ExecCase
{
    const char* name;
    const char* exec;
    QStringList files;
    QStringList arguments;
};

TEST(DesktopEntryExec, FieldCodesAreFilledOrDropped)
{
    // The icon code becomes two arguments, "--icon" and "tool", while a code inside a word is
    // filled in place: "--title=%c" gives the single argument "--title=My Tool", although the name
    // holds a blank.
    const ExecCase cases[] = {
        {"file codes without files go", "gedit %U", {}, {"gedit"}},
        {"a single-file code takes the first", "ed %f", {"/a", "/b"}, {"ed", "/a"}},
        {"a list code takes them all", "ed --x %F", {"/a", "/b"}, {"ed", "--x", "/a", "/b"}},
        {"icon, name and location",
         "app %i --title=%c --from %k",
         {},
         {"app", "--icon", "tool", "--title=My Tool", "--from", "/usr/share/app.desktop"}},
        {"deprecated and unknown codes go", "app %d %D %n %N %v %m %z", {}, {"app"}},
        {"a doubled percent is one", "printf 100%%", {}, {"printf", "100%"}},
        {"an unknown code outside the basic plane goes whole",
         "prog --key=%\U0001D11E-clef",
         {},
         {"prog", "--key=-clef"}},
        {"characters outside the basic plane beside codes stay",
         "prog \U0001D11E%c\U0001D11E %%\U0001D11E",
         {},
         {"prog", "\U0001D11EMy Tool\U0001D11E", "%\U0001D11E"}},
        {"quoted words keep their blanks",
         "\"/opt/my tools/ed\" -R",
         {},
         {"/opt/my tools/ed", "-R"}},
        {"nothing to start", "%f", {}, {}},
        {"an empty line", "", {}, {}},
    };
    for (const ExecCase& c : cases) {
        DesktopEntry e;
        e.exec = QString::fromUtf8(c.exec);
        e.name = QStringLiteral("My Tool");
        e.icon = QStringLiteral("tool");
        EXPECT_EQ(execArguments(e, QStringLiteral("/usr/share/app.desktop"), c.files), c.arguments)
            << c.name;
    }
}

TEST(DesktopEntryExec, NoIconLeavesNoIconArgument)
{
    DesktopEntry e;
    e.exec = QStringLiteral("app %i");
    // Without an icon the whole word goes, so no "--icon" is left without its value.
    EXPECT_EQ(execArguments(e, QString()), QStringList{"app"});
}

} // namespace
