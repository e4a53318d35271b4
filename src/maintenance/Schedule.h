#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace kestrel {

struct Shared;

// The three maintenance jobs, in the order the start-up check asks about them.
enum class MaintenanceJob
{
    Scan,
    BackupH,
    BackupA
};

// What the schedule knows of a job.
struct MaintenanceJobInfo
{
    MaintenanceJob job;
    QString runMode;     // "SK", "BA", "BK"
    QString intervalKey; // its key in the section "Startup"
    QString logName;     // the log the due prompt opens
    QString dueLogName;  // the same log as the start-up check spells it
    int barButton;       // the bar's Command3D1 index
};

const MaintenanceJobInfo& jobInfo(MaintenanceJob job);
// The job of a RunMode code; nothing for any other text.
std::optional<MaintenanceJob> jobForRunMode(const QString& runMode);

// The job's values among the shared ones.
std::int16_t& jobInterval(Shared& shared, MaintenanceJob job);
std::int16_t& jobDue(Shared& shared, MaintenanceJob job);
// The backup set of a backup; empty for the disk scan.
QString jobBackupSet(const Shared& shared, MaintenanceJob job);

inline constexpr std::int16_t kNoRecordYet = 99;

// Whether the job of a log is due: 0 when not, 99 when the log holds no record yet,
// otherwise the interval. The log is looked up in directory (and created empty when
// missing); its last record, counted by rounding the length to whole records, is compared
// with today: the job is due when at least interval days have passed (a record dated after
// today has not). A negative interval is always due. A last record that holds no date, and a
// log that cannot be made or read, count as due: the user is reminded rather than never.
std::int16_t CheckDue(const QString& directory, const QString& logName, std::int16_t interval,
                      const QDate& today);

// The start-up check: for the disk scan, backup set H and backup set A, in this order, a job
// with an interval other than 0 is asked about with CheckDue and its due value stored in the
// shared values. Returns the due jobs in that order; the bar shows their buttons.
std::vector<MaintenanceJob> StartupDueCheck(Shared& shared, const QString& directory,
                                            const QDate& today);

// The command a job's "UPDATE" starts, as a command line and as the program with its
// arguments, never handed to a shell. The disk scan's parameters are split at blanks; the
// backup set is one argument exactly as stored, quotes and blanks included (none when the
// set is empty).
struct ToolCommand
{
    QString commandLine;
    QString program;
    QStringList arguments;
};
ToolCommand toolCommand(MaintenanceJob job, const QString& backupSet);

} // namespace kestrel
