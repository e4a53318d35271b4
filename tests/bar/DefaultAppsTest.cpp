/*
 * Checks how the Exec line of a desktop entry becomes a command, how the terminal setting becomes
 * an argument list, and how a role leads to an application. The first two are driven by tables and
 * get their program lookup as a function, so the programs installed on the test machine do not
 * decide the outcome. A program given by its full path has to exist, so the rows that expect one
 * to be found use an executable made in a temporary folder. The role test writes its own
 * mimeapps.list and desktop entries and looks them up through the same folder settings.
 */
#include "bar/DefaultApps.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

// Programs whose names start with "missing" are not installed; every other name is.
QString findProgram(const QString& name)
{
    // An empty string is the answer for a program that is not found. Otherwise "vim" gives
    // "/usr/bin/vim", whether or not that file exists.
    return name.startsWith(QLatin1String("missing")) ? QString() : "/usr/bin/" + name;
}

// Returns the path it was given, so the call can initialize a constant. A failed open is reported
// with EXPECT because ASSERT cannot be used in a function that returns a value.
QString makeProgram(const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// The name, icon and file set here are what the rows with %c, %i and %k expect to find in the
// arguments.
DesktopApplication application(const QString& exec, bool terminal = false,
                               const QString& path = QString())
{
    DesktopApplication app;
    app.id = QStringLiteral("editor.desktop");
    app.file = QStringLiteral("/usr/share/applications/editor.desktop");
    app.entry.type = QStringLiteral("Application");
    app.entry.name = QStringLiteral("Editor");
    app.entry.icon = QStringLiteral("editor-icon");
    app.entry.exec = exec;
    app.entry.terminal = terminal;
    app.entry.path = path;
    return app;
}

TEST(DefaultAppsCommand, TheExecLineAsAnArgumentList)
{
    QTemporaryDir dir;
    // The folder has a blank in its name, so the quoted row fails if the path is split there.
    const QString spaced = makeProgram(dir.filePath("my tools/ed"));
    struct Case
    {
        const char* name;
        QString exec;
        bool terminal;
        // The terminal program followed by its own arguments; an empty list means that there is no
        // terminal.
        QStringList terminalWords;
        // No value means that the entry cannot be started.
        std::optional<DesktopCommand> expected;
    };
    const QStringList xterm{"/usr/bin/xterm"};
    const Case cases[] = {
        {"file codes go, the program is found on the path",
         "editor %U --class=%c",
         false,
         {},
         DesktopCommand{"/usr/bin/editor", {"--class=Editor"}, "/home/u"}},
        {"icon and location codes are filled",
         "editor %i %k",
         false,
         {},
         DesktopCommand{"/usr/bin/editor",
                        {"--icon", "editor-icon", "/usr/share/applications/editor.desktop"},
                        "/home/u"}},
        {"quoted words keep their blanks and quotes inside",
         "\"" + spaced + "\" -x \"two words\" \"say \\\"hi\\\"\"",
         false,
         {},
         DesktopCommand{spaced, {"-x", "two words", "say \"hi\""}, "/home/u"}},
        {"shell syntax is an argument like any other",
         "editor \"$(rm -rf ~)\" ; ls | wc",
         false,
         {},
         DesktopCommand{"/usr/bin/editor", {"$(rm -rf ~)", ";", "ls", "|", "wc"}, "/home/u"}},
        {"env with settings is started as the program it is",
         "env LANG=C editor %f",
         false,
         {},
         DesktopCommand{"/usr/bin/env", {"LANG=C", "editor"}, "/home/u"}},
        {"Terminal=true runs it in the terminal after -e", "vim %F", true, xterm,
         DesktopCommand{"/usr/bin/xterm", {"-e", "/usr/bin/vim"}, "/home/u"}},
        {"the terminal's own arguments come first",
         "htop --tree",
         true,
         {"/usr/bin/kitty", "--single-instance"},
         DesktopCommand{
             "/usr/bin/kitty", {"--single-instance", "-e", "/usr/bin/htop", "--tree"}, "/home/u"}},
        {"Terminal=true without a terminal", "vim %F", true, {}, std::nullopt},
        {"a program that is not installed", "missing-editor %F", false, {}, std::nullopt},
        {"a full path that does not exist", "/nonexistent/editor", false, {}, std::nullopt},
        {"a relative path", "bin/editor", false, {}, std::nullopt},
        {"nothing to start", "%F", false, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        // These entries have no Path, so the expected working folder is the "/home/u" passed last.
        // In the first row %U disappears as a whole word, while %c is filled inside its word and
        // gives "--class=Editor".
        const auto command = applicationCommand(application(c.exec, c.terminal), c.terminalWords,
                                                findProgram, "/home/u");
        EXPECT_EQ(command, c.expected) << c.name;
    }
}

TEST(DefaultAppsCommand, TheEntrysPathIsTheWorkingFolder)
{
    const auto command =
        applicationCommand(application("editor", false, "/srv/work"), {}, findProgram, "/home/u");
    // The next line dereferences the optional, so the test has to stop here if it is empty.
    ASSERT_TRUE(command);
    EXPECT_EQ(command->workingDirectory, "/srv/work");
}

// The setting is split into words with single quotes grouping: "alacritty --option 'a b'" gives
// three words, the last one "a b". The first word is then looked up and replaced by the full path.
TEST(DefaultAppsTerminal, TheUsersTerminalThenDebians)
{
    QTemporaryDir dir;
    const QString spaced = makeProgram(dir.filePath("my term/t"));
    struct Case
    {
        const char* name;
        QString terminal;
        bool debianInstalled;
        QStringList expected;
    };
    const Case cases[] = {
        {"$TERMINAL names a program", "kitty", true, {"/usr/bin/kitty"}},
        {"with arguments, split without a shell",
         "alacritty --option 'a b'",
         true,
         {"/usr/bin/alacritty", "--option", "a b"}},
        {"a full path", "'" + spaced + "' -x", true, {spaced, "-x"}},
        {"not installed: Debian's choice", "missing-term", true, {"/usr/bin/x-terminal-emulator"}},
        {"unset: Debian's choice", "", true, {"/usr/bin/x-terminal-emulator"}},
        {"neither", "missing-term", false, {}},
    };
    for (const Case& c : cases) {
        DesktopFolders folders;
        folders.terminal = c.terminal;
        const auto find = [&c](const QString& name) {
            // Takes Debian's terminal away for the row that needs it gone, so that neither choice
            // is left and the list comes back empty.
            if (name == "x-terminal-emulator" && !c.debianInstalled)
                return QString();
            return findProgram(name);
        };
        EXPECT_EQ(userTerminal(folders, find), c.expected) << c.name;
    }
}

TEST(DefaultAppsRole, EachRoleAsksForItsTypeOrCategory)
{
    QTemporaryDir dir;
    DesktopFolders folders;
    folders.configHome = dir.filePath("config");
    folders.dataHome = dir.filePath("data");
    QDir().mkpath(folders.configHome);
    QDir().mkpath(folders.dataHome + "/applications");
    // ASSERT_TRUE is possible here because the lambda returns nothing; a failure leaves the
    // lambda, not the test around it.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Three of the roles get a default here. The calculator gets none, so it has to be found in
    // another way.
    write(folders.configHome + "/mimeapps.list",
          "[Default Applications]\ntext/plain=ed.desktop\ninode/directory=fm.desktop\n"
          "application/vnd.oasis.opendocument.text=wp.desktop\n");
    // The four entries share the Utility category and calc alone adds Calculator, which is what
    // tells it apart for the calculator role.
    for (const char* name : {"ed", "fm", "wp", "calc"}) {
        write(folders.dataHome + "/applications/" + name + ".desktop",
              QByteArray("[Desktop Entry]\nType=Application\nName=X\nCategories=Utility;") +
                  (qstrcmp(name, "calc") == 0 ? "Calculator;" : "") + "\nExec=" + name + "\n");
    }
    const std::pair<const char*, const char*> roles[] = {{"text editor", "ed.desktop"},
                                                         {"file manager", "fm.desktop"},
                                                         {"word processor", "wp.desktop"},
                                                         {"calculator", "calc.desktop"}};
    for (const auto& [role, id] : roles) {
        const auto found = roleApplication(role, folders, findProgram);
        ASSERT_TRUE(found) << role;
        EXPECT_EQ(found->id, id) << role;
    }
    // None of the entries written above is a terminal, so this role has no application.
    EXPECT_FALSE(roleApplication("terminal", folders, findProgram));
}

} // namespace
