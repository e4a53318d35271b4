#pragma once

#include "maintenance/Schedule.h"

#include <QString>
#include <cstdint>
#include <vector>

namespace kestrel {

struct Shared;

// The due prompt's words for a job: its window caption, its title and the job's name in the
// message (the backup set for a backup, bytes that are not UTF-8 shown as Windows-1252).
QString duePromptCaption(MaintenanceJob job);
QString duePromptTitle(MaintenanceJob job);
QString dueJobName(const Shared& shared, MaintenanceJob job);

// The prompt's message for a due value: 99 says the job has no record yet, any other value
// but 0 is the interval that has passed, 0 asks whether to renew anyway.
QString dueMessage(const QString& jobName, std::int16_t due);

// The message shown instead when the job's log cannot be read: the due value then does not
// come from the log, so the prompt says why.
QString unreadableLogMessage(const QString& logFile, const QString& reason);

// The message shown instead of the days that have passed when the last record of the job's
// log holds no date: the job counts as due without a day to count from, so the prompt says
// which entry is wrong (its text as logRecordText shows it).
QString undatedLogMessage(const QString& logFile, const QString& entry);

// The disk scan's question before "UPDATE" runs it.
inline const QString kScanConfirmTitle = QStringLiteral(" Scandrive");
inline const QString kScanConfirmText = QStringLiteral(
    "Press 'Ok' for Scandrive to check your drives for Fragmentation. If any faults are "
    "detected, exit Windows and enter'Scandisk' at your DOS prompt.");

// The prompt's caption while the mouse is over a part of it.
namespace duehelp {
inline const QString Form = QStringLiteral("Move above Controls for HELP !");
inline const QString Update = QStringLiteral("Logs and runs the Utility !");
inline const QString Skip = QStringLiteral("Skips but records the Date !");
inline const QString Cancel = QStringLiteral("Cancels any change or action !");
inline const QString Picture1 = QStringLiteral("Lets you set the Intervals !");
inline const QString Picture3 = QStringLiteral("Shows a Record !");
} // namespace duehelp

// The choices of the interval dialog, in the order of its list.
struct IntervalChoice
{
    QString item;
    std::int16_t days;
};
const std::vector<IntervalChoice>& intervalChoices();
// The list position selected for an interval: the choice with that many days, or "None"
// for a value no choice has.
int intervalChoiceIndex(std::int16_t interval);
// The interval of a list position; 0 when none is selected.
std::int16_t intervalOfChoice(int index);

// The log viewer's single line for a log without records.
inline const QString kNoPreviousRecords = QStringLiteral("No Previous Records");

} // namespace kestrel
