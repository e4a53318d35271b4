/*
 * Presses the bar's buttons and checks what gets started, which beeps and messages follow, and how
 * the exit button ends the session. Most tests use a fake platform that records starts and
 * requests; the RealLaunch tests pass the start on to LinuxPlatform and read back what a script
 * wrote. A command goes into shared.ProgramCommand, and the button that starts it has the slot's
 * number plus 20, so slot 3 belongs to button 23. Programs are real files here, because the
 * launcher checks a path before it starts it.
 */
#include "bar/Launch.h"

#include "BarFixture.h"
#include "bar/HelpTexts.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/RawBytes.h"
#include "platform/forms/ThreeD.h"
#include "platform/linux/LinuxPlatform.h"
#include "programs/ProgramIcons.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

class LaunchTest : public test::BarFixture
{
protected:
    QTemporaryDir dir;

    // The base fixture is set up first, since place() is inherited from it and works on the bar.
    void SetUp() override
    {
        BarFixture::SetUp();
        place();
    }

    // Makes an executable script below the temporary folder, with any subfolders in the name. Run,
    // it would write its folder and arguments to a file beside itself, but the tests of this
    // fixture look at what the platform recorded, not at that file.
    QString script(const QString& name)
    {
        const QString path = dir.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$PWD\" > \"$(dirname \"$0\")/ran\"\n"
                "for a in \"$@\"; do echo \"$a\" >> \"$(dirname \"$0\")/ran\"; done\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
};

TEST_F(LaunchTest, AProgramButtonStartsItsCommand)
{
    const QString prog = script("tools/edit");
    shared.ProgramCommand[3] = prog + " -R /doc/a.txt";
    click(23);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].program, prog);
    EXPECT_EQ(platform.started[0].arguments, (QStringList{"-R", "/doc/a.txt"}));
    // The folder comes from the program, although the arguments hold a path as well.
    EXPECT_EQ(platform.started[0].workingDirectory, dir.filePath("tools"));
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(LaunchTest, FailuresBeepAndSayCantLocateApplication)
{
    QFile plain(dir.filePath("notes.txt"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString prog = script("ok/prog");
    struct Case
    {
        QString command;
        // What the platform answers to a start. It is empty in the first four rows, so those have
        // to fail in the launcher's own checks.
        QString startError;
    };
    const Case cases[] = {
        {dir.filePath("missing/prog"), {}},   // the folder does not exist
        {dir.filePath("ok/absent"), {}},      // no such program
        {dir.filePath("notes.txt"), {}},      // not a program
        {dir.path(), {}},                     // a folder
        {prog, QStringLiteral("exec failed")} // the system refuses to start it
    };
    // Counts the rows done. Comparing the totals with it shows that each failure adds exactly one
    // beep and one message.
    int n = 0;
    for (const Case& c : cases) {
        platform.startError = c.startError;
        shared.ProgramCommand[1] = c.command;
        click(21);
        ++n;
        EXPECT_EQ(platform.beeps, n) << c.command.toStdString();
        ASSERT_EQ(platform.messages.size(), std::size_t(n)) << c.command.toStdString();
        // The texts are compared exactly, including the blank at the end of this one and the blank
        // at the start of the title.
        EXPECT_EQ(platform.messages.back().text, "Can't locate Application ");
        EXPECT_EQ(platform.messages.back().title, " Error Launching");
        EXPECT_EQ(platform.messages.back().buttons, MessageButtons::Ok);
    }
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(LaunchTest, ACommandThatIsNoFullPathOnlyBeeps)
{
    for (const char* command : {"", "EDIT.EXE", "bin/edit", "C:EDIT.EXE"}) {
        shared.ProgramCommand[9] = command;
        click(29);
    }
    // One beep for each of the four commands. A full path that cannot be started also brings up a
    // message; these do not.
    EXPECT_EQ(platform.beeps, 4);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_TRUE(platform.started.empty());
}

TEST_F(LaunchTest, TheBarCollapsesBeforeAProgramStartsAndStaysDocked)
{
    const double barHeight = shared.BarHeight;
    // These two clicks make the bar taller, and the assertion below makes sure that there is
    // something to collapse.
    click(11);
    click(10);
    ASSERT_GT(bar->Height(), barHeight);
    double heightWhenStarted = 0;
    // Takes the height at the moment of the start. Measured after the click, it could not tell a
    // bar that collapsed before the start from one that collapsed after it.
    platform.onStart = [&] { heightWhenStarted = bar->Height(); };
    shared.ProgramCommand[2] = script("prog");
    click(22);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_DOUBLE_EQ(heightWhenStarted, barHeight) << "collapsed before the program starts";
    EXPECT_DOUBLE_EQ(bar->Top() + bar->Height(), 7200 + 30);
    // A failure leaves it collapsed at the bottom edge too.
    click(10);
    // Nothing was made at this path, so the launch fails after the bar has been opened again.
    shared.ProgramCommand[2] = dir.filePath("nothing/here");
    click(22);
    EXPECT_DOUBLE_EQ(bar->Height(), barHeight);
    EXPECT_DOUBLE_EQ(bar->Top() + bar->Height(), 7200 + 30);
}

// Two calculators and two terminals are installed, so the test also fixes which comes first: kcalc
// before xcalc, and x-terminal-emulator before xterm.
TEST_F(LaunchTest, AccessoriesStartTheFirstInstalledProgramOfTheirRole)
{
    platform.executables["kcalc"] = "/usr/bin/kcalc";
    platform.executables["xcalc"] = "/usr/bin/xcalc";
    platform.executables["libreoffice"] = "/usr/bin/libreoffice";
    platform.executables["xterm"] = "/usr/bin/xterm";
    platform.executables["x-terminal-emulator"] = "/usr/bin/x-terminal-emulator";
    // Real files, so the launcher's checks pass: the fake answers with these paths.
    for (auto& [name, path] : platform.executables)
        path = script("bin/" + name);
    click(4);
    click(5);
    click(7);
    ASSERT_EQ(platform.started.size(), 3u);
    EXPECT_EQ(platform.started[0].program, platform.executables["kcalc"]);
    EXPECT_EQ(platform.started[1].program, platform.executables["libreoffice"]);
    EXPECT_EQ(platform.started[1].arguments, QStringList{"--writer"});
    EXPECT_EQ(platform.started[2].program, platform.executables["x-terminal-emulator"]);
    // An accessory starts in the home folder, unlike a program button, which uses the program's
    // own folder.
    EXPECT_EQ(platform.started[0].workingDirectory, QDir::homePath());

    // None of the five programs is a file manager, so nothing more is started and the message
    // names programs that would serve.
    click(6);
    EXPECT_EQ(platform.started.size(), 3u);
    EXPECT_EQ(platform.beeps, 1);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.startsWith("No file manager is installed."));
    EXPECT_TRUE(platform.messages[0].text.contains("nautilus"));
}

TEST_F(LaunchTest, AccessoriesStartTheDesktopsOwnApplicationsFirst)
{
    // The known programs are installed too: the desktop's choice wins over them.
    for (const char* name : {"gedit", "xterm", "kitty", "x-terminal-emulator", "my-editor", "vim"})
        platform.executables[name] = script(QStringLiteral("bin/") + name);
    const QString applications = platform.desktop.dataHome + "/applications";
    QDir().mkpath(applications);
    QDir().mkpath(platform.desktop.configHome);
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    // Makes my-editor the choice for the text editor on button 14 and tui-files the choice for the
    // file manager on button 6.
    write(platform.desktop.configHome + "/mimeapps.list",
          "[Default "
          "Applications]\ntext/plain=my-editor.desktop\ninode/directory=tui-files.desktop\n");
    // The %U stands for files to open. None are given, so "--new" is the only argument expected.
    write(applications + "/my-editor.desktop",
          "[Desktop Entry]\nType=Application\nName=Mine\nExec=my-editor --new %U\n");
    write(applications + "/tui-files.desktop",
          "[Desktop Entry]\nType=Application\nName=Files\nExec=vim .\nTerminal=true\n");

    click(14);
    ASSERT_EQ(platform.started.size(), 1u);
    EXPECT_EQ(platform.started[0].program, platform.executables["my-editor"]);
    EXPECT_EQ(platform.started[0].arguments, QStringList{"--new"});
    EXPECT_EQ(platform.started[0].workingDirectory, QDir::homePath());

    // An entry that runs in a terminal gets the user's terminal, else Debian's.
    platform.desktop.terminal = "kitty --hold";
    // The parts are joined in order: kitty with its own "--hold", then "-e", then the full path of
    // vim and its argument.
    click(6);
    ASSERT_EQ(platform.started.size(), 2u);
    EXPECT_EQ(platform.started[1].program, platform.executables["kitty"]);
    EXPECT_EQ(platform.started[1].arguments,
              (QStringList{"--hold", "-e", platform.executables["vim"], "."}));
    // Button 7 opens the terminal itself, so the setting's arguments are passed without "-e" or a
    // program.
    click(7);
    ASSERT_EQ(platform.started.size(), 3u);
    EXPECT_EQ(platform.started[2].program, platform.executables["kitty"]);
    EXPECT_EQ(platform.started[2].arguments, QStringList{"--hold"});
    // The setting is read again at each click, so clearing it takes effect at the next one.
    platform.desktop.terminal.clear();
    click(7);
    ASSERT_EQ(platform.started.size(), 4u);
    EXPECT_EQ(platform.started[3].program, platform.executables["x-terminal-emulator"]);

    // Without Debian's choice a terminal entry runs in the first known terminal.
    platform.executables.erase("x-terminal-emulator");
    // Both xterm and kitty are still installed and xterm is taken; kitty served above because the
    // setting named it.
    click(6);
    ASSERT_EQ(platform.started.size(), 5u);
    EXPECT_EQ(platform.started[4].program, platform.executables["xterm"]);
    EXPECT_EQ(platform.started[4].arguments, (QStringList{"-e", platform.executables["vim"], "."}));

    // A default that is no longer installed: the known programs serve.
    platform.executables.erase("my-editor");
    // The mimeapps.list still names my-editor, but its program can no longer be found, so gedit
    // from the known programs is started.
    click(14);
    ASSERT_EQ(platform.started.size(), 6u);
    EXPECT_EQ(platform.started[5].program, platform.executables["gedit"]);
    EXPECT_TRUE(platform.messages.empty());
}

// The real program start: a script on a program button writes where it ran and with what.
class RealStartPlatform : public FakePlatform
{
public:
    // Only the start is real. Beeps and messages stay with the fake, so the tests can still check
    // them.
    bool startProgram(const QString& program, const QStringList& arguments,
                      const QString& workingDirectory, QString* error) override
    {
        return real.startProgram(program, arguments, workingDirectory, error);
    }
    LinuxPlatform real;
};

TEST(RealLaunch, AProgramButtonReallyStartsAScriptInItsFolder)
{
    // The app is built by hand because the fixture's platform does not start anything.
    RealStartPlatform platform;
    Shared shared;
    App app(platform, shared);
    auto* bar = app.forms.load<Form1>(app);
    PlaceForm(app, *bar);
    QTemporaryDir dir;
    const QString folder = dir.filePath("My Tools");
    QDir().mkpath(folder);
    const QString prog = folder + "/report";
    QFile f(prog);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The output file has a relative name, so it appears beside the script only if the working
    // folder was set correctly. It is written under another name and renamed at the end, so once
    // "ran" exists its content is complete.
    f.write("#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"$a\"; done; } > ran.tmp\n"
            "mv ran.tmp ran\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The path is quoted because its folder has a blank in the name. "$HOME" has to arrive as it
    // stands, which shows that no shell expanded it.
    shared.ProgramCommand[1] = "\"" + prog + "\" -x \"two words\" $HOME";
    bar->Command3D1_Click(21);
    QFile ran(folder + "/ran");
    // The script is a separate process, so its file may appear some time after the click returns;
    // the wait ends after ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran.exists(); }, 10000));
    ASSERT_TRUE(ran.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(ran.readAll()).split('\n', Qt::SkipEmptyParts),
              (QStringList{folder, "-x", "two words", "$HOME"}));
    EXPECT_EQ(platform.beeps, 0);
    // The windows go while the app, the shared state and the platform, all locals of this test,
    // still exist.
    test::destroyAllWindows();
}

TEST(RealLaunch, AProgramWhoseNamesAreNotUtf8StartsWithTheBytesOfItsEntry)
{
    RealStartPlatform platform;
    Shared shared;
    App app(platform, shared);
    auto* bar = app.forms.load<Form1>(app);
    PlaceForm(app, *bar);
    QTemporaryDir dir;
    // A folder and a program named in Windows-1252, as copied from an old disk.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/caf\xE9 tools";
    // The byte FF never occurs in valid UTF-8, and E9 is not valid before a blank. A QString path
    // cannot carry such names, so the files are made with system calls on the raw bytes.
    const QByteArray prog = folder + "/run\xFF";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // Qt cannot name these files to remove them with the temporary folder.
    const std::shared_ptr<void> removeLater(nullptr, [&](void*) {
        // A shared_ptr made from a null pointer and a deleter still calls the deleter, so this
        // runs when the test is left, also after a failed assertion. It is declared after dir and
        // therefore runs before the temporary folder is removed. The files go first because rmdir
        // needs an empty folder.
        for (const char* name : {"/ran", "/ran.tmp", "/run\xFF"})
            ::unlink((folder + name).constData());
        ::rmdir(folder.constData());
    });
    const QByteArray script(
        "#!/bin/sh\n{ pwd; echo \"$0\"; for a in \"$@\"; do echo \"$a\"; done; }"
        " > ran.tmp\nmv ran.tmp ran\n");
    // The mode lets the owner execute the file. It is closed before the launch, since Linux can
    // refuse to run a file that is still open for writing.
    const int fd = ::open(prog.constData(), O_WRONLY | O_CREAT | O_EXCL, 0700);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, script.constData(), script.size()), script.size());
    ::close(fd);
    QFile ini(app.settings.filePath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    // Here the command comes from the settings file instead of being set directly, so the bytes
    // also have to survive loading. The part before the first bar is the command, the last one the
    // title.
    ini.write("[Program Icons]\nIcon_1=\"" + prog + "\" -x \xE9t\xE9|0|Caf\xE9|\n");
    ini.close();

    LoadProgramIcons(app, *bar);
    bar->Command3D1_Click(21);
    const QByteArray ran = folder + "/ran";
    ASSERT_TRUE(QTest::qWaitFor([&] { return ::access(ran.constData(), F_OK) == 0; }, 10000));
    QFile out;
    const int ranFd = ::open(ran.constData(), O_RDONLY);
    ASSERT_GE(ranFd, 0);
    // Opened by descriptor because Qt cannot be given the name; the flag hands the descriptor over
    // to be closed with the file.
    ASSERT_TRUE(out.open(ranFd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    // Compared as bytes: the folder, the script's own path and both arguments, with each E9 still
    // a single byte.
    EXPECT_EQ(out.readAll(), folder + "\n" + prog + "\n-x\n\xE9t\xE9\n");
    EXPECT_EQ(platform.beeps, 0);
    EXPECT_TRUE(platform.messages.empty());
    // The title is text rather than a file name, so its E9 byte is read as é, and the help text
    // shows it in capitals.
    EXPECT_EQ(programHelpText(shared.ProgramTitle[1]), QString::fromUtf8("CAFÉ"));
    test::destroyAllWindows();
}

} // namespace

namespace {

class ExitTest : public LaunchTest
{
};

TEST_F(ExitTest, TheExitButtonAsksForTheSettingsRequestAndEnds)
{
    const std::pair<const char*, SessionEnd> cases[] = {
        {"A", SessionEnd::Reboot}, {"B", SessionEnd::Restart}, {"C", SessionEnd::Logout}};
    for (auto [option, request] : cases) {
        // Each option needs a platform, state and app of its own, because a request that is
        // carried out ends the program and removes the bar.
        FakePlatform p;
        Shared s;
        App a(p, s);
        auto* b = a.forms.load<Form1>(a);
        PlaceForm(a, *b);
        MakeTopmost(a, *b);
        s.Exit_Option = option;
        QTest::mouseClick(b->Command3D1(1), Qt::LeftButton);
        EXPECT_EQ(p.sessionEnds, std::vector<SessionEnd>{request}) << option;
        EXPECT_TRUE(p.ended) << option;
        EXPECT_FALSE(a.forms.exists("Form1")) << "the bar is gone: " << option;
        EXPECT_TRUE(p.messages.empty());
    }
}

TEST_F(ExitTest, ARefusedRequestBringsTheBarBackWithTheReason)
{
    shared.Exit_Option = "A";
    // An error text in the answer means that the request was refused.
    platform.sessionEndAnswer.error = "Access denied";
    click(1);
    EXPECT_EQ(platform.sessionEnds.size(), 1u);
    EXPECT_FALSE(platform.ended);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains("restart the computer"));
    EXPECT_TRUE(platform.messages[0].text.contains("Access denied"));
    EXPECT_TRUE(bar->isVisible());
    // It has to be the same form as before, not one loaded anew.
    EXPECT_EQ(app.forms.find("Form1"), bar);
}

TEST_F(ExitTest, ARequestTheDesktopTookLeavesTheProgramToTheSessionManager)
{
    // It asks every program, this one too, before the session ends; and the user may cancel.
    for (const char* option : {"A", "B", "C"}) {
        shared.Exit_Option = option;
        // No error, but the flag says that the desktop has taken the request over, so the program
        // must neither end nor close its bar.
        platform.sessionEndAnswer = {QString(), true};
        click(1);
        EXPECT_FALSE(platform.ended) << option;
        EXPECT_TRUE(platform.messages.empty()) << option;
        EXPECT_TRUE(bar->isVisible()) << option;
        EXPECT_EQ(app.forms.find("Form1"), bar) << option;
    }
    // One request per click: the bar still works after a request that led to nothing.
    EXPECT_EQ(platform.sessionEnds.size(), 3u);
}

TEST_F(ExitTest, AnExitSettingOtherThanABCMakesNoRequest)
{
    shared.Exit_Option = "c";
    click(1);
    EXPECT_TRUE(platform.sessionEnds.empty());
    EXPECT_FALSE(platform.ended);
    ASSERT_EQ(platform.messages.size(), 1u);
    // The message quotes the setting, so the user can see what was not understood.
    EXPECT_TRUE(platform.messages[0].text.contains("\"c\""));
    EXPECT_TRUE(bar->isVisible()) << "the program never lingers without a window";
}

TEST_F(ExitTest, ADoubleClickOnTheTitlePanelQuitsWritingNothing)
{
    QTest::mouseDClick(bar->Panel3D1, Qt::LeftButton);
    EXPECT_TRUE(platform.ended);
    EXPECT_EQ(platform.exitCode, 0);
    EXPECT_TRUE(platform.sessionEnds.empty());
    // The settings file did not exist before, and quitting this way must not create it.
    EXPECT_FALSE(QFile::exists(app.settings.filePath()));
}

} // namespace
