/*
 * Loads the bar with maintenance intervals set and checks which buttons show for jobs that are
 * due, and that a button hides once its prompt has closed. The age of a job comes from a log in
 * the program folder, and a job without a log counts as due. The prompt is modal, so its answer
 * has to be arranged before the button is pressed.
 */
#include "AppFixture.h"
#include "bar/util1.h"
#include "maintenance/form2.h"
#include "platform/forms/ThreeD.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

using MaintenanceButtonsTest = test::AppFixture;

// Presses a button of the due prompt once it is up as the modal window.
void answerPrompt(int button, QString* caption = nullptr)
{
    // The lambda runs later, when this function has returned, so it copies the button number and
    // the pointer. The caption string itself has to live until the prompt is answered.
    test::whenModal<Form2>([button, caption](Form2* prompt) {
        if (caption)
            *caption = prompt->Caption();
        QTest::mouseClick(prompt->Command3D1(button), Qt::LeftButton);
    });
}

TEST_F(MaintenanceButtonsTest, DueJobsShowTheirButtonsWhichOpenThePromptAndThenHide)
{
    // The intervals are set before the bar is loaded, because loading it decides which buttons
    // show.
    shared.Scan_Interval = 7;
    shared.BackupH_Interval = 14;
    shared.BackupA_Interval = 30;
    {
        QFile log(QDir(platform.programDir).filePath("backup.inf"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write("2026-12-01"); // six days ago: backup set H is not due
    }
    auto* bar = app.forms.load<Form1>(app);
    EXPECT_TRUE(bar->Command3D1(3)->Visible());
    EXPECT_TRUE(bar->Command3D1(8)->Visible());
    EXPECT_FALSE(bar->Command3D1(13)->Visible());
    // Scan and set A have no log and get 99, while set H, six days into its fourteen, gets 0.
    EXPECT_EQ(shared.ScanDue, 99);
    EXPECT_EQ(shared.BackupADue, 99);
    EXPECT_EQ(shared.BackupHDue, 0);

    QString caption;
    answerPrompt(2, &caption); // Cancel
    bar->Command3D1_Click(3);
    EXPECT_EQ(shared.RunMode, "SK");
    EXPECT_EQ(caption, "Scan Now?");
    EXPECT_FALSE(bar->Command3D1(3)->Visible()) << "hidden even though the prompt was cancelled";
    EXPECT_TRUE(bar->Command3D1(8)->Visible());

    answerPrompt(1, &caption); // Skip this Time
    bar->Command3D1_Click(8);
    EXPECT_EQ(shared.RunMode, "BA");
    EXPECT_EQ(caption, "Backup Now?");
    EXPECT_FALSE(bar->Command3D1(8)->Visible());
    // Skipping counts as done: it writes the current date to the log of set A.
    QFile log(QDir(platform.programDir).filePath("Backaup.inf"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), "2026-12-07");

    // Backup set H's button opens its prompt from code too and hides after it.
    answerPrompt(2, &caption);
    bar->Command3D1_Click(13);
    EXPECT_EQ(shared.RunMode, "BK");
    EXPECT_FALSE(bar->Command3D1(13)->Visible());
}

TEST_F(MaintenanceButtonsTest, WithoutIntervalsNoButtonShowsAndNoLogIsMade)
{
    auto* bar = app.forms.load<Form1>(app);
    for (int index : {3, 8, 13})
        EXPECT_FALSE(bar->Command3D1(index)->Visible()) << index;
    EXPECT_TRUE(
        QDir(platform.programDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(MaintenanceButtonsTest, AnUnreadableLogDoesNotStopTheBarAndShowsTheButton)
{
    // A folder with the log's name exists but cannot be opened as a file.
    QDir().mkpath(QDir(platform.programDir).filePath("Scan.inf"));
    shared.Scan_Interval = 7;
    auto* bar = app.forms.load<Form1>(app);
    EXPECT_TRUE(bar->Command3D1(3)->Visible());
    // The value is the interval itself, not the 99 of a missing log.
    EXPECT_EQ(shared.ScanDue, 7);
    EXPECT_TRUE(platform.messages.empty()) << "nothing is said at start-up";
}

} // namespace
