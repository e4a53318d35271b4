/*
 * Ties each maintenance job to its log, its values in Shared and the tool it runs. The start-up
 * check reads a job's interval from Shared, lets CheckDue compare the log's last record with the
 * given day, and writes the answer back. The due prompt later finds its job by RunMode and reads
 * those same values.
 */
#include "maintenance/Schedule.h"

#include "foundation/Shared.h"
#include "maintenance/MaintenanceLog.h"

namespace kestrel {

const MaintenanceJobInfo& jobInfo(MaintenanceJob job)
{
    // The enum's value is the index, so the rows must stand in the order of MaintenanceJob; a row
    // out of place would give a job another job's log and key.
    static const MaintenanceJobInfo jobs[] = {
        {MaintenanceJob::Scan, QStringLiteral("SK"), QStringLiteral("Scan_Interval"), kScanLogName,
         QStringLiteral("Scan.inf"), 3},
        {MaintenanceJob::BackupH, QStringLiteral("BK"), QStringLiteral("BackupH_Interval"),
         kBackupHLogName, QStringLiteral("Backup.inf"), 13},
        {MaintenanceJob::BackupA, QStringLiteral("BA"), QStringLiteral("BackupA_Interval"),
         kBackupALogName, QStringLiteral("Backaup.inf"), 8},
    };
    return jobs[static_cast<int>(job)];
}

std::optional<MaintenanceJob> jobForRunMode(const QString& runMode)
{
    for (MaintenanceJob job :
         {MaintenanceJob::Scan, MaintenanceJob::BackupH, MaintenanceJob::BackupA})
        if (jobInfo(job).runMode == runMode)
            return job;
    return std::nullopt;
}

std::int16_t& jobInterval(Shared& shared, MaintenanceJob job)
{
    switch (job) {
    case MaintenanceJob::Scan:
        return shared.Scan_Interval;
    case MaintenanceJob::BackupH:
        return shared.BackupH_Interval;
    case MaintenanceJob::BackupA:
        break;
    }
    return shared.BackupA_Interval;
}

std::int16_t& jobDue(Shared& shared, MaintenanceJob job)
{
    switch (job) {
    case MaintenanceJob::Scan:
        return shared.ScanDue;
    case MaintenanceJob::BackupH:
        return shared.BackupHDue;
    case MaintenanceJob::BackupA:
        break;
    }
    return shared.BackupADue;
}

QString jobBackupSet(const Shared& shared, MaintenanceJob job)
{
    switch (job) {
    case MaintenanceJob::Scan:
        return QString();
    case MaintenanceJob::BackupH:
        return shared.BackupH_Set;
    case MaintenanceJob::BackupA:
        break;
    }
    return shared.BackupA_Set;
}

std::int16_t CheckDue(const QString& directory, const QString& logName, std::int16_t interval,
                      const QDate& today)
{
    MaintenanceLog log;
    if (!log.open(directory, logName).ok())
        return interval;
    // Because the length is rounded, 4 bytes count as no record, while 16 bytes count as two and
    // the 6-byte piece is read as the last.
    const qint64 last = dueCheckRecordCount(log.size());
    if (last == 0)
        return kNoRecordYet;
    const std::optional<QDate> done = logDateOf(log.record(last), today);
    log.close();
    // Negative intervals are settled here: a record dated 10 days ahead gives -10, which is below
    // an interval of -5 and would count as not due.
    if (!done || interval < 0)
        return interval;
    // With interval 7 and a last record of 1 March, 7 March gives 0 and 8 March gives 7.
    return done->daysTo(today) >= interval ? interval : 0;
}

std::vector<MaintenanceJob> StartupDueCheck(Shared& shared, const QString& directory,
                                            const QDate& today)
{
    std::vector<MaintenanceJob> due;
    for (MaintenanceJob job :
         {MaintenanceJob::Scan, MaintenanceJob::BackupH, MaintenanceJob::BackupA}) {
        const std::int16_t interval = jobInterval(shared, job);
        // Skipped before the log is opened, so no log is created for the job and its due value
        // stays as it was.
        if (interval == 0)
            continue;
        std::int16_t& value = jobDue(shared, job);
        value = CheckDue(directory, jobInfo(job).dueLogName, interval, today);
        if (value != 0)
            due.push_back(job);
    }
    return due;
}

ToolCommand toolCommand(MaintenanceJob job, const QString& backupSet)
{
    ToolCommand command;
    if (job == MaintenanceJob::Scan) {
        command.commandLine = QStringLiteral("scandisk.exe  /all /checkonly");
        // Two blanks follow the program name; without skipping empty parts the tool would get an
        // empty first argument.
        QStringList words = command.commandLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        command.program = words.takeFirst();
        command.arguments = words;
        return command;
    }
    command.program = QStringLiteral("mwbackup.exe");
    command.commandLine = command.program + QLatin1Char(' ') + backupSet;
    if (!backupSet.isEmpty())
        command.arguments << backupSet;
    return command;
}

} // namespace kestrel
