/*
 * Checks which maintenance jobs are due. CheckDue finds a job's log in a folder and judges its
 * last record: it returns 0 for not due, the interval when the job is due or the log gives no
 * usable date, and 99 when there is no record. StartupDueCheck does this for the jobs whose
 * interval is not 0 and stores the results in Shared. Date and folder are passed in, so neither
 * the clock nor real logs play a part. The last tests cover the job table and the tool commands.
 */
#include "maintenance/Schedule.h"

#include "foundation/Shared.h"
#include "maintenance/MaintenanceLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kestrel;

namespace {

const QDate kToday(2026, 12, 7);

// A negative number of days gives a date ahead: iso(-1) is 2026-12-08.
QByteArray iso(int daysAgo)
{
    return logRecordOf(kToday.addDays(-daysAgo));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// What a case puts at the log's path before the check; None leaves the path free.
enum class Kind
{
    None,
    File,
    Folder,
    Fifo,
    LinkToZero
};

struct DueCase
{
    const char* what;
    Kind kind;
    // Also the bytes expected afterwards when the log is a plain file or was absent.
    QByteArray content;
    std::int16_t interval;
    std::int16_t due;
};

TEST(ScheduleTest, CheckDueFromTheLastRecord)
{
    // The result is the interval itself, not the days passed: a record 300 days old with interval
    // 7 gives 7. The boundary counts as due, so 7 days ago gives 7 and 6 days ago gives 0. A
    // negative interval is due even with a record ten days ahead, where the days passed, -10, are
    // fewer than -3. The record cut to 7 bytes is read because 17 bytes round to 2 records and
    // 12/7/26 is a whole date.
    const DueCase cases[] = {
        {"no log yet", Kind::None, {}, 7, 99},
        {"an empty log", Kind::File, {}, 7, 99},
        {"interval 7, done 7 days ago", Kind::File, iso(7), 7, 7},
        {"interval 7, done 6 days ago", Kind::File, iso(6), 7, 0},
        {"daily, done yesterday", Kind::File, iso(1), 1, 1},
        {"daily, done today", Kind::File, iso(0), 1, 0},
        {"a record after today", Kind::File, iso(-1), 7, 0},
        {"a record far after today", Kind::File, iso(-400), 1, 0},
        {"a negative interval, done today", Kind::File, iso(0), -3, -3},
        {"a negative interval, a record after today", Kind::File, iso(-10), -3, -3},
        {"a negative interval, no record", Kind::File, {}, -3, 99},
        {"interval 99, done 99 days ago", Kind::File, iso(99), 99, 99},
        {"interval 99, done 98 days ago", Kind::File, iso(98), 99, 0},
        {"only the last record counts: last today", Kind::File, iso(300) + iso(0), 7, 0},
        {"only the last record counts: last long ago", Kind::File, iso(0) + iso(300), 7, 7},
        {"a last record that is no date", Kind::File, iso(0) + "soon      ", 7, 7},
        {"a record of blanks", Kind::File, QByteArray(10, ' '), 7, 7},
        {"a record of NUL bytes", Kind::File, QByteArray(10, '\0'), 7, 7},
        {"an impossible date", Kind::File, "2026-02-30", 7, 7},
        // 15 bytes round to 2 records: the second, cut short, holds no date.
        {"15 bytes", Kind::File, iso(0) + "2026-", 7, 7},
        {"14 bytes round to 1 record", Kind::File, iso(0) + "2026", 7, 0},
        // A half record rounds to the even neighbour: 25 bytes count 2, so the last whole
        // record is the last date; 35 bytes count 4, and the fragment is read.
        {"25 bytes, two dates and 5 stray bytes", Kind::File, iso(0) + iso(0) + "2026-", 7, 0},
        {"25 bytes, done the day before", Kind::File, iso(9) + iso(1) + "2026-", 7, 0},
        {"25 bytes, the last whole record 7 days ago", Kind::File, iso(0) + iso(7) + "2026-", 7, 7},
        {"35 bytes", Kind::File, iso(0) + iso(0) + iso(0) + "2026-", 7, 7},
        {"45 bytes", Kind::File, iso(0) + iso(0) + iso(0) + iso(0) + "2026-", 7, 0},
        {"5 bytes count no record", Kind::File, "2026-", 7, 99},
        {"6 bytes count one", Kind::File, "2026-1", 7, 7},
        {"30 bytes, last today", Kind::File, iso(20) + iso(10) + iso(0), 7, 0},
        {"30 bytes, last 8 days ago", Kind::File, iso(0) + iso(0) + iso(8), 7, 7},
        {"a record cut to 7 bytes still read", Kind::File, iso(30) + "12/7/26", 7, 0},
        {"US short date, 6 days ago", Kind::File, "12/1/26   ", 7, 0},
        {"US short date, 7 days ago", Kind::File, "11/30/26  ", 7, 7},
        {"US date with a four-digit year", Kind::File, "11/30/2026", 7, 7},
        {"US date with leading zeros", Kind::File, "12/01/26  ", 7, 0},
        {"US date padded on the left", Kind::File, "  12/1/26 ", 7, 0},
        // "76" is 1976, not 2076: the record is fifty years old.
        {"two-digit year half a century back", Kind::File, "12/7/76   ", 7, 7},
        {"two-digit year ahead within the window", Kind::File, "12/7/27   ", 7, 0},
        {"a month 13 is no date", Kind::File, "13/1/26   ", 7, 7},
        {"a log that is a folder", Kind::Folder, {}, 7, 7},
        {"a log that is a FIFO", Kind::Fifo, {}, 7, 7},
        {"a log that links to /dev/zero", Kind::LinkToZero, {}, 14, 14},
    };
    for (const DueCase& c : cases) {
        QTemporaryDir dir;
        // The file is scan.inf while the check asks for Scan.inf, so the cases also rely on the
        // search that ignores case.
        const QString path = dir.filePath(QStringLiteral("scan.inf"));
        switch (c.kind) {
        case Kind::None:
            break;
        case Kind::File:
            writeFile(path, c.content);
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkpath(path));
            break;
        // Waiting on a FIFO without a writer, or reading /dev/zero to its end, would never finish,
        // so the check has to turn both away.
        case Kind::Fifo:
            ASSERT_EQ(mkfifo(path.toLocal8Bit().constData(), 0600), 0);
            break;
        case Kind::LinkToZero:
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
            break;
        }
        EXPECT_EQ(CheckDue(dir.path(), QStringLiteral("Scan.inf"), c.interval, kToday), c.due)
            << c.what;
        // Where no log existed, the check must have created an empty one: a file still absent
        // would read as <missing> and not match the empty content.
        if (c.kind == Kind::File || c.kind == Kind::None) {
            EXPECT_EQ(readFile(path), c.content) << c.what << ": the check only reads";
        }
    }
}

TEST(ScheduleTest, CheckDueReadsOnlyTheEndOfAHugeLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("backup.inf"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const qint64 records = 5'000'000;
    // resize extends the file with NUL bytes, so only the last ten of the 50,000,000 bytes hold a
    // date. A check that took another record would find no date and call the job due at interval
    // 3.
    ASSERT_TRUE(f.resize((records - 1) * kLogRecordBytes));
    ASSERT_TRUE(f.seek((records - 1) * kLogRecordBytes));
    f.write(iso(2));
    f.close();
    // Two days have passed: fewer than 3, so not due, but enough for an interval of 2.
    EXPECT_EQ(CheckDue(dir.path(), QStringLiteral("Backup.inf"), 3, kToday), 0);
    EXPECT_EQ(CheckDue(dir.path(), QStringLiteral("Backup.inf"), 2, kToday), 2);
}

TEST(ScheduleTest, AMissingLogIsCreatedEmptyWithItsOwnSpelling)
{
    QTemporaryDir dir;
    EXPECT_EQ(CheckDue(dir.path(), QStringLiteral("Scan.inf"), 7, kToday), 99);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"scan.inf"});
    EXPECT_EQ(QFileInfo(dir.filePath("scan.inf")).size(), 0);
}

TEST(ScheduleTest, ALogThatCannotBeCreatedCountsAsDue)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder"));
    // A log that cannot be opened gives the interval, 14, where a newly created empty one would
    // give 99.
    EXPECT_EQ(CheckDue(missing, QStringLiteral("Scan.inf"), 14, kToday), 14);
}

TEST(ScheduleTest, StartupCheckAsksOnlyAboutScheduledJobsInItsOrder)
{
    QTemporaryDir dir;
    Shared shared;
    EXPECT_TRUE(StartupDueCheck(shared, dir.path(), kToday).empty());
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "with every interval 0 no log is opened";

    shared.Scan_Interval = 7;
    shared.BackupH_Interval = 14;
    shared.BackupA_Interval = 30;
    writeFile(dir.filePath("SCAN.INF"), iso(3));     // not due
    writeFile(dir.filePath("Backaup.inf"), iso(40)); // due
    const auto due = StartupDueCheck(shared, dir.path(), kToday);
    // The order is that of the check, not of the time passed: H, which has no log yet, comes
    // before A.
    EXPECT_EQ(due, (std::vector<MaintenanceJob>{MaintenanceJob::BackupH, MaintenanceJob::BackupA}));
    EXPECT_EQ(shared.ScanDue, 0);
    EXPECT_EQ(shared.BackupHDue, 99);
    EXPECT_EQ(shared.BackupADue, 30);
    QStringList files = QDir(dir.path()).entryList(QDir::Files);
    files.sort();
    EXPECT_EQ(files, (QStringList{"Backaup.inf", "SCAN.INF", "backup.inf"}))
        << "the existing SCAN.INF is the scan log; backup set H's log is made as backup.inf";

    // The second run uses the logs left by the first. The scan record is three days old and so due
    // at interval 1, and A shows that a negative interval is examined too.
    Shared again;
    again.Scan_Interval = 1;
    again.BackupA_Interval = -2;
    const auto later = StartupDueCheck(again, dir.path(), kToday);
    EXPECT_EQ(later, (std::vector<MaintenanceJob>{MaintenanceJob::Scan, MaintenanceJob::BackupA}));
    EXPECT_EQ(again.ScanDue, 1);
    EXPECT_EQ(again.BackupHDue, 0) << "not examined";
    EXPECT_EQ(again.BackupADue, -2);
}

TEST(ScheduleTest, JobsAndTheirRunModes)
{
    EXPECT_EQ(jobForRunMode("SK"), MaintenanceJob::Scan);
    EXPECT_EQ(jobForRunMode("BA"), MaintenanceJob::BackupA);
    EXPECT_EQ(jobForRunMode("BK"), MaintenanceJob::BackupH);
    // Run modes are matched with regard to case, and an unknown one gives no job.
    EXPECT_EQ(jobForRunMode("sk"), std::nullopt);
    EXPECT_EQ(jobForRunMode(""), std::nullopt);
    EXPECT_EQ(jobInfo(MaintenanceJob::Scan).barButton, 3);
    EXPECT_EQ(jobInfo(MaintenanceJob::BackupA).barButton, 8);
    EXPECT_EQ(jobInfo(MaintenanceJob::BackupH).barButton, 13);
    EXPECT_EQ(jobInfo(MaintenanceJob::BackupA).logName, "Backaup.inf");
    EXPECT_EQ(jobInfo(MaintenanceJob::BackupH).logName, "backup.inf");
    EXPECT_EQ(jobInfo(MaintenanceJob::BackupA).intervalKey, "BackupA_Interval");
}

TEST(ScheduleTest, ToolCommandsNeedNoShell)
{
    // The set is handed over as one argument, whatever blanks, quotes or semicolons it holds, so
    // that nothing splits or interprets it; commandLine is the same command as text. Scan ignores
    // the set. An empty set leaves the argument list empty, although the text keeps its trailing
    // blank.
    const struct
    {
        MaintenanceJob job;
        QString set;
        QString line;
        QStringList arguments;
    } cases[] = {
        {MaintenanceJob::Scan, "ignored", "scandisk.exe  /all /checkonly", {"/all", "/checkonly"}},
        {MaintenanceJob::BackupA,
         "'User Define Backup'",
         "mwbackup.exe 'User Define Backup'",
         {"'User Define Backup'"}},
        {MaintenanceJob::BackupH,
         "/home/u/My Sets/full.set",
         "mwbackup.exe /home/u/My Sets/full.set",
         {"/home/u/My Sets/full.set"}},
        {MaintenanceJob::BackupH,
         "a; rm -rf ~ $(x) \"q\"",
         "mwbackup.exe a; rm -rf ~ $(x) \"q\"",
         {"a; rm -rf ~ $(x) \"q\""}},
        {MaintenanceJob::BackupA, "", "mwbackup.exe ", {}},
    };
    for (const auto& c : cases) {
        const ToolCommand t = toolCommand(c.job, c.set);
        EXPECT_EQ(t.commandLine, c.line);
        EXPECT_EQ(t.program, c.job == MaintenanceJob::Scan ? "scandisk.exe" : "mwbackup.exe");
        EXPECT_EQ(t.arguments, c.arguments) << c.line.toStdString();
    }
}

} // namespace
