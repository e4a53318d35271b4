/*
 * Checks how a dropped file becomes the fields of a program entry, both for the text of a desktop
 * entry and for the path of a plain program. Desktop entries either yield a path, parameters, a
 * title and an icon number, or a refusal text. Bare program names are looked up through a function
 * passed in by the test, so the results do not depend on what is installed on the machine. One
 * test carries the fields on through formatting and encoding, down to the stored bytes.
 */
#include "programs/DroppedProgram.h"

#include "platform/RawBytes.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

struct DesktopCase
{
    const char* name;
    const char* text;
    const char* programPath; // empty when refused
    // No value means that the entry has no parameters at all, which the test tells apart from an
    // empty text.
    std::optional<const char*> parameters;
    const char* title;
    // In the accepted cases this is 1 when the entry has an Icon line and 0 when it has none.
    int iconNumber;
};

// Plays the part of the program search: four names resolve into /usr/bin, and an empty result
// means not installed, which leads to a refusal.
QString findInstalled(const QString& name)
{
    if (name == u"gedit" || name == u"env" || name == u"My Tool" || name == u"prog")
        return QStringLiteral("/usr/bin/") + name;
    return QString();
}

TEST(DroppedDesktopEntry, DefinesTheCommandTitleAndIconOfItsProgram)
{
    // %c is filled with the name as written, while the title is in capitals: Name=Ed gives
    // --title=Ed but ED. Without a Name the title comes from probe.desktop, the path passed in
    // below. In the last case the literal is split after \x7f because E is a hexadecimal digit and
    // would otherwise be read as part of the escape.
    const DesktopCase cases[] = {
        {"file codes removed, the name in capitals",
         "[Desktop Entry]\nType=Application\nName=Text Editor\nExec=gedit %U\nIcon=ed-icon\n",
         "/usr/bin/gedit", std::nullopt, "TEXT EDITOR", 1},
        {"a full path and arguments with blanks",
         "[Desktop Entry]\nType=Application\nName=Tool\n"
         "Exec=\"/opt/my tools/tool\" --open \"two words\" %f\nIcon=/opt/my tools/tool.png\n",
         "/opt/my tools/tool", "--open \"two words\"", "TOOL", 1},
        {"the other field codes filled in",
         "[Desktop Entry]\nType=Application\nName=Ed\nExec=/bin/ed %i --title=%c\nIcon=ed\n",
         "/bin/ed", "--icon ed --title=Ed", "ED", 1},
        {"a long name cut to 30",
         "[Desktop Entry]\nType=Application\nName=A Program With A Very Long Name Indeed\n"
         "Exec=/bin/long\n",
         "/bin/long", std::nullopt, "A PROGRAM WITH A VERY LONG NAM", 0},
        {"no Name: the file's name", "[Desktop Entry]\nType=Application\nExec=/bin/anon\n",
         "/bin/anon", std::nullopt, "PROBE", 0},
        {"started through env",
         "[Desktop Entry]\nType=Application\nName=E\nExec=env LANG=C gedit\nIcon=x\n",
         "/usr/bin/env", "LANG=C gedit", "E", 1},
        {"a bare name that resolves with a blank",
         "[Desktop Entry]\nType=Application\nName=M\nExec=\"My Tool\"\n", "/usr/bin/My Tool",
         std::nullopt, "M", 0},
        {"a link is no program", "[Desktop Entry]\nType=Link\nName=Web\nURL=http://x/\n", "",
         std::nullopt, "", 0},
        {"no Exec", "[Desktop Entry]\nType=Application\nName=None\n", "", std::nullopt, "", 0},
        {"a program that is not installed",
         "[Desktop Entry]\nType=Application\nName=Gone\nExec=no-such-program %u\n", "",
         std::nullopt, "", 0},
        {"a relative path", "[Desktop Entry]\nType=Application\nName=Rel\nExec=bin/rel\n", "",
         std::nullopt, "", 0},
        {"not a desktop entry at all",
         "\x7f"
         "ELF\x02\x01\x01",
         "", std::nullopt, "", 0},
    };
    for (const DesktopCase& c : cases) {
        const DesktopEntryProgram p = desktopEntryFields(
            c.text, QStringLiteral("/home/u/Desktop/probe.desktop"), findInstalled);
        // For a refused entry only the presence of a reason matters; its fields are not looked at.
        if (!*c.programPath) {
            EXPECT_FALSE(p.refusal.isEmpty()) << c.name;
            continue;
        }
        EXPECT_TRUE(p.refusal.isEmpty()) << c.name << ": " << p.refusal.toStdString();
        EXPECT_EQ(p.fields.programPath, QString::fromUtf8(c.programPath)) << c.name;
        EXPECT_EQ(p.fields.parameters.has_value(), c.parameters.has_value()) << c.name;
        if (c.parameters) {
            EXPECT_EQ(*p.fields.parameters, QString::fromUtf8(*c.parameters)) << c.name;
        }
        EXPECT_EQ(p.fields.title, QString::fromUtf8(c.title)) << c.name;
        EXPECT_EQ(p.fields.iconNumber, c.iconNumber) << c.name;
    }
}

// What a dropped entry stores, as the bytes of the settings file.
TEST(DroppedDesktopEntry, StoresEveryCharacterWhole)
{
    // The clef lies outside the basic plane and takes two UTF-16 units. After a percent sign it is
    // dropped as an unknown field code, and both units must go, or half a character would be
    // stored. Without the percent sign it stays. In the last case %c brings in a blank, so the
    // whole argument is quoted, not just the name.
    const struct
    {
        const char* exec;
        const char* name;
        const char* stored;
    } cases[] = {
        {"prog --key=%\U0001D11E-clef", "Clef", "/usr/bin/prog --key=-clef|0|CLEF|"},
        {"prog --key=\U0001D11E-clef", "Clef", "/usr/bin/prog --key=\U0001D11E-clef|0|CLEF|"},
        {"prog --title=%c", "\U0001D11E Clef",
         "/usr/bin/prog \"--title=\U0001D11E Clef\"|0|\U0001D11E CLEF|"},
    };
    for (const auto& c : cases) {
        const QByteArray text = QByteArray("[Desktop Entry]\nType=Application\nName=") + c.name +
                                "\nExec=" + c.exec + "\n";
        const DesktopEntryProgram p =
            desktopEntryFields(text, QStringLiteral("/home/u/clef.desktop"), findInstalled);
        // The fields mean something only without a refusal, so the case ends here before they are
        // formatted.
        ASSERT_TRUE(p.refusal.isEmpty()) << c.exec;
        const FormattedEntry entry = formatProgramEntry(p.fields);
        ASSERT_EQ(entry.refusal, EntryRefusal::None) << c.exec;
        // Compared as bytes, since half a character would show up in the encoded form.
        EXPECT_EQ(encodeRawBytes(entry.value), QByteArray(c.stored)) << c.exec;
    }
}

TEST(DroppedDesktopEntry, TheRefusalNamesTheEntryAndTheMissingProgram)
{
    const DesktopEntryProgram p =
        desktopEntryFields("[Desktop Entry]\nType=Application\nExec=no-such-program --x\n",
                           QStringLiteral("/usr/share/applications/gone.desktop"), findInstalled);
    // The message has to name the dropped file as well as the program it could not find, so the
    // user can tell which entry is at fault.
    EXPECT_TRUE(p.refusal.contains("gone.desktop")) << p.refusal.toStdString();
    EXPECT_TRUE(p.refusal.contains("no-such-program")) << p.refusal.toStdString();
}

TEST(DroppedProgramFile, TakesItsNameAsTheTitle)
{
    // The title is the whole file name: ".10" is not taken off as if it were an extension. Without
    // a desktop entry to name an icon, the number is 1.
    const ProgramEntryFields f = programFileFields(QStringLiteral("/opt/tools/gimp-2.10"));
    EXPECT_EQ(f.programPath, "/opt/tools/gimp-2.10");
    EXPECT_FALSE(f.parameters.has_value());
    EXPECT_EQ(f.title, "GIMP-2.10");
    EXPECT_EQ(f.iconNumber, 1);
    // Upper and lower case count the same, but a dot is needed before the ending: "exe" alone is
    // not a program name, nor "desktop" alone a desktop entry. Earlier dots in the name do no
    // harm.
    EXPECT_TRUE(isWindowsProgramName("SETUP.EXE"));
    EXPECT_TRUE(isWindowsProgramName("run.Bat"));
    EXPECT_TRUE(isWindowsProgramName("command.com"));
    EXPECT_FALSE(isWindowsProgramName("readme.txt"));
    EXPECT_FALSE(isWindowsProgramName("exe"));
    EXPECT_TRUE(isDesktopEntryName("org.gnome.gedit.desktop"));
    EXPECT_FALSE(isDesktopEntryName("desktop"));
}

} // namespace
