/*
 * Tests the settings as the program uses them: named values read with a default and written one by
 * one or several at once, over a fake platform that supplies the profile folder and records yields
 * and messages. A write yields before each attempt, replaces the file as a whole and, when it
 * finally fails, leaves the old file and shows one message. Reads must notice changes made from
 * outside, which the tests provoke by controlling size, time and inode. The later tests put pipes,
 * devices, folders and oversized files where the settings file belongs, and check odd bytes, links
 * and ownership.
 */
#include "foundation/Settings.h"

#include "FailDevice.h"
#include "FakePlatform.h"
#include "FileContent.h"
#include "SmallDisk.h"
#include "foundation/App.h"
#include "foundation/Startup.h"
#include "platform/RawBytes.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <condition_variable>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using kestrel::App;
using kestrel::decodeRawBytes;
using kestrel::MessageIcon;
using kestrel::Settings;
using kestrel::Shared;
using kestrel::test::contentOf;
using kestrel::test::FailDevice;
using kestrel::test::FakePlatform;
namespace settingsfile = kestrel::settingsfile;

namespace {

// The section that most of these tests read and write.
const QString kStartup = QStringLiteral("Startup");

// Opening for writing empties an existing file but keeps its inode. The content reaches the disk
// when f goes out of scope, so it is there once the helper returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// Sets the file's time of change to the given nanoseconds since the epoch.
void setModified(const QString& path, qint64 ns)
{
    // Whole seconds and the rest are split: 1500000000 ns becomes 1 s and 500000000 ns. Links are
    // followed here, so the time lands on the target.
    timespec times[2];
    times[0].tv_sec = ns / 1000000000;
    times[0].tv_nsec = ns % 1000000000;
    times[1] = times[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Writes the file in place (same inode), keeping its time of change.
void rewriteInPlace(const QString& path, const QByteArray& content, qint64 modifiedNs)
{
    QFile f(path);
    // ReadWrite does not empty the file, so resize has to cut off what a longer old content leaves
    // behind the new one.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.write(content);
    f.resize(content.size());
    // The file must be closed before the time is set; a later flush would move the time of change
    // to now.
    f.close();
    setModified(path, modifiedNs);
}

class SettingsTest : public ::testing::Test
{
protected:
    // Declared before settings, which is built from it and must not outlive it.
    FakePlatform platform;
    Settings settings{platform, platform};
    QString file() const { return settings.filePath(); }
};

// A relative name is placed in the profile folder, an absolute one is used as it stands.
TEST_F(SettingsTest, TheFileIsKestrelIniInTheProfileDirectory)
{
    EXPECT_EQ(file(), QDir(platform.profileDir).filePath("Kestrel.ini"));
    EXPECT_EQ(settings.filePath(QStringLiteral("other.ini")),
              QDir(platform.profileDir).filePath("other.ini"));
    EXPECT_EQ(settings.filePath(QStringLiteral("/tmp/x.ini")), QStringLiteral("/tmp/x.ini"));
}

// Defaults are handed back untouched: quotes stay and blanks around the C are not trimmed, unlike
// what a value read from a line might go through.
TEST_F(SettingsTest, WithoutAFileEveryReadGivesItsDefaultUnchanged)
{
    EXPECT_EQ(settings.ReadSetting(kStartup, "BackupA_Set", "'User Define Backup'"),
              "'User Define Backup'");
    EXPECT_EQ(settings.ReadSetting(kStartup, "ComPort", ""), "");
    EXPECT_EQ(settings.ReadSetting(kStartup, "Exit_Option", "  C "), "  C ");
    EXPECT_FALSE(QFile::exists(file())) << "reading never creates the file";
}

TEST_F(SettingsTest, LongValuesComeBackCutTo249Characters)
{
    // The front part has 11 characters, which with 289 A's makes 300.
    const QString entry = QStringLiteral("C:\\X.EXE|1|") + QString(289, QChar('A'));
    ASSERT_EQ(entry.size(), 300);
    ASSERT_TRUE(settings.WriteSetting("Program Icons", "Icon_1", entry));
    EXPECT_EQ(settings.ReadSetting("Program Icons", "Icon_1", ""), entry.left(249));
    // Characters, not bytes: a value of two-byte characters is cut at the same count.
    const QString umlauts(300, QChar(0x00FC));
    // The 300 characters take 600 bytes in UTF-8. A limit of 249 bytes would fall inside the 125th
    // character.
    ASSERT_TRUE(settings.WriteSetting(kStartup, "U", umlauts));
    EXPECT_EQ(settings.ReadSetting(kStartup, "U", ""), umlauts.left(249));
}

// The third write changes the line made by the second instead of adding another. A new section is
// set off from the one before by an empty line, and keys are found whatever their case.
TEST_F(SettingsTest, FirstWriteCreatesFileAndSectionAndKeepsTheRestLater)
{
    ASSERT_TRUE(settings.WriteSetting("Program Icons", "Icon_1", "C:\\X.EXE|1|X|"));
    ASSERT_TRUE(settings.WriteSetting(kStartup, "Scan_Interval", "7"));
    ASSERT_TRUE(settings.WriteSetting(kStartup, "Scan_Interval", "14"));
    EXPECT_EQ(contentOf(file()),
              "[Program Icons]\nIcon_1=C:\\X.EXE|1|X|\n\n[Startup]\nScan_Interval=14\n");
    EXPECT_EQ(settings.ReadSetting(kStartup, "scan_interval", "0"), "14");
}

TEST_F(SettingsTest, WritesReplaceTheFileAtomically)
{
    writeFile(file(), "[Startup]\nA=1\n");
    ASSERT_TRUE(settings.WriteSetting(kStartup, "A", "2"));
    const QStringList left = QDir(platform.profileDir).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{"Kestrel.ini"}) << "no temporary file is left behind";
    EXPECT_GE(platform.yields, 1) << "a write yields before its attempt";
}

// The number of yields gives the number of attempts, since each is preceded by one. A cause that
// does not go away must end in a single message, not in an endless loop.
TEST_F(SettingsTest, UnwritableFolderIsRetriedBoundedlyThenReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    writeFile(file(), "[Startup]\nA=1\n");
    QFile::setPermissions(platform.profileDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool stored = settings.WriteSetting(kStartup, "A", "2");
    // Write permission is given back before the checks, so that the temporary folder can be
    // removed whatever they find.
    QFile::setPermissions(platform.profileDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(stored);
    EXPECT_EQ(platform.yields, Settings::kWriteAttempts);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains(QDir::toNativeSeparators(file())));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(contentOf(file()), "[Startup]\nA=1\n") << "the old file is untouched";
}

// Replacing a file by renaming needs rights on the folder only, so a read-only file would be
// swapped without complaint if its own mode were not looked at.
TEST_F(SettingsTest, AReadOnlyFileIsNotReplacedAndTheUserIsToldWhy)
{
    // Refused for every user, root included: the file's mode decides.
    const QByteArray before("[Startup]\nScan_Interval=7\n");
    const QByteArray name = QFile::encodeName(file());
    for (mode_t mode : {0444, 0400, 0440}) {
        platform.messages.clear();
        // A read-only file left by the round before could not be opened for writing by an ordinary
        // user, but it can be removed.
        QFile::remove(file());
        writeFile(file(), before);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
        struct stat was;
        ASSERT_EQ(::stat(name.constData(), &was), 0);
        EXPECT_FALSE(settings.WriteSetting(kStartup, "Scan_Interval", "14")) << mode;
        EXPECT_EQ(contentOf(file()), before) << mode;
        struct stat now;
        ASSERT_EQ(::stat(name.constData(), &now), 0);
        // An unchanged inode shows more than unchanged content: a replacement with the same bytes
        // would get past the comparison above.
        EXPECT_EQ(now.st_ino, was.st_ino) << "the file was replaced: " << mode;
        EXPECT_EQ(now.st_mode & 07777, mode);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_TRUE(platform.messages[0].text.endsWith("The file " +
                                                       QDir::toNativeSeparators(file()) +
                                                       " cannot be written: Permission denied"))
            << platform.messages[0].text.toStdString();
        EXPECT_EQ(QDir(platform.profileDir).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Kestrel.ini"});
        EXPECT_EQ(settings.ReadSetting(kStartup, "Scan_Interval", ""), "7");
    }
    // Made writable again, the same write goes through and the mode stays.
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    EXPECT_TRUE(settings.WriteSetting(kStartup, "Scan_Interval", "14"));
    EXPECT_EQ(contentOf(file()), "[Startup]\nScan_Interval=14\n");
    struct stat after;
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
}

// If a failed read were taken for an empty file, a write would put a file with just this one key
// in its place and lose the rest.
TEST_F(SettingsTest, AFileThatCannotBeReadIsNeverReplaced)
{
    // A folder in the place of the file: reading it fails for every user, root included.
    ASSERT_TRUE(QDir().mkpath(file()));
    EXPECT_FALSE(settings.WriteSetting(kStartup, "A", "2"));
    EXPECT_EQ(platform.yields, Settings::kWriteAttempts) << "a yield before every attempt";
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_EQ(settings.ReadSetting(kStartup, "A", "dflt"), "dflt");
}

TEST_F(SettingsTest, ARetriedWriteSucceedsOnceTheCauseIsGone)
{
    // The first attempt finds a folder where the file belongs; a yield clears the way.
    ASSERT_TRUE(QDir().mkpath(file()));
    // The first yield and attempt leave the folder in place, the second yield removes it and the
    // second attempt succeeds. That makes two yields and no message, as the failure was not final.
    platform.onYield = [this] {
        if (platform.yields == 2)
            QDir(file()).removeRecursively();
    };
    EXPECT_TRUE(settings.WriteSetting(kStartup, "A", "2"));
    EXPECT_EQ(platform.yields, 2);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(settings.ReadSetting(kStartup, "A", ""), "2");
}

// Only the line that is written is put in plain form, so the blanks of "A = 1 " go. The line
// without an equals sign, the CR LF endings and the missing line end after B=2 stay.
TEST_F(SettingsTest, OtherLinesOfAnOddFileStayByteForByte)
{
    const QByteArray odd("junk before\r\n[Startup]\r\nA = 1 \r\nno equals\r\n[startup]\r\nB=2");
    writeFile(file(), odd);
    ASSERT_TRUE(settings.WriteSetting(kStartup, "A", "5"));
    EXPECT_EQ(contentOf(file()),
              QByteArray("junk before\r\n[Startup]\r\nA=5\r\nno equals\r\n[startup]\r\nB=2"));
    EXPECT_EQ(settings.ReadSetting(kStartup, "B", "none"), "none")
        << "only the first section of a name counts";
}

} // namespace

namespace {

// Far enough back that a file with this time no longer counts as just changed. The factor is
// widened first, because 600 times 1000000000 does not fit into an int.
const qint64 kTenMinutesAgo = settingsfile::nowNs() - qint64(600) * 1000000000;

// A write that goes wrong for another reason than the file: the disk fills up after n bytes.
settingsfile::DeviceFilter fullAfter(qint64 n)
{
    // The limit is captured by value, since the settings keep the filter and call it after this
    // function has returned. Each write gets a fresh device, so every attempt may again take n
    // bytes.
    return [n](QIODevice& file) {
        return std::unique_ptr<QIODevice>(std::make_unique<FailDevice>(file, n));
    };
}

TEST_F(SettingsTest, AFullDiskKeepsTheFileAndSaysWhy)
{
    const QByteArray before("[Startup]\nExit_Option=A\n[Program Icons]\nIcon_1=/bin/x|1|X|\n");
    // The old content has 59 bytes and the new line adds 15, so none of these limits lets the
    // write finish. They cover a first byte refused and a stop on the way.
    for (qint64 n : {0, 5, 40}) {
        writeFile(file(), before);
        platform.messages.clear();
        settings.setWriteFilter(fullAfter(n));
        EXPECT_FALSE(settings.WriteSetting(kStartup, "Time_Display", "3")) << n;
        EXPECT_EQ(contentOf(file()), before) << n;
        ASSERT_EQ(platform.messages.size(), 1u) << n;
        EXPECT_TRUE(platform.messages[0].text.contains("Time_Display"));
        EXPECT_TRUE(platform.messages[0].text.endsWith(": No space left on device"))
            << platform.messages[0].text.toStdString();
        EXPECT_EQ(QDir(platform.profileDir).entryList(QDir::Files | QDir::Hidden),
                  QStringList{"Kestrel.ini"});
    }
    // An empty filter takes the failing device out again, and the same write shows that the
    // failures left nothing behind that blocks later ones.
    settings.setWriteFilter({});
    EXPECT_TRUE(settings.WriteSetting(kStartup, "Time_Display", "3"));
}

// Several keys go into the file in one replacement: all of them, or on a failure none, with one
// message that names them all.
TEST_F(SettingsTest, SeveralKeysAreStoredTogetherOrNotAtAll)
{
    const QByteArray before("[Startup]\nExit_Option=C\nComPort=COM1\n");
    const Settings::Values values{
        {"Exit_Option", "B"}, {"Time_Display", "3"}, {"AlarmTime", "730"}, {"ComPort", "COM2"}};
    // At 30 bytes the device has taken the section line and Exit_Option=B, 24 bytes together, and
    // stops within the ComPort line. Writing in place would have left just such a mix.
    for (qint64 n : {0, 30}) {
        writeFile(file(), before);
        platform.messages.clear();
        settings.setWriteFilter(fullAfter(n));
        EXPECT_FALSE(settings.WriteSettings(kStartup, values)) << n;
        EXPECT_EQ(contentOf(file()), before) << "none of them is stored: " << n;
        ASSERT_EQ(platform.messages.size(), 1u) << n;
        EXPECT_TRUE(platform.messages[0].text.startsWith(
            "The settings Exit_Option, Time_Display, AlarmTime and ComPort could not be saved."))
            << platform.messages[0].text.toStdString();
        EXPECT_TRUE(platform.messages[0].text.endsWith(": No space left on device"));
    }
    settings.setWriteFilter({});
    // Taken as a base, because the failed writes above have already added their yields.
    const int yields = platform.yields;
    EXPECT_TRUE(settings.WriteSettings(kStartup, values));
    EXPECT_EQ(platform.yields, yields + 1) << "one write";
    // Keys that exist keep their place in the section; new ones follow at its end in the order
    // given.
    EXPECT_EQ(contentOf(file()), "[Startup]\nExit_Option=B\nComPort=COM2\nTime_Display=3\n"
                                 "AlarmTime=730\n");
}

// The values are checked before the first attempt, which is why there is no yield. One bad value
// holds back the good ones too, and the message tells which it is.
TEST_F(SettingsTest, OneValueThatALineCannotHoldKeepsEveryKeyOfTheWriteOut)
{
    const QByteArray before("[Startup]\nBackupA_Set=old\n");
    writeFile(file(), before);
    EXPECT_FALSE(settings.WriteSettings(
        kStartup, {{"BackupA_Set", "new"}, {"BackupH_Set", "two\nlines"}, {"ComPort", "COM1"}}));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text,
              "The settings BackupA_Set, BackupH_Set and ComPort were not saved: the value of "
              "BackupH_Set holds a line break or a NUL character, which a line of the settings "
              "file cannot hold.");
    EXPECT_EQ(contentOf(file()), before);
    EXPECT_EQ(platform.yields, 0) << "nothing was tried";
}

// A small file system of its own, full but for a few bytes. Mounting needs root.
class FullDiskTest : public kestrel::test::SmallDiskTest
{
};

TEST_F(FullDiskTest, AWriteOnAFullDiskKeepsTheFileAndSaysWhy)
{
    // A small file meets the full disk at the flush of its buffer, a larger one in the middle
    // of its write, when part of it was already taken.
    const QByteArray small("[Startup]\nExit_Option=A\n");
    // About 30000 bytes, well over the 12288 left free below, so this write runs out of room part
    // of the way through.
    const QByteArray large = "[Startup]\nExit_Option=A\n[Program Icons]\n" + QByteArray("; ") +
                             QByteArray(30000, 'p') + "\n";
    for (const auto& [before, leave] :
         {std::pair{small, qint64(0)}, std::pair{large, qint64(12288)}}) {
        // The filler of the round before has to go first, or there would be no room to set up the
        // next file.
        QFile::remove(mountPoint + "/filler");
        FakePlatform platform;
        platform.profileDir = mountPoint;
        Settings settings(platform, platform);
        writeFile(settings.filePath(), before);
        // Must come after the settings file is written, as it uses up the space the replacement
        // would need.
        fill(leave);
        EXPECT_FALSE(settings.WriteSetting(kStartup, "Time_Display", "3"));
        EXPECT_EQ(contentOf(settings.filePath()), before);
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_TRUE(platform.messages[0].text.endsWith(": No space left on device"))
            << platform.messages[0].text.toStdString();
        // The extra brackets keep the commas in the list from splitting the macro's arguments.
        // Sorting by name puts the capital K before the small f.
        EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"Kestrel.ini", "filler"}));
        // Reading needs no space, so the old values are still served while the disk is full.
        EXPECT_EQ(settings.ReadSetting(kStartup, "Exit_Option", ""), "A");
        // Room again: the same write goes through.
        QFile::remove(mountPoint + "/filler");
        EXPECT_TRUE(settings.WriteSetting(kStartup, "Time_Display", "3"));
        EXPECT_EQ(settings.ReadSetting(kStartup, "Time_Display", ""), "3");
    }
}

// Opens the FIFO for writing when a reader waits on it for more than a moment, so that a
// reader that wrongly opened it comes back (with what was written) instead of hanging.
class FifoWriter
{
public:
    // The name and the content are copied into the thread, so it does not depend on the caller's
    // arguments staying alive.
    FifoWriter(const QString& fifo, QByteArray content)
        : m_thread([this, name = QFile::encodeName(fifo), content] {
              std::unique_lock lock(m_mutex);
              // The flag is tested before waiting as well, so a writer that is finished at once
              // returns without touching the path. Only when three seconds pass with the flag
              // still unset does it go on.
              if (m_done.wait_for(lock, std::chrono::seconds(3), [this] { return m_finished; }))
                  return;
              // Without O_NONBLOCK this open would itself wait for a reader. With it, a FIFO that
              // nobody reads gives an error and the thread ends.
              const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
              if (fd >= 0) {
                  (void)!::write(fd, content.constData(), content.size());
                  ::close(fd);
              }
          })
    {}
    // Ends the wait and joins the thread, so the path is not touched after the scope is left.
    ~FifoWriter()
    {
        {
            // The flag is set under the mutex, or the notice could fall between the thread's test
            // and its wait and be missed. The lock is released before the join, because the thread
            // needs it to wake up.
            std::lock_guard lock(m_mutex);
            m_finished = true;
        }
        m_done.notify_all();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_finished = false;
    // Declared last: the thread starts in the constructor and uses the mutex, the condition and
    // the flag at once, so they must exist by then.
    std::thread m_thread;
};

// The hostile things that can stand where the settings file belongs.
struct Hostile
{
    const char* name;
    // Puts the thing at the given path, where nothing may stand yet. It returns nothing, as ASSERT
    // requires.
    std::function<void(const QString& path)> make;
};

QByteArray oversized()
{
    // A real settings file at the start, and junk after it up to just over the limit.
    QByteArray b("[Startup]\nExit_Option=A\nTime_Display=3\n");
    // Each round adds 80 bytes, so the result is over the limit by 80 at most. The real values at
    // the front would betray a reader that used the part it had managed to read.
    while (b.size() <= settingsfile::kMaxSize)
        b += "; " + QByteArray(77, 'j') + "\n";
    return b;
}

const Hostile kHostile[] = {
    {"fifo",
     [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); }},
    {"link to /dev/zero",
     [](const QString& p) {
         ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(p).constData()), 0);
     }},
    {"folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }},
    {"file over 1 MB", [](const QString& p) { writeFile(p, oversized()); }},
    {"50 MB file",
     [](const QString& p) {
         QFile f(p);
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("[Startup]\nExit_Option=A\n");
         // The file is lengthened without writing the rest, which reads as zero bytes, so the case
         // costs little time and space.
         ASSERT_TRUE(f.resize(50 * 1024 * 1024));
     }},
};

// The files that hold values say Exit_Option=A, and the oversized one Time_Display=3 as well,
// while the defaults are C and 1. A value taken from a refused file therefore shows at once.
TEST_F(SettingsTest, AHostileFileGivesTheDefaultsAndOneMessageAndIsNeverReplaced)
{
    for (const Hostile& h : kHostile) {
        // Each case gets a platform of its own, and with it an empty profile folder and no
        // messages.
        FakePlatform casePlatform;
        Shared shared;
        App app(casePlatform, shared);
        const QString path = app.settings.filePath();
        h.make(path);
        const settingsfile::Stamp before = settingsfile::stampOf(path);
        {
            // Lives only for the reads, and its end joins the thread. Were the FIFO opened after
            // all, the reader would get Exit_Option=A and fail the check below instead of hanging
            // the test.
            FifoWriter unblock(path, "[Startup]\nExit_Option=A\n");
            LoadSettings(app);
            // Many reads in a row, as for a list of icons; without a memory of what was already
            // reported, each could bring up a message.
            for (int n = 1; n <= 21; ++n)
                app.settings.ReadSetting("Program Icons", QStringLiteral("Icon_%1").arg(n), "");
        }
        EXPECT_EQ(shared.Exit_Option, "C") << h.name;
        EXPECT_EQ(shared.TimeDisplay, 1) << h.name;
        EXPECT_EQ(shared.BackupA_Set, "'User Define Backup'") << h.name;
        ASSERT_EQ(casePlatform.messages.size(), 1u) << h.name << ": said once, not at every read";
        EXPECT_TRUE(casePlatform.messages[0].text.startsWith("The settings file " + path + " "))
            << casePlatform.messages[0].text.toStdString();
        EXPECT_TRUE(casePlatform.messages[0].text.contains("default settings"));

        {
            FifoWriter unblock(path, "");
            EXPECT_FALSE(app.settings.WriteSetting(kStartup, "Time_Display", "2")) << h.name;
        }
        ASSERT_EQ(casePlatform.messages.size(), 2u) << h.name;
        EXPECT_TRUE(casePlatform.messages[1].text.contains("Time_Display")) << h.name;
        // The stamp taken before the load must still match, so the refused write has neither
        // replaced nor altered what stands there.
        EXPECT_EQ(settingsfile::stampOf(path), before) << h.name << ": left as it was";
        EXPECT_EQ(
            QDir(casePlatform.profileDir)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
            QStringList{"Kestrel.ini"})
            << h.name;
    }
}

// Cut to exactly kMaxSize bytes, the other side of the limit from the oversized case. Writing B
// over A keeps the length, so the new file is within the limit as well.
TEST_F(SettingsTest, AFileOfTheLargestAllowedSizeIsRead)
{
    QByteArray content = oversized();
    content.truncate(settingsfile::kMaxSize);
    writeFile(file(), content);
    EXPECT_EQ(settings.ReadSetting(kStartup, "Time_Display", "1"), "3");
    EXPECT_TRUE(settings.WriteSetting(kStartup, "Exit_Option", "B"));
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SettingsTest, AHostileFileIsToldAgainOnlyAfterItChanged)
{
    writeFile(file(), oversized());
    settings.ReadSetting(kStartup, "Exit_Option", "C");
    settings.ReadSetting(kStartup, "Exit_Option", "C");
    EXPECT_EQ(platform.messages.size(), 1u);
    writeFile(file(), "[Startup]\nExit_Option=A\n");
    EXPECT_EQ(settings.ReadSetting(kStartup, "Exit_Option", "C"), "A");
    // The extra four bytes give it another size than the first oversized file, so it cannot pass
    // for the one already reported.
    writeFile(file(), oversized() + "more");
    EXPECT_EQ(settings.ReadSetting(kStartup, "Exit_Option", "C"), "C");
    EXPECT_EQ(platform.messages.size(), 2u);
}

// Each edit leaves alike what the others change: the first differs in size, the second in time by
// a single nanosecond, the third in its inode. A comparison that left out one of the three would
// serve the old value 1 in that case.
TEST_F(SettingsTest, AnEditByHandBetweenTwoReadsIsSeen)
{
    struct Case
    {
        const char* name;
        std::function<void(const QString&)> edit;
        const char* value;
    };
    const Case cases[] = {
        {"longer", [](const QString& p) { rewriteInPlace(p, "[Startup]\nA=22\n", kTenMinutesAgo); },
         "22"},
        {"same size, another time",
         [](const QString& p) { rewriteInPlace(p, "[Startup]\nA=2\n", kTenMinutesAgo + 1); }, "2"},
        {"same size and time, another file",
         [](const QString& p) {
             writeFile(p + ".new", "[Startup]\nA=3\n");
             setModified(p + ".new", kTenMinutesAgo);
             // Renaming keeps the time set on the new file and brings in its inode, with size and
             // time equal to the old ones.
             ASSERT_EQ(::rename(QFile::encodeName(p + ".new").constData(),
                                QFile::encodeName(p).constData()),
                       0);
         },
         "3"},
        {"removed", [](const QString& p) { QFile::remove(p); }, "none"},
    };
    for (const Case& c : cases) {
        writeFile(file(), "[Startup]\nA=1\n");
        // An old time keeps the rule for files changed a moment ago out of play, so the edit has
        // to be noticed by the stamp alone.
        setModified(file(), kTenMinutesAgo);
        ASSERT_EQ(settings.ReadSetting(kStartup, "A", "none"), "1") << c.name;
        c.edit(file());
        EXPECT_EQ(settings.ReadSetting(kStartup, "A", "none"), c.value) << c.name;
    }
}

TEST_F(SettingsTest, AFileChangedAMomentAgoIsReadAgainEvenWhenItLooksTheSame)
{
    // Within one tick of the file clock an edit in place can leave size and time alike.
    const qint64 now = settingsfile::nowNs();
    writeFile(file(), "[Startup]\nA=1\n");
    setModified(file(), now);
    ASSERT_EQ(settings.ReadSetting(kStartup, "A", ""), "1");
    rewriteInPlace(file(), "[Startup]\nA=2\n", now);
    EXPECT_EQ(settings.ReadSetting(kStartup, "A", ""), "2");
}

TEST_F(SettingsTest, AWriteIsSeenByTheNextRead)
{
    writeFile(file(), "[Startup]\nA=1\n");
    // With an old time the first read may be kept and used again, so the write has to make sure
    // that the kept value is not served afterwards.
    setModified(file(), kTenMinutesAgo);
    ASSERT_EQ(settings.ReadSetting(kStartup, "A", ""), "1");
    ASSERT_TRUE(settings.WriteSetting(kStartup, "A", "2"));
    EXPECT_EQ(settings.ReadSetting(kStartup, "A", ""), "2");
}

// Were the lone CR taken as part of the value, the new key would end up on the same line as
// Exit_Option. The CR stays as it is, and the new line gets the CR LF used elsewhere in the file.
TEST_F(SettingsTest, ALoneCrAtTheEndIsALineEndAndTheNextKeyGetsItsOwnLine)
{
    writeFile(file(), "[Startup]\r\nExit_Option=C\r");
    ASSERT_TRUE(settings.WriteSetting(kStartup, "Time_Display", "3"));
    EXPECT_EQ(settings.ReadSetting(kStartup, "Exit_Option", ""), "C");
    EXPECT_EQ(settings.ReadSetting(kStartup, "Time_Display", ""), "3");
    EXPECT_EQ(contentOf(file()), "[Startup]\r\nExit_Option=C\rTime_Display=3\r\n");
}

// Three bytes in front of the bracket would hide the section line if they were not skipped. The
// read would then give C, and the write would add a second [Startup] at the end.
TEST_F(SettingsTest, AByteOrderMarkIsSkippedOnReadingAndKeptOnWriting)
{
    writeFile(file(), "\xEF\xBB\xBF[Startup]\r\nExit_Option=A\r\n");
    EXPECT_EQ(settings.ReadSetting(kStartup, "Exit_Option", "C"), "A");
    ASSERT_TRUE(settings.WriteSetting(kStartup, "Time_Display", "3"));
    EXPECT_EQ(contentOf(file()), "\xEF\xBB\xBF[Startup]\r\nExit_Option=A\r\nTime_Display=3\r\n")
        << "one section, the mark in front";
}

// The entry mixes lone bytes such as E9 and FF with the valid pair C3 BC. An ordinary UTF-8
// decoding would put replacement characters for the lone ones, and writing the value back would
// spoil the path for good.
TEST_F(SettingsTest, BytesThatAreNotUtf8SurviveARoundTripByteForByte)
{
    const QByteArray content("[Program Icons]\n"
                             "Icon_1=/opt/caf\xE9/run\xFF -x \xE9t\xE9|2|Caf\xE9 \xC3\xBC|\n"
                             "[Startup]\n"
                             "BackupA_Set=Sicherung \xFC\xE4\n");
    writeFile(file(), content);
    const QString entry = settings.ReadSetting("Program Icons", "Icon_1", "");
    const QString set = settings.ReadSetting(kStartup, "BackupA_Set", "");
    EXPECT_EQ(entry, decodeRawBytes("/opt/caf\xE9/run\xFF -x \xE9t\xE9|2|Caf\xE9 \xC3\xBC|"));
    ASSERT_TRUE(settings.WriteSetting("Program Icons", "Icon_1", entry));
    ASSERT_TRUE(settings.WriteSetting(kStartup, "BackupA_Set", set));
    EXPECT_EQ(contentOf(file()), content);
    // Under a key that is not there yet, the line is built from the value alone, so the bytes
    // cannot have been carried over from the old line.
    ASSERT_TRUE(settings.WriteSetting(kStartup, "BackupH_Set", set));
    EXPECT_TRUE(contentOf(file()).endsWith("BackupH_Set=Sicherung \xFC\xE4\n"));
}

// A line feed in the value would start a line of its own, and the rest of the first value would
// become a key AlarmTime with the value 5. The read at the end of the loop checks that no such key
// has come into being.
TEST_F(SettingsTest, AValueWithALineBreakOrNulIsRefusedAndNothingIsWritten)
{
    const QByteArray before("[Startup]\nBackupA_Set=old\n");
    writeFile(file(), before);
    for (const QString& value : {QStringLiteral("set\nAlarmTime=5"), QStringLiteral("set\rA=1"),
                                 QStringLiteral("set") + QChar(0) + QStringLiteral("x")}) {
        platform.messages.clear();
        EXPECT_FALSE(settings.WriteSetting(kStartup, "BackupA_Set", value));
        ASSERT_EQ(platform.messages.size(), 1u);
        EXPECT_TRUE(platform.messages[0].text.contains("BackupA_Set"));
        EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(contentOf(file()), before);
        EXPECT_EQ(settings.ReadSetting(kStartup, "AlarmTime", "0"), "0");
    }
    EXPECT_EQ(platform.yields, 0) << "nothing was tried";
}

// The time of change decides, not the content: the half-written file goes because it is ten
// minutes old, and the one just written stays.
TEST_F(SettingsTest, AStartRemovesStaleTemporaryFilesOfWritesCutShort)
{
    Shared shared;
    App app(platform, shared);
    const QString stale = file() + ".tmp-AbcDef";
    const QString fresh = file() + ".tmp-GhiJkl";
    writeFile(stale, "[Startup]\nExit_Option=");
    writeFile(fresh, "[Startup]\n");
    // Set after both files are written, since writing would bring the time back to now.
    setModified(stale, kTenMinutesAgo);
    LoadSettings(app);
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(fresh)) << "a write of a minute ago may still be going on";
}

// The link is relative and counts from the profile folder. Putting the new file in place of the
// link itself would turn it into a plain file and cut it off from its target.
TEST_F(SettingsTest, ADanglingLinkGetsItsFileAndStaysALink)
{
    const QString target = platform.root.filePath("dotfiles/kestrel/Kestrel.ini");
    ASSERT_EQ(::symlink("../dotfiles/kestrel/Kestrel.ini", QFile::encodeName(file()).constData()),
              0);
    EXPECT_EQ(settings.ReadSetting(kStartup, "A", "dflt"), "dflt");
    ASSERT_TRUE(settings.WriteSetting(kStartup, "A", "1"));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_EQ(contentOf(target), "[Startup]\nA=1\n");
    // The first write found no target; this one finds the file that it made, so a replacement
    // through the link is tested as well as a creation.
    ASSERT_TRUE(settings.WriteSetting(kStartup, "B", "2"));
    EXPECT_TRUE(QFileInfo(file()).isSymLink());
    EXPECT_EQ(contentOf(target), "[Startup]\nA=1\nB=2\n");
    EXPECT_EQ(settings.ReadSetting(kStartup, "B", ""), "2");
}

// A replacement is a new file, which would belong to root and shut the user out of the settings,
// the more so with mode 0600. Owner, group and mode therefore have to be carried over from the old
// file.
TEST_F(SettingsTest, AWriteByRootKeepsTheUsersOwnershipAndMode)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root can hand a file to another user";
    writeFile(file(), "[Startup]\nA=1\n");
    const QByteArray name = QFile::encodeName(file());
    ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(name.constData(), 0600), 0);
    ASSERT_TRUE(settings.WriteSetting(kStartup, "A", "2"));
    struct stat st;
    ASSERT_EQ(::stat(name.constData(), &st), 0);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(contentOf(file()), "[Startup]\nA=2\n");
}

} // namespace
