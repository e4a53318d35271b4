/*
 * Checks the wording of the due prompts and the table of intervals a user can choose from. The
 * message is built from a job's display name and its due value, while caption and title depend on
 * the job alone. Only the job names need state, which they read from a Shared that the test fills
 * itself.
 */
#include "maintenance/DueTexts.h"

#include "foundation/Shared.h"
#include "platform/RawBytes.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(DueTextsTest, TheMessageForEachDueValue)
{
    // Two due values have a text of their own: 99 says nothing is recorded and 0 asks to renew
    // now. Other numbers go into the sentence as they are, so -3 reads "over -3 Days ago".
    const struct
    {
        QString name;
        std::int16_t due;
        QString text;
    } cases[] = {
        {"Scan all Drives", 99,
         "No Recorded Scan all Drives\nclick the alarm icon\n and set time Intervals"},
        {"Scan all Drives", 7,
         "The last Scan all Drives was done \n over 7 Days ago\nwould you like to renew."},
        {"'User Define Backup'", 30,
         "The last 'User Define Backup' was done \n over 30 Days ago\nwould you like to renew."},
        {"x", -3, "The last x was done \n over -3 Days ago\nwould you like to renew."},
        {"Scan all Drives", 0, "Time to  Renew \nScan all Drives\nRenew Now...?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dueMessage(c.name, c.due), c.text) << c.due;
}

TEST(DueTextsTest, WordsOfEachJob)
{
    Shared shared;
    shared.BackupA_Set = "'User Define Backup'";
    shared.BackupH_Set = "/home/u/h.set";
    EXPECT_EQ(duePromptCaption(MaintenanceJob::Scan), "Scan Now?");
    EXPECT_EQ(duePromptCaption(MaintenanceJob::BackupA), "Backup Now?");
    EXPECT_EQ(duePromptCaption(MaintenanceJob::BackupH), "Backup Now?");
    EXPECT_EQ(duePromptTitle(MaintenanceJob::Scan), "ScanDrive");
    EXPECT_EQ(duePromptTitle(MaintenanceJob::BackupH), "Backup");
    EXPECT_EQ(dueJobName(shared, MaintenanceJob::Scan), "Scan all Drives");
    EXPECT_EQ(dueJobName(shared, MaintenanceJob::BackupA), "'User Define Backup'");
    EXPECT_EQ(dueJobName(shared, MaintenanceJob::BackupH), "/home/u/h.set");
    // The lone byte E9 is not valid UTF-8, yet the name must come out readable.
    shared.BackupH_Set = decodeRawBytes("/home/u/caf\xe9.set");
    EXPECT_EQ(dueJobName(shared, MaintenanceJob::BackupH),
              QString::fromUtf8("/home/u/caf\u00e9.set"));
}

TEST(DueTextsTest, IntervalChoices)
{
    const auto& choices = intervalChoices();
    ASSERT_EQ(choices.size(), 5u);
    const char* items[] = {"7 Days", "14 Days", "Monthly", "Daily", "None"};
    const std::int16_t days[] = {7, 14, 30, 1, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(choices[i].item, items[i]);
        EXPECT_EQ(choices[i].days, days[i]);
        EXPECT_EQ(intervalOfChoice(i), days[i]);
        EXPECT_EQ(intervalChoiceIndex(days[i]), i);
    }
    // An index outside 0 to 4, such as the -1 of an empty selection, means 0 days.
    EXPECT_EQ(intervalOfChoice(-1), 0);
    EXPECT_EQ(intervalOfChoice(5), 0);
    // Day counts that are not in the table fall back to index 4, None.
    for (std::int16_t other : {10, 2, 99, -7, 31})
        EXPECT_EQ(intervalChoiceIndex(other), 4) << other;
}

} // namespace
