/*
 * Tests the log of ten-byte date records at both levels: the free functions that format, read and
 * count records, and MaintenanceLog, which appends to a file and takes records back. Record
 * numbers start at 1, so record n begins at byte (n - 1) * 10, and the number 0 from append means
 * that no record was added. The file tests compare raw bytes, also after another writer has
 * touched the same log. Some make the write run out of room on purpose and expect the old content
 * back.
 */
#include "maintenance/MaintenanceLog.h"

#include "SmallDisk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kestrel;

namespace {

// A fixed day keeps the reading of two-digit years the same whenever the tests run.
const QDate kToday(2026, 12, 7);

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// What another program does to a log while it is open here.
void appendAsAnotherProgram(const QString& path, const QByteArray& bytes)
{
    QFile other(path);
    ASSERT_TRUE(other.open(QIODevice::Append));
    ASSERT_EQ(other.write(bytes), bytes.size());
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

TEST(MaintenanceLogTest, RecordsAreIsoDatesOfTenBytes)
{
    EXPECT_EQ(logRecordOf(QDate(2026, 12, 7)), "2026-12-07");
    EXPECT_EQ(logRecordOf(QDate(2027, 1, 5)), "2027-01-05");
    // A year below 1000 must still give ten bytes, or the records after it would shift out of
    // their places.
    EXPECT_EQ(logRecordOf(QDate(999, 3, 4)).size(), kLogRecordBytes);
}

TEST(MaintenanceLogTest, DatesReadFromRecords)
{
    // Two forms count as dates: year-month-day, and month/day/year with a year of two or four
    // digits. Blanks after the date are ignored. The day has to exist, so 2/29/24 is read but
    // 2/29/25 is not, and a year of one or three digits is refused.
    const struct
    {
        QByteArray record;
        std::optional<QDate> date;
    } cases[] = {
        {"2026-12-07", QDate(2026, 12, 7)},
        {"1999-01-31", QDate(1999, 1, 31)},
        {"12/7/26   ", QDate(2026, 12, 7)},
        {"1/5/27    ", QDate(2027, 1, 5)},
        {"01/05/27  ", QDate(2027, 1, 5)},
        {"1/5/1994  ", QDate(1994, 1, 5)},
        {"12/31/99  ", QDate(1999, 12, 31)},
        {"2/29/24   ", QDate(2024, 2, 29)},
        {"12/7/26\0\0\0", QDate(2026, 12, 7)},
        {"2/29/25   ", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"26-12-07  ", std::nullopt},
        {"12/7      ", std::nullopt},
        {"12/7/2    ", std::nullopt},
        {"12/7/202  ", std::nullopt},
        {"7.12.26   ", std::nullopt},
        {"Dec 7 26  ", std::nullopt},
        {"2026-12-0", std::nullopt},
        {"\xef\xbb\xbf"
         "12/7/26",
         std::nullopt},
        {"          ", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(logDateOf(c.record, kToday), c.date) << c.record.constData();
}

TEST(MaintenanceLogTest, TwoDigitYearsLieWithinFiftyYearsOfToday)
{
    // The window runs from 50 years back to 49 years ahead. In 2026 that is 1976 to 2075, so 75
    // becomes 2075 and 76 becomes 1976. In 2099 it is 2049 to 2148, so 1 becomes 2101.
    const struct
    {
        int twoDigits;
        int todayYear;
        int year;
    } cases[] = {
        {26, 2026, 2026}, {0, 2026, 2000},  {75, 2026, 2075}, {76, 2026, 1976},
        {99, 2026, 1999}, {1, 2099, 2101},  {49, 2099, 2049}, {50, 2099, 2050},
        {0, 2000, 2000},  {50, 2000, 1950}, {49, 2000, 2049}, {95, 2051, 2095},
    };
    for (const auto& c : cases)
        EXPECT_EQ(yearOfTwoDigits(c.twoDigits, c.todayYear), c.year)
            << c.twoDigits << " in " << c.todayYear;
}

TEST(MaintenanceLogTest, ViewerLines)
{
    // The expected month names are English, so the locale is fixed here and does not follow the
    // machine.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const struct
    {
        QByteArray record;
        QString line;
    } cases[] = {
        {"2026-12-07", "December : 07"},
        {"2025-12-07", "December : 07"},
        {"1/5/27    ", "January : 05"},
        {"12/25/2026", "December : 25"},
        {"soon      ", "Not a date: soon"},
        {"          ", "Not a date: "},
        {QByteArray("ab\x01\0cd", 6), "Not a date: ab??cd"},
    };
    // Control bytes become question marks and blanks at the end are dropped. The record with a NUL
    // inside is given with its length of 6, because a plain literal would end at the NUL.
    for (const auto& c : cases)
        EXPECT_EQ(logViewerLine(c.record, kToday, english), c.line) << c.record.constData();
}

TEST(MaintenanceLogTest, RecordCounts)
{
    // promptRecordCount counts whole records and drops the rest, so 26 bytes are 2.
    // dueCheckRecordCount rounds, so 26 bytes are 3, and a half goes to the even number: 15 bytes
    // give 2, and so do 25.
    const struct
    {
        qint64 bytes;
        qint64 prompt;
        qint64 dueCheck;
    } cases[] = {{0, 0, 0},
                 {4, 0, 0},
                 // A half record rounds to the even neighbour, as in the book files.
                 {5, 0, 0},
                 {6, 0, 1},
                 {10, 1, 1},
                 {14, 1, 1},
                 {15, 1, 2},
                 {16, 1, 2},
                 {25, 2, 2},
                 {26, 2, 3},
                 {30, 3, 3},
                 {34, 3, 3},
                 {35, 3, 4},
                 {45, 4, 4},
                 {50'000'000, 5'000'000, 5'000'000},
                 {50'000'005, 5'000'000, 5'000'000}};
    for (const auto& c : cases) {
        EXPECT_EQ(promptRecordCount(c.bytes), c.prompt) << c.bytes;
        EXPECT_EQ(dueCheckRecordCount(c.bytes), c.dueCheck) << c.bytes;
    }
}

TEST(MaintenanceLogTest, LogsAreFoundWithoutRegardToCase)
{
    // The log's own spelling and the one asked for are preferred to others that differ only in
    // case: scan.inf and Scan.inf each win over SCAN.INF. With no file there, the result is the
    // log's own spelling, so SCAN.INF gives scan.inf, while other.inf stays as it is. Backup.inf
    // and Backaup.inf are two different logs.
    const struct
    {
        QStringList existing;
        QString asked;
        QString found;
    } cases[] = {
        {{}, "Scan.inf", "scan.inf"},
        {{}, "SCAN.INF", "scan.inf"},
        {{}, "Backup.inf", "backup.inf"},
        {{}, "backaup.inf", "Backaup.inf"},
        {{}, "other.inf", "other.inf"},
        {{"Scan.inf"}, "scan.inf", "Scan.inf"},
        {{"SCAN.INF"}, "Scan.inf", "SCAN.INF"},
        {{"SCAN.INF", "scan.inf"}, "Scan.inf", "scan.inf"},
        {{"SCAN.INF", "Scan.inf"}, "Scan.inf", "Scan.inf"},
        {{"SCAN.INF", "sCaN.inf"}, "Scan.inf", "SCAN.INF"},
        {{"Backup.inf"}, "Backaup.inf", "Backaup.inf"},
        {{"BACKAUP.INF", "backup.inf"}, "Backaup.inf", "BACKAUP.INF"},
    };
    for (const auto& c : cases) {
        // Some cases hold two names that differ only in case, so the temporary folder must lie on
        // a file system that tells them apart.
        QTemporaryDir dir;
        for (const QString& name : c.existing)
            writeFile(dir.filePath(name), "");
        EXPECT_EQ(logFilePath(dir.path(), c.asked), dir.filePath(c.found))
            << c.asked.toStdString() << " among " << c.existing.join(',').toStdString();
    }
}

TEST(MaintenanceLogTest, AppendsAndReadsRecords)
{
    QTemporaryDir dir;
    MaintenanceLog log;
    ASSERT_TRUE(log.open(dir.path(), QStringLiteral("Scan.inf")).ok());
    EXPECT_EQ(log.filePath(), dir.filePath("scan.inf"));
    EXPECT_TRUE(log.isWritable());
    EXPECT_EQ(log.size(), 0);
    EXPECT_TRUE(log.record(1).isEmpty());
    EXPECT_EQ(log.append("2026-12-06").number, 1);
    // append brings each text to ten bytes: the seven of 12/7/26 get three blanks, and whatever
    // follows the tenth byte is cut off.
    EXPECT_EQ(log.append("12/7/26").number, 2);
    EXPECT_EQ(log.append("2026-12-07-and-more").number, 3);
    EXPECT_EQ(log.size(), 30);
    EXPECT_EQ(log.record(2), "12/7/26   ");
    EXPECT_EQ(log.record(3), "2026-12-07");
    EXPECT_TRUE(log.record(4).isEmpty());
    EXPECT_TRUE(log.record(0).isEmpty());
    log.close();
    EXPECT_EQ(readFile(dir.filePath("scan.inf")), "2026-12-0612/7/26   2026-12-07");

    // A partial record at the end is read as far as it goes and overwritten by the next one.
    writeFile(dir.filePath("scan.inf"), "2026-12-062026-");
    ASSERT_TRUE(log.open(dir.path(), QStringLiteral("scan.inf")).ok());
    EXPECT_EQ(log.record(2), "2026-");
    // 15 bytes hold one whole record, so the new one is number 2 and starts at byte 10, over the
    // five stray bytes.
    EXPECT_EQ(log.append("2026-12-07").number, 2);
    EXPECT_EQ(readFile(dir.filePath("scan.inf")), "2026-12-062026-12-07");
    EXPECT_TRUE(log.takeBack(2, "2026-12-07").ok());
    log.close();
    EXPECT_EQ(readFile(dir.filePath("scan.inf")), "2026-12-06");
}

TEST(MaintenanceLogTest, ARecordGoesWhereTheFileEndsWhenItIsWritten)
{
    const struct
    {
        const char* what;
        QByteArray before;
        QByteArray meanwhile; // what another program appends once the log is open
        qint64 number;
        QByteArray after;
    } cases[] = {
        {"a record appended by another program stays", "2020-01-01", "2021-06-06", 3,
         "2020-01-012021-06-062026-12-24"},
        {"two of them", "", "2021-06-062021-06-07", 3, "2021-06-062021-06-072026-12-24"},
        {"a partial record left at the end is overwritten", "2020-01-01", "2021-0", 2,
         "2020-01-012026-12-24"},
        {"a whole record after a partial one", "2020-01-012021-0", "6-06", 3,
         "2020-01-012021-06-062026-12-24"},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("scan.inf");
        writeFile(path, c.before);
        MaintenanceLog log;
        ASSERT_TRUE(log.open(dir.path(), "scan.inf").ok());
        // This has to come after open. A position remembered from opening would be 10 in the first
        // case, and the new record would overwrite the other program's; the end measured at
        // writing is 20, which gives number 3.
        appendAsAnotherProgram(path, c.meanwhile);
        EXPECT_EQ(log.append("2026-12-24").number, c.number) << c.what;
        EXPECT_EQ(readFile(path), c.after) << c.what;
    }
}

TEST(MaintenanceLogTest, OnlyTheLastRecordAsWrittenIsTakenBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("scan.inf");
    writeFile(path, "2026-12-01");
    MaintenanceLog log;
    ASSERT_TRUE(log.open(dir.path(), "scan.inf").ok());
    ASSERT_EQ(log.append("2026-12-07").number, 2);
    // takeBack shortens the file, so the number must be that of the last record and the bytes must
    // match. Otherwise it could cut off a record that another program added.
    EXPECT_FALSE(log.takeBack(1, "2026-12-01").ok()) << "not the last record";
    EXPECT_FALSE(log.takeBack(2, "2026-12-08").ok()) << "not the record written";
    appendAsAnotherProgram(path, "2026-12-09");
    EXPECT_FALSE(log.takeBack(2, "2026-12-07").ok()) << "another record came after it";
    EXPECT_EQ(readFile(path), "2026-12-012026-12-072026-12-09");
    // The number and the bytes decide, not who wrote the record: this one came from the other
    // program.
    EXPECT_TRUE(log.takeBack(3, "2026-12-09").ok());
    EXPECT_EQ(readFile(path), "2026-12-012026-12-07");
}

TEST(MaintenanceLogTest, WhatIsNoPlainFileIsRefusedUnopened)
{
    // Merely opening these can do harm: a FIFO can block until its other end is opened, /dev/zero
    // never ends, and writing through a dangling link can create its target.
    const struct
    {
        const char* what;
        std::function<void(const QString&)> make;
        const char* reason;
    } cases[] = {
        {"a folder", [](const QString& p) { QDir().mkpath(p); }, "It is a folder."},
        {"a FIFO", [](const QString& p) { mkfifo(p.toLocal8Bit().constData(), 0600); },
         "It is not a plain file."},
        {"a link to /dev/zero", [](const QString& p) { QFile::link("/dev/zero", p); },
         "It is not a plain file."},
        {"a link to nowhere", [](const QString& p) { QFile::link("/nonexistent/x", p); },
         "It is not a plain file."},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString path = dir.filePath("Backaup.inf");
        c.make(path);
        MaintenanceLog log;
        const FileResult opened = log.open(dir.path(), "Backaup.inf");
        EXPECT_FALSE(opened.ok()) << c.what;
        EXPECT_FALSE(log.isOpen()) << c.what;
        EXPECT_EQ(opened.problem, c.reason) << c.what;
        // The path is known even after a failed open, and append then returns number 0.
        EXPECT_EQ(log.filePath(), path);
        EXPECT_EQ(log.append("2026-12-07").number, 0) << c.what;
    }
    EXPECT_FALSE(QFileInfo::exists("/nonexistent/x")) << "a dangling link is not followed";
}

TEST(MaintenanceLogTest, AFailedWriteLeavesTheLogAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("backup.inf");
    writeFile(path, "2026-12-062026-12-06");
    MaintenanceLog log;
    ASSERT_TRUE(log.open(dir.path(), "backup.inf").ok());
    // A file size limit stands in for a full disk: the record does not fit whole.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ ends the process by default. With the signal ignored, the write fails with an error
    // that the log can report.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // 20 bytes are there already, so 5 of the 10 new ones fit. Only the soft limit is lowered,
    // which lets the process raise it again.
    small.rlim_cur = 25;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const MaintenanceLog::Appended written = log.append("2026-12-07");
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(written.number, 0);
    // Five bytes went, the next write failed: its reason is the one given.
    EXPECT_EQ(written.problem, "File too large");
    log.close();
    EXPECT_EQ(readFile(path), "2026-12-062026-12-06");
}

class LogOnAFullDiskTest : public kestrel::test::SmallDiskTest
{
};

TEST_F(LogOnAFullDiskTest, ARecordThatDoesNotFitSaysTheDiskIsFull)
{
    // 4090 bytes: six bytes of the record fit in the log's last block, the rest finds no room.
    for (const qint64 size : {4090, 0}) {
        QFile::remove(mountPoint + "/filler");
        const QString path = mountPoint + "/scan.inf";
        const QByteArray before(size, '-');
        writeFile(path, before);
        // The disk is filled only once the starting log is in place, so that the append is what
        // fails.
        fill(0);
        MaintenanceLog log;
        ASSERT_TRUE(log.open(mountPoint, "scan.inf").ok());
        const MaintenanceLog::Appended full = log.append("2026-12-07");
        EXPECT_EQ(full.number, 0) << size;
        EXPECT_EQ(full.problem, "No space left on device") << size;
        log.close();
        EXPECT_EQ(readFile(path), before) << size;
        // Room again: the same write goes through.
        QFile::remove(mountPoint + "/filler");
        ASSERT_TRUE(log.open(mountPoint, "scan.inf").ok());
        // 4090 bytes are 409 whole records, so the retry gets number 410; the empty log gets 1.
        EXPECT_EQ(log.append("2026-12-07").number, size / kLogRecordBytes + 1);
        EXPECT_EQ(readFile(path), before + "2026-12-07");
        QFile::remove(path);
    }
}

} // namespace
