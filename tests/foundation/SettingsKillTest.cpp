#include "FileAge.h"
#include "FileContent.h"
#include "foundation/IniFile.h"
#include "foundation/SettingsFile.h"
#include "writer/KillLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <sys/stat.h>
#include <thread>

using kestrel::test::contentOf;
using namespace kestrel;
using kestrel::test::killLoopKey;
using kestrel::test::killLoopRecord;
using kestrel::test::killLoopRound;
using kestrel::test::killLoopValue;

namespace {

// A child writes settings and log records in a loop and is killed at random moments; after
// every kill the settings file is what the writes before the killed one made of it, to the
// byte, and the log holds the records written, each whole.
TEST(SettingsKillLoop, AWriteKilledAtAnyMomentLeavesTheOldFileOrTheNewOne)
{
    QTemporaryDir dir;
    const QString profile = dir.filePath("config");
    const QString data = dir.filePath("data");
    const QString scratch = dir.filePath("tmp"); // the children's own temporary folders
    ASSERT_TRUE(QDir().mkpath(profile));
    ASSERT_TRUE(QDir().mkpath(data));
    ASSERT_TRUE(QDir().mkpath(scratch));
    const QString file = profile + "/Kestrel.ini";
    const QList<QByteArray> fixedLines{"\xEF\xBB\xBF; Kestrel settings\r\n",
                                       "Unknown = keep me \r\n", "[Other]\r\nx=1\r\n",
                                       "; the end\r\n"};
    const QByteArray initial = fixedLines[0] + "[Startup]\r\nExit_Option=C\r\n" + fixedLines[1] +
                               "\r\n" + fixedLines[2] +
                               "[Program Icons]\r\nIcon_1=/bin/true|1|T|\r\n" + fixedLines[3];
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(initial);
    }
    auto temporaries = [&] {
        return QDir(profile).entryList({"Kestrel.ini.tmp-*"}, QDir::Files | QDir::Hidden);
    };

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TMPDIR", scratch);
    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    // The kills land anywhere in the first 12 ms of a child's writing; on a machine so busy
    // (or a build so slow) that a child often gets no write done in that time, the window
    // grows, so that the kills still fall between and inside writes.
    int windowUs = 12000;
    int idleKills = 0;

    QByteArray expected = initial;
    int round = -1;
    int cutShort = 0;
    qint64 records = 0;
    const int kKills = 200;
    for (int kill = 1; kill <= kKills; ++kill) {
        QProcess child;
        child.setProcessEnvironment(environment);
        child.start(KESTREL_SETTINGS_WRITER, {profile, data});
        ASSERT_TRUE(child.waitForReadyRead(10000)) << child.errorString().toStdString();
        ASSERT_EQ(child.readLine().trimmed(), "ready");
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, windowUs)(random)));
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
        ASSERT_EQ(child.exitStatus(), QProcess::CrashExit)
            << "the writer stopped by itself: " << child.readAllStandardError().toStdString();

        // The file parses, and the rounds that reached it are those up to the last one there.
        const QByteArray content = contentOf(file);
        const ini::Document document(content);
        int reached = -1;
        for (const auto& k : test::kKillLoopKeys) {
            const auto value = document.value(k.section, k.key);
            if (!value)
                continue;
            const int r = killLoopRound(*value);
            ASSERT_TRUE(r >= 0 || *value == "C" || *value == "/bin/true|1|T|")
                << "kill " << kill << ": " << k.key << " holds " << value->toStdString();
            reached = std::max(reached, r);
        }
        ASSERT_GE(reached, round) << "kill " << kill << ": a write that had been made was lost";
        for (int r = round + 1; r <= reached; ++r)
            expected = ini::writeValue(expected, killLoopKey(r).section, killLoopKey(r).key,
                                       killLoopValue(r));
        idleKills = reached == round ? idleKills + 1 : 0;
        if (idleKills >= 3 && windowUs < 400000) {
            windowUs *= 2;
            idleKills = 0;
        }
        round = reached;
        // Every key holds its old or its new value, and no other byte changed.
        ASSERT_EQ(content, expected) << "kill " << kill << " (seed " << seed << ")";
        for (const QByteArray& line : fixedLines)
            ASSERT_TRUE(content.contains(line)) << line.toStdString();

        // A kill just before the new file takes the old one's place leaves the temporary file
        // (it has a name only then); the next start removes it once it is old enough, so there
        // is never more than the last kill's.
        const QStringList left = temporaries();
        ASSERT_LE(left.size(), 1) << "kill " << kill << ": " << left.join(' ').toStdString();
        cutShort += int(left.size());
        for (const QString& name : left)
            test::makeOlder(profile + "/" + name, 120);

        // The log: whole records only, none lost, each the one its place asks for, and no
        // other file beside it.
        const QByteArray log = contentOf(data + "/scan.inf");
        ASSERT_EQ(log.size() % 10, 0) << "kill " << kill << ": " << log.size() << " bytes";
        ASSERT_GE(log.size() / 10, records) << "kill " << kill << ": a record was lost";
        records = log.size() / 10;
        for (qint64 i = 1; i <= records; ++i)
            ASSERT_EQ(log.mid((i - 1) * 10, 10), killLoopRecord(i)) << "kill " << kill;
        // A kill before the first record leaves no log yet.
        ASSERT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                       QDir::NoDotAndDotDot),
                  QFileInfo::exists(data + "/scan.inf") ? QStringList{"scan.inf"} : QStringList())
            << "kill " << kill;
    }
    settingsfile::removeStaleTemporaryFiles(file);
    EXPECT_TRUE(temporaries().isEmpty());
    EXPECT_GT(round, kKills) << "the writer made progress between the kills";
    EXPECT_GT(records, kKills / 2) << "the log grew between the kills";
    std::cout << kKills << " kills, " << round + 1 << " writes, " << records << " log records, "
              << cutShort << " temporary files left by a kill, kills within " << windowUs / 1000
              << " ms (seed " << seed << ")\n";
    RecordProperty("kills", kKills);
    RecordProperty("writes", round + 1);
    RecordProperty("cut_short", cutShort);
    RecordProperty("log_records", int(records));
}

} // namespace
