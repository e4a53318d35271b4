/*
 * Exercises the reading, replacing and cleaning up of a settings file against a real temporary
 * folder. Writes pass through a filter that can wrap the output device, which lets a test make
 * them fail or come up short at a chosen byte. A replacement is given the stamp taken from the old
 * file, and the tests then compare content, owner, mode and inode, and what else lies in the
 * folder. Others put links, pipes, folders and files of odd sizes or ages in place and check what
 * is read, followed or removed.
 */
#include "foundation/SettingsFile.h"

#include "FailDevice.h"
#include "FileContent.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using kestrel::test::contentOf;
using namespace kestrel::settingsfile;
using kestrel::test::FailDevice;

namespace {

// A failed ASSERT returns from this helper only; the calling test records the failure but runs on.
void put(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
}

// Sets the file's time of change the given number of seconds into the past.
void age(const QString& path, int seconds)
{
    // Entry 0 is the time of access and entry 1 the time of change. Links are not followed, so the
    // age given to a link does not land on the file it points to.
    timespec times[2];
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0);
}

// Neighbouring bytes differ, so pieces written twice, left out or out of order show up in a
// comparison, which a run of one letter would hide.
QByteArray pattern(int size)
{
    QByteArray b;
    for (int i = 0; i < size; ++i)
        b.append(char('a' + i % 26));
    return b;
}

class SettingsFileTest : public ::testing::Test
{
protected:
    // Must stay declared before path, whose initializer uses it. The folder and its content go
    // away with the fixture, so no test has to clean up.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("Kestrel.ini"));

    // Hidden and System are asked for so that dot files, pipes and dangling links are listed too;
    // a leftover of such a kind would otherwise go unnoticed.
    QStringList folder() const
    {
        return QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// The new content is 8000 bytes, so every limit in the table strikes before the end. With 7 bytes
// a write, the limit of 3000 is met after 428 full writes and one of 4 bytes.
TEST_F(SettingsFileTest, AFailingWriteLeavesTheOldFileWholeAndNoTemporaryFile)
{
    struct Case
    {
        const char* name;
        qint64 failAfter;
        qint64 mostPerWrite;
        // An errno value, or 0 for a device that stops taking bytes without giving an error. The
        // reason then has to be made up from the byte counts.
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {"full at once", 0, std::numeric_limits<qint64>::max(), ENOSPC, "No space left on device"},
        {"full midway", 1000, std::numeric_limits<qint64>::max(), ENOSPC,
         "No space left on device"},
        {"short writes, then full", 3000, 7, ENOSPC, "No space left on device"},
        {"broken disk", 10, std::numeric_limits<qint64>::max(), EIO, "Input/output error"},
        {"takes nothing, says nothing", 100, std::numeric_limits<qint64>::max(), 0,
         "no more than 100 of 8000 bytes could be written"},
    };
    const QByteArray old("[Startup]\nExit_Option=A\n");
    for (const Case& c : cases) {
        put(path, old);
        qint64 written = 0;
        auto filter = [&](QIODevice& file) {
            auto d = std::make_unique<FailDevice>(file, c.failAfter, c.mostPerWrite, c.code);
            // The count lives outside the device, because the device belongs to the write and
            // cannot be asked afterwards.
            d->countInto(&written);
            return std::unique_ptr<QIODevice>(std::move(d));
        };
        const kestrel::FileResult replaced =
            replaceFile(path, pattern(8000), stampOf(path), filter);
        EXPECT_FALSE(replaced.ok()) << c.name;
        EXPECT_EQ(replaced.problem, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_EQ(contentOf(path), old) << c.name;
        EXPECT_EQ(folder(), QStringList{"Kestrel.ini"}) << c.name;
        EXPECT_EQ(written, c.failAfter) << c.name << ": it wrote up to the failure";
    }
}

// 5000 bytes at 7 a time take 714 full writes and a last one of 2 bytes. A writer that took a
// short count for success would leave only the first 7.
TEST_F(SettingsFileTest, ShortWritesAreCarriedOnToTheEnd)
{
    put(path, "old");
    auto filter = [](QIODevice& file) {
        return std::unique_ptr<QIODevice>(
            std::make_unique<FailDevice>(file, std::numeric_limits<qint64>::max(), 7));
    };
    const kestrel::FileResult written = replaceFile(path, pattern(5000), stampOf(path), filter);
    ASSERT_TRUE(written.ok()) << written.problem.toStdString();
    EXPECT_EQ(contentOf(path), pattern(5000));
    EXPECT_EQ(folder(), QStringList{"Kestrel.ini"});
}

TEST_F(SettingsFileTest, AReplacedFileKeepsItsOwnerAndMode)
{
    put(path, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const bool root = ::geteuid() == 0;
    // Root hands the file to another user first, as a user's file that root writes.
    if (root) {
        // Without this, root would own both the old and the new file, and a lost owner would not
        // show.
        ASSERT_EQ(::chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
    }
    const Stamp before = stampOf(path);
    const kestrel::FileResult written = replaceFile(path, "new", before);
    ASSERT_TRUE(written.ok()) << written.problem.toStdString();
    const Stamp after = stampOf(path);
    EXPECT_EQ(contentOf(path), "new");
    EXPECT_NE(after.inode, before.inode) << "replaced, not written in place";
    // The mask drops the file type bits and leaves the permissions with the setuid, setgid and
    // sticky bits.
    EXPECT_EQ(after.mode & 07777, 0640u);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
}

// The empty stamp stands for no earlier file, so there is no mode to carry over. A usual 0666 less
// the umask 027 gives 0640.
TEST_F(SettingsFileTest, ANewFileGetsTheModeTheUmaskAllows)
{
    // The umask belongs to the whole process, so it is put back before the first ASSERT that could
    // leave the test.
    const mode_t old = ::umask(027);
    const kestrel::FileResult written = replaceFile(path, "new", Stamp{});
    ::umask(old);
    ASSERT_TRUE(written.ok()) << written.problem.toStdString();
    EXPECT_EQ(stampOf(path).mode & 07777, 0640u);
}

// A reader that simply opened the path would hang on the fifo and never reach an end on /dev/zero.
// The two size cases lie on either side of the limit: kMaxSize bytes are read, one more is
// refused.
TEST_F(SettingsFileTest, OnlyARegularFileOfSaneSizeIsRead)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct Case
    {
        const char* name;
        std::function<void()> make;
        ReadStatus status;
    };
    const Case cases[] = {
        {"nothing", [] {}, ReadStatus::Missing},
        {"dangling link",
         [&] { ASSERT_EQ(::symlink("nowhere/Kestrel.ini", encoded.constData()), 0); },
         ReadStatus::Missing},
        {"fifo", [&] { ASSERT_EQ(::mkfifo(encoded.constData(), 0600), 0); },
         ReadStatus::NotRegular},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", encoded.constData()), 0); },
         ReadStatus::NotRegular},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, ReadStatus::NotRegular},
        {"largest allowed", [&] { put(path, pattern(int(kMaxSize))); }, ReadStatus::Read},
        {"one byte too large", [&] { put(path, pattern(int(kMaxSize) + 1)); },
         ReadStatus::TooLarge},
        {"link to a file",
         [&] {
             put(dir.filePath("real.ini"), "[Startup]\n");
             ASSERT_EQ(::symlink("real.ini", encoded.constData()), 0);
         },
         ReadStatus::Read},
    };
    for (const Case& c : cases) {
        // Two removals are needed to clear the last case: the first takes a folder, the second a
        // file, link or fifo. Each does nothing useful on the other's kind.
        QDir(path).removeRecursively();
        QFile::remove(path);
        c.make();
        const ReadResult r = readFile(path);
        EXPECT_EQ(r.status, c.status) << c.name;
        if (c.status == ReadStatus::Read)
            EXPECT_EQ(r.content, contentOf(path)) << c.name;
        else
            EXPECT_TRUE(r.content.isEmpty()) << c.name;
    }
}

// The limit must be held while reading, since a size asked for beforehand says 0 here. With a
// limit of 16 the same file is too large.
TEST_F(SettingsFileTest, TheSizeAFileReportsIsNotTrusted)
{
    // Files of /proc report a size of 0 and hold more.
    ASSERT_EQ(stampOf("/proc/self/status").size, 0);
    EXPECT_EQ(readFile("/proc/self/status", 16).status, ReadStatus::TooLarge);
    const ReadResult whole = readFile("/proc/self/status");
    EXPECT_EQ(whole.status, ReadStatus::Read);
    EXPECT_TRUE(whole.content.startsWith("Name:"));
}

// The chain goes from Kestrel.ini to a/first, to a/b/second, to real/Kestrel.ini. Relative targets
// count from the folder of the link that holds them. The folder real is never made, so the last
// target need not exist.
TEST_F(SettingsFileTest, LinksAreFollowedToTheirLastTarget)
{
    const QByteArray link = QFile::encodeName(path);
    ASSERT_TRUE(QDir().mkpath(dir.filePath("a/b")));
    ASSERT_EQ(::symlink("a/first", link.constData()), 0);
    ASSERT_EQ(::symlink("b/../b/second", QFile::encodeName(dir.filePath("a/first")).constData()),
              0);
    ASSERT_EQ(::symlink(QFile::encodeName(dir.filePath("real/Kestrel.ini")).constData(),
                        QFile::encodeName(dir.filePath("a/b/second")).constData()),
              0);
    EXPECT_EQ(finalTarget(path).path, dir.filePath("real/Kestrel.ini"));
    EXPECT_EQ(finalTarget(dir.filePath("plain.ini")).path, dir.filePath("plain.ini"));

    // Two links that point at each other have no last target: the path comes back empty and the
    // problem says why.
    ASSERT_EQ(::symlink("loop2", QFile::encodeName(dir.filePath("loop1")).constData()), 0);
    ASSERT_EQ(::symlink("loop1", QFile::encodeName(dir.filePath("loop2")).constData()), 0);
    const kestrel::filesync::FinalTarget loop = finalTarget(dir.filePath("loop1"));
    EXPECT_EQ(loop.path, QString());
    EXPECT_EQ(loop.problem, "Too many levels of symbolic links");
}

// A name qualifies when it is the settings file's own name, .tmp- and exactly six letters or
// digits. It must also be old enough: 10 seconds is too young, 120 is enough.
TEST_F(SettingsFileTest, OnlyStaleTemporaryFilesOfOurOwnAreRemoved)
{
    struct Case
    {
        const char* name;
        int ageSeconds;
        bool removed;
    };
    const Case cases[] = {
        {"Kestrel.ini.tmp-AbcDef", 120, true},
        {"Kestrel.ini.tmp-Xy09zQ", 3600 * 24 * 30, true},
        {"Kestrel.ini.tmp-GhiJkl", 10, false}, // a write may still be going on
        {"Kestrel.ini.backup", 120, false},    // the user's own copy
        {"Kestrel.ini.Backup", 120, false},
        {"Kestrel.ini.tmp-AbcDe", 120, false},   // five letters
        {"Kestrel.ini.tmp-AbcDefg", 120, false}, // seven
        {"Kestrel.ini.tmp-Abc.ef", 120, false},
        {"kestrel.ini.tmp-AbcDef", 120, false}, // another file's
        {"Other.ini.tmp-AbcDef", 120, false},
        {"xKestrel.ini.tmp-AbcDef", 120, false},
    };
    put(path, "[Startup]\n");
    // The settings file itself is made old, so that its survival does not rest on its age.
    age(path, 3600);
    for (const Case& c : cases) {
        put(dir.filePath(c.name), "x");
        age(dir.filePath(c.name), c.ageSeconds);
    }
    // A link of that name is no file of ours to remove.
    ASSERT_EQ(::symlink("Kestrel.ini",
                        QFile::encodeName(dir.filePath("Kestrel.ini.tmp-LinkLk")).constData()),
              0);
    age(dir.filePath("Kestrel.ini.tmp-LinkLk"), 120);

    // Only the first two rows count. The link is not among them although its name and age would
    // fit.
    EXPECT_EQ(removeStaleTemporaryFiles(path), 2);
    for (const Case& c : cases)
        EXPECT_EQ(QFile::exists(dir.filePath(c.name)), !c.removed) << c.name;
    // Asks for the link itself, because QFile::exists follows a link and would answer for
    // Kestrel.ini.
    EXPECT_TRUE(QFileInfo(dir.filePath("Kestrel.ini.tmp-LinkLk")).isSymLink());
    EXPECT_EQ(contentOf(path), "[Startup]\n");
}

TEST_F(SettingsFileTest, StaleTemporaryFilesAreLookedForBesideTheLinkedFile)
{
    // A write through a link replaces the link's target, so its temporary files lie there.
    ASSERT_TRUE(QDir().mkpath(dir.filePath("dotfiles")));
    put(dir.filePath("dotfiles/kestrel.ini"), "[Startup]\n");
    ASSERT_EQ(::symlink("dotfiles/kestrel.ini", QFile::encodeName(path).constData()), 0);
    // The name follows the target's lower-case kestrel.ini, not the link's Kestrel.ini, so both
    // folder and name have to be taken from the target.
    put(dir.filePath("dotfiles/kestrel.ini.tmp-AbcDef"), "x");
    age(dir.filePath("dotfiles/kestrel.ini.tmp-AbcDef"), 120);
    EXPECT_EQ(removeStaleTemporaryFiles(path), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("dotfiles/kestrel.ini.tmp-AbcDef")));
}

} // namespace
