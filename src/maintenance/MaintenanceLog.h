#pragma once

#include "foundation/FileSync.h"

#include <QByteArray>
#include <QDate>
#include <QFile>
#include <QLocale>
#include <QString>
#include <optional>

namespace kestrel {

// The log of a maintenance job: a file in the program directory holding one 10-byte record
// for every day the job was run or skipped, appended in order, no header, no separators.
// Record k (counted from 1) starts at byte (k - 1) * 10.
inline constexpr int kLogRecordBytes = 10;

// The three logs as new ones are spelt: the disk scan, backup set A, backup set H.
inline const QString kScanLogName = QStringLiteral("scan.inf");
inline const QString kBackupALogName = QStringLiteral("Backaup.inf");
inline const QString kBackupHLogName = QStringLiteral("backup.inf");

// The path of the log called name in directory. Names match without regard to letter case,
// so an existing "Scan.inf" is the log "scan.inf"; when several entries match, the one spelt
// as a new log would be wins, then the one spelt as asked, then the first in sorted order.
// When none exists, the path of a new log: one of the three logs gets its own spelling
// ("Backup.inf" gives "backup.inf"), any other name stays as given.
QString logFilePath(const QString& directory, const QString& name);

// Records are counted two ways: the due prompt and the log viewer drop a partial record at
// the end; the due check rounds the length to the nearest whole record, a half to the even
// neighbour, as the book files are counted: 15 bytes count 2 records for it and 1 for the
// prompt, 25 bytes count 2 for both.
inline qint64 promptRecordCount(qint64 bytes)
{
    return bytes / kLogRecordBytes;
}
inline qint64 dueCheckRecordCount(qint64 bytes)
{
    const qint64 whole = bytes / kLogRecordBytes;
    const qint64 rest = bytes % kLogRecordBytes;
    if (2 * rest == kLogRecordBytes)
        return whole + (whole & 1);
    return 2 * rest > kLogRecordBytes ? whole + 1 : whole;
}

// The record of a day: its ISO date "yyyy-MM-dd", exactly 10 bytes whatever the user's
// locale.
QByteArray logRecordOf(const QDate& day);

// The day a record holds, or nothing when its text is not a date. Blanks and NUL bytes
// around the text are ignored. Read are the ISO dates this program writes and the US short
// dates of older logs: M/d/yy or M/d/yyyy, leading zeros allowed. A two-digit year is taken
// in the century that puts it nearest to today's year (from 50 years back to 49 ahead), so a
// record never lies a century away.
std::optional<QDate> logDateOf(const QByteArray& record, const QDate& today);

// The full year of a two-digit year, by the rule above.
int yearOfTwoDigits(int twoDigits, int todayYear);

// A record's text as it can be shown: blanks and NUL bytes around it dropped, other bytes
// that are not printable shown as "?".
QString logRecordText(const QByteArray& record);

// The log viewer's line for a record: the full month name, " : " and the day in two digits
// ("December : 07"), names in the locale given. A record that holds no date says so:
// "Not a date: " and its text.
QString logViewerLine(const QByteArray& record, const QDate& today,
                      const QLocale& locale = QLocale());

// An open log. Opening creates a missing log empty. Anything that is not a plain file (a
// folder, a FIFO, a device, a link to one or a dangling link) is refused without being
// opened, so no read can block or run without end; a log that can be read but not written
// opens for reading only. Reads and writes touch one record at a time. Other programs may
// write the log too: a log is opened for one read or one write and closed again, and records
// are appended where the file ends at the moment of writing.
class MaintenanceLog
{
public:
    MaintenanceLog() = default;
    MaintenanceLog(const MaintenanceLog&) = delete;
    MaintenanceLog& operator=(const MaintenanceLog&) = delete;

    // Opens the log called name (see logFilePath) in directory, or says why it cannot.
    FileResult open(const QString& directory, const QString& name);
    void close();

    bool isOpen() const { return m_file.isOpen(); }
    bool isWritable() const { return m_file.isOpen() && m_file.isWritable(); }
    // The file the log is, or would have been, opened as.
    QString filePath() const { return m_path; }

    qint64 size() const;
    // The bytes of record number: 10, fewer for a partial record at the end, none beyond.
    QByteArray record(qint64 number);

    // The record an append wrote (counted from 1), or why it wrote none.
    struct Appended
    {
        qint64 number = 0;
        QString problem;
        bool ok() const { return problem.isEmpty(); }
    };
    // Appends a record (padded with blanks or cut to 10 bytes) after the last whole record of
    // the file as it is now: a partial record at the end is overwritten, records another
    // program appended since the log was opened are kept. The record is on the disk, and the
    // name of a new log in its folder, before this returns. A failed write leaves the file as
    // long as it was.
    Appended append(const QByteArray& bytes);
    // Takes back the record number that append wrote, as long as it is still the last one and
    // holds the same bytes: a record written after it is never cut off.
    FileResult takeBack(qint64 number, const QByteArray& bytes);

private:
    FileResult writable() const;

    QString m_path;
    // Why the last open could not open the log for writing: it opened it for reading only, or
    // not at all.
    QString m_openProblem;
    mutable QFile m_file;
};

} // namespace kestrel
