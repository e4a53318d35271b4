#include "foundation/Settings.h"

#include "FakePlatform.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>
#include <unistd.h>

using kestrel::MessageIcon;
using kestrel::Settings;
using kestrel::test::FakePlatform;

namespace {

const QString kStartup = QStringLiteral("Startup");

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
}

class SettingsTest : public ::testing::Test
{
protected:
    FakePlatform platform;
    Settings settings{platform};
    QString file() const { return settings.filePath(); }
};

TEST_F(SettingsTest, TheFileIsKestrelIniInTheProfileDirectory)
{
    EXPECT_EQ(file(), QDir(platform.profileDir).filePath("Kestrel.ini"));
    EXPECT_EQ(settings.filePath(QStringLiteral("other.ini")),
              QDir(platform.profileDir).filePath("other.ini"));
    EXPECT_EQ(settings.filePath(QStringLiteral("/tmp/x.ini")), QStringLiteral("/tmp/x.ini"));
}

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
    const QString entry = QStringLiteral("C:\\X.EXE|1|") + QString(289, QChar('A'));
    ASSERT_EQ(entry.size(), 300);
    ASSERT_TRUE(settings.WriteSetting("Program Icons", "Icon_1", entry));
    EXPECT_EQ(settings.ReadSetting("Program Icons", "Icon_1", ""), entry.left(249));
    // Characters, not bytes: a value of two-byte characters is cut at the same count.
    const QString umlauts(300, QChar(0x00FC));
    ASSERT_TRUE(settings.WriteSetting(kStartup, "U", umlauts));
    EXPECT_EQ(settings.ReadSetting(kStartup, "U", ""), umlauts.left(249));
}

TEST_F(SettingsTest, FirstWriteCreatesFileAndSectionAndKeepsTheRestLater)
{
    ASSERT_TRUE(settings.WriteSetting("Program Icons", "Icon_1", "C:\\X.EXE|1|X|"));
    ASSERT_TRUE(settings.WriteSetting(kStartup, "Scan_Interval", "7"));
    ASSERT_TRUE(settings.WriteSetting(kStartup, "Scan_Interval", "14"));
    EXPECT_EQ(readFile(file()),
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

TEST_F(SettingsTest, UnwritableFolderIsRetriedBoundedlyThenReported)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    writeFile(file(), "[Startup]\nA=1\n");
    QFile::setPermissions(platform.profileDir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool stored = settings.WriteSetting(kStartup, "A", "2");
    QFile::setPermissions(platform.profileDir,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(stored);
    EXPECT_EQ(platform.yields, Settings::kWriteAttempts);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains(QDir::toNativeSeparators(file())));
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(readFile(file()), "[Startup]\nA=1\n") << "the old file is untouched";
}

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
    platform.onYield = [this] {
        if (platform.yields == 2)
            QDir(file()).removeRecursively();
    };
    EXPECT_TRUE(settings.WriteSetting(kStartup, "A", "2"));
    EXPECT_EQ(platform.yields, 2);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(settings.ReadSetting(kStartup, "A", ""), "2");
}

TEST_F(SettingsTest, OtherLinesOfAnOddFileStayByteForByte)
{
    const QByteArray odd("junk before\r\n[Startup]\r\nA = 1 \r\nno equals\r\n[startup]\r\nB=2");
    writeFile(file(), odd);
    ASSERT_TRUE(settings.WriteSetting(kStartup, "A", "5"));
    EXPECT_EQ(readFile(file()),
              QByteArray("junk before\r\n[Startup]\r\nA=5\r\nno equals\r\n[startup]\r\nB=2"));
    EXPECT_EQ(settings.ReadSetting(kStartup, "B", "none"), "none")
        << "only the first section of a name counts";
}

} // namespace
