/*
 * Checks the volume, folder and file lists against a temporary folder and a volume table the test
 * puts into the platform. Two table-driven tests cover the functions beneath them, pattern
 * matching and finding the volume that holds a path. The others create files first, then the
 * controls, and compare the rows shown and the number of events run. The last test chains the
 * three lists through their change handlers, so that picking a volume ends in a new list of files.
 */
#include "ToolkitTestForm.h"
#include "platform/forms/FileLists.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kestrel;
using namespace kestrel::forms;
using kestrel::test::ToolkitTest;
using kestrel::test::ToolkitTestForm;

namespace {

TEST(FilePatternTest, MatchesLikeTheOldDesktopWithoutRegardToCase)
{
    // A pattern is a list of parts split at ';', with blanks around a part ignored, and one
    // matching part is enough. A part must cover the whole name, so "prog.exe.bak" fails "*.exe".
    // "*.*" also takes names without a dot, and a pattern with no usable part matches everything.
    const struct
    {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"ED.EXE", "*.exe", true},       {"ed.exe", "*.EXE", true},
        {"edexe", "*.exe", false},       {"prog.exe.bak", "*.exe", false},
        {"readme", "*.*", true},         {"readme", "*", true},
        {"a.txt", "*.exe;*.txt", true},  {"a.txt", " *.exe ; *.TXT ", true},
        {"a.doc", "*.exe;*.txt", false}, {"abc", "a?c", true},
        {"abcd", "a?c", false},          {"[x].exe", "*.exe", true},
        {"anything", "", true},          {"anything", ";", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(matchesFilePattern(c.name, c.pattern), c.matches)
            << c.name << " against " << c.pattern;
}

TEST(FilePatternTest, AVolumeHoldsThePathsBelowItsMountPoint)
{
    const QList<Volume> volumes{{"/", "root", "ext4", false},
                                {"/home", "data", "ext4", false},
                                {"/media/usb", "STICK", "vfat", true}};
    // The deepest mount point that holds the path wins: "/home/u/x" lies below both "/" and
    // "/home" and gives 1. Whole path parts count, so "/homefoo" falls back to 0, and ".." is
    // resolved first, which turns "/home/../etc" into "/etc".
    const struct
    {
        const char* path;
        // Position in the volumes list, or -1 if the path is relative or empty.
        int volume;
    } cases[] = {{"/", 0},
                 {"/home", 1},
                 {"/home/u/x", 1},
                 {"/homefoo", 0},
                 {"/media/usb/a", 2},
                 {"/media/usb2/a", 0},
                 {"/home/../etc", 0},
                 {"relative/path", -1},
                 {"", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(volumeHolding(volumes, c.path), c.volume) << c.path;
    EXPECT_EQ(volumeHolding({}, "/"), -1);
}

// GoogleTest builds a new fixture object for every test, so each starts with an empty folder of
// its own, which QTemporaryDir removes again at the end.
class FileListsTest : public ToolkitTest
{
protected:
    QTemporaryDir tmp;
    // Gives the full path of a name inside the temporary folder; nothing has to exist there.
    QString dir(const QString& name) { return QDir(tmp.path()).filePath(name); }
    // Creates an empty file, whose folder must exist already. A failed ASSERT leaves this helper
    // but not the calling test, which then runs on without the file.
    void makeFile(const QString& name, bool executable = false)
    {
        QFile f(dir(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        if (executable)
            f.setPermissions(f.permissions() | QFile::ExeOwner);
    }
    // Collects the texts of the rows as displayed. For a folder list these differ from List(i),
    // because its rows begin at the root.
    static QStringList items(const PathList* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

TEST_F(FileListsTest, TheDriveListShowsTheVolumesAndFollowsThemWhenItDropsDown)
{
    // The three volumes are nested: the usb folder lies in the temporary folder, which lies below
    // "/". A path on the stick therefore fits all three, and the deepest must be chosen.
    platform.volumes = {{"/", "root", "ext4", false},
                        {tmp.path(), "data", "ext4", false},
                        {dir("usb"), "STICK", "vfat", true}};
    QDir().mkpath(dir("usb/photos"));
    auto* form = new ToolkitTestForm(platform);
    auto* drive = form->add<DriveList>("Drive1", -1, {210, 210, 2295, 315});
    EXPECT_EQ(drive->ListCount(), 3);
    EXPECT_EQ(drive->List(1), tmp.path() + " [data]");
    EXPECT_EQ(drive->Drive(), "/") << "the volume of the current folder";
    int changes = 0;
    drive->onChange = [&] { ++changes; };

    EXPECT_TRUE(drive->setDrive(dir("usb/photos")));
    EXPECT_EQ(drive->Drive(), dir("usb")) << "the volume holding the path, not the shortest";
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(drive->setDrive(dir("usb")));
    EXPECT_EQ(changes, 1) << "the same volume again is no Change";
    // A path that is not absolute is refused and the choice stays as it was.
    EXPECT_FALSE(drive->setDrive("not/absolute"));
    EXPECT_EQ(drive->Drive(), dir("usb"));

    // The stick is taken out and another volume comes: the list is read as it drops down.
    platform.volumes.removeLast();
    // One volume goes and one comes, so the count stays 3 and only the texts can show that the
    // list was read again.
    platform.volumes.push_back({"/mnt/net", "share", "nfs", false});
    form->show();
    // Opening the list is what reads the volumes. The chosen one is no longer there, so the choice
    // is cleared, and that counts as a Change: changes goes from 1 to 2.
    drive->showPopup();
    drive->hidePopup();
    EXPECT_EQ(drive->ListCount(), 3);
    EXPECT_EQ(drive->List(2), "/mnt/net [share]");
    EXPECT_EQ(drive->Drive(), "") << "the chosen volume went";
    EXPECT_EQ(drive->ListIndex(), -1);
    EXPECT_EQ(changes, 2);
}

TEST_F(FileListsTest, TheFolderListShowsThePathAndTheFoldersInIt)
{
    for (const char* d : {"b", "A", "c", ".hidden", "c/deeper"})
        QDir().mkpath(dir(d));
    makeFile("file.txt");
    auto* form = new ToolkitTestForm(platform);
    auto* folders = form->add<DirList>("Dir1", -1, {210, 525, 2295, 2055});
    int changes = 0, clicks = 0;
    folders->onChange = [&] { ++changes; };
    folders->onClick = [&] { ++clicks; };

    ASSERT_TRUE(folders->setPath(tmp.path()));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(folders->Path(), tmp.path());
    EXPECT_EQ(folders->ListCount(), 3) << "hidden folders and files are left out";
    EXPECT_EQ(folders->List(0), dir("A"));
    EXPECT_EQ(folders->List(1), dir("b")) << "sorted without regard to case";
    EXPECT_EQ(folders->List(2), dir("c"));
    EXPECT_EQ(folders->List(-1), tmp.path()) << "-1 is the path itself";
    EXPECT_EQ(folders->List(-2), QFileInfo(tmp.path()).path()) << "-2 its parent";
    EXPECT_EQ(folders->ListIndex(), -1);
    // Widget rows and List indexes differ: row 0 is the root, while List(0) is the first folder
    // inside Path.
    EXPECT_EQ(folders->item(0)->text(), "/") << "the list starts at the root";

    EXPECT_FALSE(folders->setPath(dir("missing")));
    EXPECT_FALSE(folders->setPath(dir("file.txt")));
    EXPECT_EQ(folders->Path(), tmp.path());
    EXPECT_EQ(changes, 1) << "a failed change changes nothing";

    // Setting the index runs Click but not Change, so code that follows the path has to listen to
    // Change.
    folders->setListIndex(1);
    EXPECT_EQ(folders->ListIndex(), 1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(folders->Path(), tmp.path()) << "highlighting a folder does not open it";

    form->show();
    // Subfolders are the last rows and "c" sorts last among them, so the bottom row is "c".
    const QRect c = folders->visualItemRect(folders->item(folders->count() - 1));
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, c.center());
    EXPECT_EQ(folders->Path(), dir("c")) << "a double click opens it";
    EXPECT_EQ(folders->List(0), dir("c/deeper"));
    EXPECT_EQ(changes, 2);
    // Counted from Path, now "c", and not from the working folder of the process.
    ASSERT_TRUE(folders->setPath(".."));
    EXPECT_EQ(folders->Path(), tmp.path()) << "a relative path counts from Path";
}

TEST_F(FileListsTest, TheFileListShowsTheMatchingFilesOnly)
{
    makeFile("ED.EXE");
    makeFile("notes.txt");
    makeFile("run", true);
    makeFile(".hidden.exe");
    makeFile("apps.exe");
    QDir().mkpath(dir("folder.exe"));
    // The names below all match "*.exe", so it is the kind of file that decides. The link to
    // ED.EXE leads to a regular file and stays in the list; the dangling one and the one to a
    // device do not.
    ASSERT_EQ(mkfifo(QFile::encodeName(dir("pipe.exe")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir("gone"), dir("dangling.exe")));
    ASSERT_TRUE(QFile::link(dir("ED.EXE"), dir("link.exe")));
    ASSERT_TRUE(QFile::link("/dev/zero", dir("zero.exe")));
    // A name that is not UTF-8 cannot be opened by the name it is shown as.
    const QByteArray raw = QFile::encodeName(tmp.path()) + "/\xff\xfe.exe";
    // Created through the system call because QFile takes a QString, which cannot carry these raw
    // bytes.
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);

    auto* form = new ToolkitTestForm(platform);
    auto* files = form->add<FileList>("File1", -1, {2730, 210, 2370, 2370});
    int paths = 0, patterns = 0;
    files->onPathChange = [&] { ++paths; };
    files->onPatternChange = [&] { ++patterns; };
    files->setPattern("*.exe");
    ASSERT_TRUE(files->setPath(tmp.path()));
    EXPECT_EQ(items(files), (QStringList{"apps.exe", "ED.EXE", "link.exe"}))
        << "no folders, pipes, devices, dangling links, hidden files or unreadable names";
    // Lets in files with the execute permission whatever their name: "run" does not match the
    // pattern but is now listed.
    files->setIncludeExecutables(true);
    EXPECT_EQ(items(files), (QStringList{"apps.exe", "ED.EXE", "link.exe", "run"}));
    files->setPattern("*.*");
    EXPECT_EQ(files->ListCount(), 5);
    // The two setPattern calls so far; switching the executables on is no pattern change.
    EXPECT_EQ(patterns, 2);
    EXPECT_EQ(paths, 1);

    files->setPattern("*.exe");
    files->setFileName("ed.exe");
    EXPECT_EQ(files->FileName(), "ED.EXE") << "found without regard to case";
    files->Refresh();
    EXPECT_EQ(files->FileName(), "ED.EXE") << "reading again keeps the pick";
    // A name with wildcards becomes the Pattern instead of a pick. "run" stays listed because
    // executables are still included.
    files->setFileName("*.txt");
    EXPECT_EQ(files->Pattern(), "*.txt");
    EXPECT_EQ(items(files), (QStringList{"notes.txt", "run"}));

    QDir().mkpath(dir("sub"));
    // The temporary QFile closes at the end of the statement, leaving an empty file behind.
    QFile(dir("sub/tool.txt")).open(QIODevice::WriteOnly);
    // The folder part becomes Path, which runs PathChange a second time, and the rest is picked.
    // The file is listed because it matches the "*.txt" still in force.
    files->setFileName(dir("sub/tool.txt"));
    EXPECT_EQ(files->Path(), dir("sub")) << "a full path sets Path";
    EXPECT_EQ(files->FileName(), "tool.txt");
    EXPECT_EQ(paths, 2);

    EXPECT_FALSE(files->setPath(dir("missing")));
    EXPECT_EQ(files->Path(), dir("sub"));
    EXPECT_EQ(files->ListCount(), 1) << "the list stays as it was";

    int clicks = 0;
    files->onClick = [&] { ++clicks; };
    form->show();
    // Clears the pick so that the mouse click makes a new one. The count of 1 below also shows
    // that clearing runs no Click.
    files->setListIndex(-1);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {},
                      files->visualItemRect(files->item(0)).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(files->ListIndex(), 0);
}

TEST_F(FileListsTest, TheThreeListsCanBeLinkedByTheirEvents)
{
    QDir().mkpath(dir("vol/apps"));
    makeFile("vol/apps/ED.EXE");
    makeFile("vol/top.exe");
    platform.volumes = {{"/", "root", "ext4", false}, {dir("vol"), "apps", "ext4", false}};
    auto* form = new ToolkitTestForm(platform);
    auto* drive = form->add<DriveList>("Drive1", -1, {210, 210, 2295, 315});
    auto* folders = form->add<DirList>("Dir1", -1, {210, 525, 2295, 2055});
    auto* files = form->add<FileList>("File1", -1, {2730, 210, 2370, 2370});
    files->setPattern("*.exe");
    // Control flows one way, from volume to folder to files, so no handler sets off the one before
    // it.
    drive->onChange = [&] { folders->setPath(drive->Drive()); };
    folders->onChange = [&] { files->setPath(folders->Path()); };

    // Runs the whole chain: Drive gives the vol folder, the folder list takes it as Path, and the
    // file list reads it. ED.EXE lies one folder deeper and is not shown yet.
    drive->setListIndex(1);
    EXPECT_EQ(folders->Path(), dir("vol"));
    EXPECT_EQ(items(files), QStringList{"top.exe"});
    // A relative path, taken from vol. It starts the chain in the middle and leaves the volume
    // list alone.
    folders->setPath("apps");
    EXPECT_EQ(items(files), QStringList{"ED.EXE"});
}

} // namespace
