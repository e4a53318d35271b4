/*
 * Supplies the wording of the due prompt and converts between rows of the interval dialog and
 * numbers of days. The functions keep no state apart from one constant table of choices, which
 * both conversions read, so a row number has a meaning only through the order of that table.
 */
#include "maintenance/DueTexts.h"

#include "foundation/Shared.h"
#include "platform/RawBytes.h"

namespace kestrel {

QString duePromptCaption(MaintenanceJob job)
{
    return job == MaintenanceJob::Scan ? QStringLiteral("Scan Now?")
                                       : QStringLiteral("Backup Now?");
}

QString duePromptTitle(MaintenanceJob job)
{
    return job == MaintenanceJob::Scan ? QStringLiteral("ScanDrive") : QStringLiteral("Backup");
}

QString dueJobName(const Shared& shared, MaintenanceJob job)
{
    // A backup is called by the name of its set, which is held as raw bytes and has to be decoded
    // for display.
    return job == MaintenanceJob::Scan ? QStringLiteral("Scan all Drives")
                                       : displayRawBytes(jobBackupSet(shared, job));
}

QString dueMessage(const QString& jobName, std::int16_t due)
{
    const QChar lf(10);
    // Tested first, because this marker is not 0 either and would otherwise be printed as a count
    // of days.
    if (due == kNoRecordYet)
        return QStringLiteral("No Recorded ") + jobName + lf +
               QStringLiteral("click the alarm icon") + lf +
               QStringLiteral(" and set time Intervals");
    if (due != 0)
        return QStringLiteral("The last ") + jobName + QStringLiteral(" was done ") + lf +
               QStringLiteral(" over ") + QString::number(due) + QStringLiteral(" Days ago") + lf +
               QStringLiteral("would you like to renew.");
    return QStringLiteral("Time to  Renew ") + lf + jobName + lf + QStringLiteral("Renew Now...?");
}

QString unreadableLogMessage(const QString& logFile, const QString& reason)
{
    return QStringLiteral("The log %1 cannot be read: %2\nSo the job counts as due.")
        .arg(logFile, reason);
}

QString undatedLogMessage(const QString& logFile, const QString& entry)
{
    // Both values go into one arg() call, so a "%1" inside the log's entry is not taken for a
    // placeholder.
    return QStringLiteral("The last entry of the log %1 is not a date: \"%2\"\nSo the job "
                          "counts as due.")
        .arg(logFile, entry);
}

const std::vector<IntervalChoice>& intervalChoices()
{
    // "None" has to stay last: intervalChoiceIndex falls back to the last row.
    static const std::vector<IntervalChoice> choices{
        {QStringLiteral("7 Days"), 7},   {QStringLiteral("14 Days"), 14},
        {QStringLiteral("Monthly"), 30}, {QStringLiteral("Daily"), 1},
        {QStringLiteral("None"), 0},
    };
    return choices;
}

int intervalChoiceIndex(std::int16_t interval)
{
    const auto& choices = intervalChoices();
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].days == interval)
            return static_cast<int>(i);
    // An interval of 10 matches no row, so the result is 5 - 1 = 4, "None".
    return static_cast<int>(choices.size()) - 1;
}

std::int16_t intervalOfChoice(int index)
{
    const auto& choices = intervalChoices();
    // A list without a selection gives -1, which ends here as 0, the same as "None"; row 2 gives
    // 30.
    if (index < 0 || index >= static_cast<int>(choices.size()))
        return 0;
    return choices[static_cast<std::size_t>(index)].days;
}

} // namespace kestrel
