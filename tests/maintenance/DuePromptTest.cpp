/*
 * Drives the maintenance due prompt through simulated mouse clicks on a faked platform, then
 * judges it by the bytes left in its log and settings files and by the tools and message boxes the
 * fake recorded. Intervals, due values and backup set names go into the shared state first,
 * because opening the prompt picks its job by run mode and takes its texts from there. Button 0
 * updates, button 1 skips and button 2 cancels; the prompt is then either unloaded or still open
 * for another try. A log is a run of ten-byte ISO dates with no separator, so expected contents
 * are plain concatenations.
 */
#include "AppFixture.h"
#include "MaintenanceTestSupport.h"
#include "foundation/LaunchTexts.h"
#include "maintenance/DueTexts.h"
#include "maintenance/Schedule.h"
#include "maintenance/form2.h"
#include "maintenance/form5.h"
#include "maintenance/form9.h"
#include "platform/RawBytes.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/ThreeD.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace kestrel;
using kestrel::test::whenModal;

namespace {

// The fake platform's clock stands at 7 December 2026.
const QByteArray kToday = "2026-12-07";

class DuePromptTest : public test::AppFixture
{
protected:
    // The single quotes belong to the values, and the messages expected further down contain them.
    void SetUp() override
    {
        shared.BackupA_Set = QStringLiteral("'User Define Backup'");
        shared.BackupH_Set = QStringLiteral("'User Define Backup'");
    }

    QString programFile(const QString& name) const
    {
        return QDir(platform.programDir).filePath(name);
    }
    QString settingsFile() const { return QDir(platform.profileDir).filePath("Kestrel.ini"); }

    // A file that cannot be opened reads as "<missing>", so a comparison with "" proves that the
    // log exists and is empty, not that it is absent.
    static QByteArray read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // The ASSERT needs a void function and leaves just this helper when it fails, not the calling
    // test. The file is closed and flushed when f goes out of scope, so the prompt sees the full
    // content.
    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    // A tool the prompt can find and run: an executable script in the program directory.
    QString installTool(const QString& name)
    {
        const QString path = programFile(name);
        write(path, "#!/bin/sh\nexit 0\n");
        // Writing the file does not make it executable, and the prompt treats a tool without that
        // permission as one it cannot locate.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        return path;
    }

    // The run mode has to be in place before the form loads, since loading already opens the job's
    // log and chooses the texts. Tests that open several prompts in a loop call
    // destroyAllWindows() between them, so one row's window does not reach the next.
    Form2* open(const QString& runMode)
    {
        shared.RunMode = runMode;
        auto* prompt = app.forms.load<Form2>(app);
        prompt->show();
        return prompt;
    }
    void click(forms::Control* control) { QTest::mouseClick(control->widget(), Qt::LeftButton); }

    // How many of this process's file handles are open on the file.
    static int handlesOn(const QString& path)
    {
        // This overload throws when the path does not exist, so a count of 0 also proves that the
        // log file is there. Resolving the path matters because the links under /proc/self/fd
        // carry resolved names.
        const auto target = std::filesystem::canonical(path.toStdString());
        int count = 0;
        std::error_code ec;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
            // A handle can vanish between listing and reading its link, such as the one the
            // listing itself uses. The link then reads as an empty path, which matches no target,
            // and the count goes on.
            std::error_code linkError;
            if (std::filesystem::read_symlink(fd.path(), linkError) == target)
                ++count;
        }
        return count;
    }

    // A stand-in for the setup dialog: the prompt knows it by name only.
    forms::Form* openSetupDialog()
    {
        // The form has to be registered under this name before the prompt acts, or a lookup by
        // name would find nothing to close.
        auto* setup = new forms::Form(platform, QStringLiteral("Form3"));
        app.forms.add(setup);
        setup->load();
        setup->show();
        return setup;
    }
};

struct ControlCase
{
    const char* name;
    // Left, top, width and height in twips, 1440 to the inch: a width of 960 is 64 pixels at 96
    // dpi.
    QRectF twips;
    const char* caption;
    const char* tag;
};

TEST_F(DuePromptTest, ControlsAreLaidOutAsDesigned)
{
    // The scan's run mode is used because the expected title "ScanDrive" belongs to that job; a
    // backup would show "Backup".
    Form2* prompt = open("SK");
    const ControlCase cases[] = {
        {"Label1", {450, 180, 2805, 690}, "ScanDrive", ""},
        {"Shape2", {360, 780, 3075, 80}, nullptr, ""},
        {"Label2", {180, 1050, 3720, 1065}, nullptr, ""},
        {"Shape1", {3990, 315, 630, 1935}, nullptr, ""},
        {"Picture1", {4050, 630, 510, 510}, nullptr, "set time interval"},
        {"Picture3", {4050, 1470, 510, 510}, nullptr, "log of scans or baks"},
        {"Command3D1(0)", {315, 2205, 960, 435}, "UPDATE", "do the action and log"},
        {"Command3D1(1)", {1470, 2205, 1380, 435}, "Skip this Time", "log and skip the action"},
        {"Command3D1(2)", {2940, 2205, 750, 435}, "Cancel", "cancel"},
    };
    for (const ControlCase& c : cases) {
        forms::Control* control = prompt->control(QString::fromLatin1(c.name));
        ASSERT_NE(control, nullptr) << c.name;
        if (QString(c.name) != "Label1") { // it sizes itself to its text
            EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        }
        // Controls without a tag are listed with "", which equals both an empty and a null
        // QString.
        EXPECT_EQ(control->tag(), QString::fromLatin1(c.tag)) << c.name;
    }
    EXPECT_EQ(prompt->Label1->Caption(), "ScanDrive");
    EXPECT_EQ(prompt->Label1->font().pointSizeF(), 30);
    EXPECT_TRUE(prompt->Label1->font().bold());
    EXPECT_EQ(prompt->Label2->font().pointSizeF(), 12);
    EXPECT_TRUE(prompt->Label2->wordWrap());
    // The three buttons follow one another in the tab order at 4, 5 and 6.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(prompt->Command3D1(i)->TabIndex(), 4 + i);
    EXPECT_EQ(prompt->Command3D1(0)->Caption(), "UPDATE");
    EXPECT_EQ(prompt->Command3D1(0)->ForeColor(), QColor(255, 0, 0));
    EXPECT_EQ(prompt->Command3D1(1)->Caption(), "Skip this Time");
    EXPECT_EQ(prompt->Command3D1(2)->Caption(), "Cancel");
    EXPECT_EQ(prompt->tag(), "scan or bak form,");
    EXPECT_EQ(prompt->BackColor(), QColor(192, 192, 192));
    EXPECT_EQ(prompt->borderStyle(), forms::Form::BorderStyle::FixedDialog);
    EXPECT_TRUE(prompt->hasCaptionBar());
    EXPECT_FALSE(prompt->hasControlBox());
    EXPECT_FALSE(prompt->windowIcon().isNull());
    // The button row starts at 2205 and is 435 high, so the client area must reach at least 2640
    // twips down; in the same way the frame needs 4620 across.
    EXPECT_GE(prompt->ScaleHeight(), 2205 + 435) << "the buttons are inside the window";
    EXPECT_GE(prompt->ScaleWidth(), 3990 + 630) << "so is the frame around the pictures";
    EXPECT_EQ(prompt->Label2->textFormat(), Qt::PlainText) << "a backup set's name is no markup";
}

// The due value selects the wording: 99 stands for a log without a record, 0 for a job that is not
// overdue, and another value is quoted as the number of days.
TEST_F(DuePromptTest, EachJobHasItsCaptionTitleAndMessage)
{
    const struct
    {
        const char* runMode;
        // A member pointer lets a row name the due field that its run mode reads, so a prompt
        // looking at another job's field would show the wrong message.
        std::int16_t Shared::*due;
        std::int16_t value;
        const char* caption;
        const char* title;
        const char* message;
    } cases[] = {
        {"SK", &Shared::ScanDue, 99, "Scan Now?", "ScanDrive",
         "No Recorded Scan all Drives\nclick the alarm icon\n and set time Intervals"},
        {"BA", &Shared::BackupADue, 7, "Backup Now?", "Backup",
         "The last 'User Define Backup' was done \n over 7 Days ago\nwould you like to renew."},
        {"BK", &Shared::BackupHDue, 0, "Backup Now?", "Backup",
         "Time to  Renew \n'User Define Backup'\nRenew Now...?"},
        {"SK", &Shared::ScanDue, 14, "Scan Now?", "ScanDrive",
         "The last Scan all Drives was done \n over 14 Days ago\nwould you like to renew."},
    };
    for (const auto& c : cases) {
        // All three are cleared so that a value left by the previous row cannot supply the
        // message. The BK row expects the wording for 0 right after BackupADue was 7.
        shared.ScanDue = shared.BackupADue = shared.BackupHDue = 0;
        shared.*c.due = c.value;
        Form2* prompt = open(c.runMode);
        EXPECT_EQ(prompt->Caption(), c.caption) << c.runMode;
        EXPECT_EQ(prompt->Label1->Caption(), c.title) << c.runMode;
        EXPECT_EQ(prompt->Label2->Caption(), c.message) << c.runMode;
        prompt->unload();
        test::destroyAllWindows();
    }
}

TEST_F(DuePromptTest, TheMessageShowsWholeWhateverTheLengthOfTheSet)
{
    // The last name is 10 + 200 + 4 = 214 characters without a space, so word wrapping alone has
    // no natural place to break it.
    const QString sets[] = {
        QStringLiteral("/home/ann/Letters and Pictures of the whole family.set"),
        QStringLiteral("/home/kestrel-user/.wine/drive_c/dos/Documents.set"),
        QStringLiteral("/home/ann/") + QString(200, QLatin1Char('x')) + QStringLiteral(".set"),
    };
    const char* questions[] = {" and set time Intervals", "would you like to renew.",
                               "Renew Now...?"};
    for (const QString& set : sets) {
        // The three values bring up the three forms of the message, which end in different
        // questions.
        for (std::int16_t due : {99, 12, 0}) {
            shared.BackupA_Set = set;
            shared.BackupADue = due;
            Form2* prompt = open(QStringLiteral("BA"));
            const forms::Label* message = prompt->Label2;
            const QString text = message->Caption();
            SCOPED_TRACE(text.toStdString());
            // The text is measured with the font the label really ended up with and inside its
            // contents rectangle, so shrinking the font and shortening the name both count as ways
            // to make it fit.
            EXPECT_TRUE(forms::textFits(message->font(), text, message->contentsRect().size(),
                                        Qt::TextWordWrap));
            // The inner choice maps 99 to question 0, 12 to question 1 and 0 to question 2. The
            // question comes last, so text cut off at the end would lose it.
            EXPECT_TRUE(text.endsWith(QLatin1String(questions[due == 99 ? 0 : due ? 1 : 2])));
            // The font may shrink from its normal 12 points, but not below 8.25.
            EXPECT_GE(message->font().pointSizeF(), 8.25);
            // The middle of a long name may be left out, but six characters at either end must
            // survive: "/home/" and "ly.set" for the first name.
            EXPECT_TRUE(text.contains(set.left(6))) << "the set's start";
            EXPECT_TRUE(text.contains(set.right(6))) << "and its end";
            prompt->unload();
            test::destroyAllWindows();
        }
    }
    // A set that fits keeps the prompt's face.
    shared.BackupA_Set = QStringLiteral("home.set");
    // BackupADue is still 0 from the last round, so this is the short "Renew Now...?" message at
    // its full 12 points.
    EXPECT_DOUBLE_EQ(open(QStringLiteral("BA"))->Label2->font().pointSizeF(), 12);
}

// Only whole records are counted: 30 bytes give 3, and 25 bytes give 2 with the tail "abcde" left
// out. Names differing in case lead to the existing file, and a log that does not exist yet is
// created empty.
TEST_F(DuePromptTest, LoadingOpensTheJobsLogAndCountsItsWholeRecords)
{
    const struct
    {
        const char* runMode;
        const char* file;
        QByteArray content;
        qint64 count;
    } cases[] = {
        {"SK", "scan.inf", {}, 0},
        {"SK", "Scan.inf", "2026-12-012026-12-022026-12-03", 3},
        {"BA", "Backaup.inf", "2026-12-012026-12-02abcde", 2},
        {"BK", "BACKUP.INF", "2026-12-01", 1},
    };
    for (const auto& c : cases) {
        // Without a fresh directory the scan.inf of the first row would lie beside the Scan.inf of
        // the second, and it would be unclear which of them the prompt had found.
        QDir(platform.programDir).removeRecursively();
        QDir().mkpath(platform.programDir);
        // A null array means that no file is written at all, which is different from writing an
        // empty one.
        if (!c.content.isNull())
            write(programFile(c.file), c.content);
        // No job has the interval -1, so the comparison below passes only if loading has replaced
        // it. The three intervals differ so that taking another job's would show.
        shared.EditInterval = -1;
        shared.Scan_Interval = 7;
        shared.BackupA_Interval = 14;
        shared.BackupH_Interval = 30;
        Form2* prompt = open(c.runMode);
        EXPECT_EQ(shared.LogCount, c.count) << c.file;
        EXPECT_EQ(prompt->logFile(), programFile(c.file));
        EXPECT_EQ(handlesOn(programFile(c.file)), 0) << "closed again once counted";
        EXPECT_EQ(shared.EditInterval, jobInterval(shared, *jobForRunMode(c.runMode)));
        prompt->unload();
        test::destroyAllWindows();
    }
    EXPECT_FALSE(QFileInfo::exists(programFile("backup.inf"))) << "BACKUP.INF was the log";
}

// Skip logs the day and saves the interval without asking or starting anything. The unrelated
// AlarmTime line must come through the save unchanged.
TEST_F(DuePromptTest, SkipWithTheIntervalUnchangedLogsTodayAndWritesTheSameInterval)
{
    write(settingsFile(), "[Startup]\nScan_Interval=7\nAlarmTime=730\n");
    write(programFile("scan.inf"), "2026-11-30");
    shared.Scan_Interval = 7;
    shared.ScanDue = 7;
    Form2* prompt = open("SK");
    click(prompt->Command3D1(1));
    EXPECT_TRUE(prompt->isUnloaded());
    EXPECT_EQ(read(settingsFile()), "[Startup]\nScan_Interval=7\nAlarmTime=730\n");
    // The new record follows the old one directly, making 20 bytes without a line break.
    EXPECT_EQ(read(programFile("scan.inf")), "2026-11-30" + kToday);
    EXPECT_TRUE(platform.started.empty());
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_EQ(handlesOn(programFile("scan.inf")), 0);
    EXPECT_EQ(shared.LogRecord.LogDate, QString::fromLatin1(kToday));
    // The last record is now 7 December. On the 13th six days have passed and the check gives 0;
    // on the 14th the interval of seven is reached and it gives 7. The log is also found although
    // its name is passed with a capital S.
    EXPECT_EQ(CheckDue(platform.programDir, "Scan.inf", 7, QDate(2026, 12, 13)), 0);
    EXPECT_EQ(CheckDue(platform.programDir, "Scan.inf", 7, QDate(2026, 12, 14)), 7);
}

// List positions 2, 3 and 4 stand for 30, 1 and 0 days. An interval of 0 switches the job off, so
// the check at the end lists the scan and the first backup but not BackupH, although all three
// were last logged on 7 December, 176 days earlier.
TEST_F(DuePromptTest, AnIntervalChosenInTheDialogIsWhatSkipSaves)
{
    const struct
    {
        const char* runMode;
        int choice;
        QByteArray settings;
        std::int16_t Shared::*interval;
        std::int16_t value;
    } cases[] = {
        {"SK", 2, "[Startup]\nScan_Interval=30\n", &Shared::Scan_Interval, 30},
        {"BK", 4, "[Startup]\nBackupH_Interval=0\n", &Shared::BackupH_Interval, 0},
        {"BA", 3, "[Startup]\nBackupA_Interval=1\n", &Shared::BackupA_Interval, 1},
    };
    for (const auto& c : cases) {
        // With no settings file to begin with, the saved file must hold this job's key and nothing
        // from an earlier row.
        QFile::remove(settingsFile());
        shared.*c.interval = 14;
        Form2* prompt = open(c.runMode);
        // The handler has to be set up before the click, because the click on the picture does not
        // return until the modal dialog is closed.
        whenModal<Form5>([&](Form5* dialog) {
            dialog->Combo1->setListIndex(c.choice);
            QTest::mouseClick(dialog->Command1, Qt::LeftButton);
        });
        click(prompt->Picture1);
        EXPECT_FALSE(prompt->isUnloaded());
        // The choice is held in EditInterval until a button saves it, so the job's own interval
        // still has the 14 set above.
        EXPECT_EQ(shared.*c.interval, 14) << "nothing is saved before Skip";
        click(prompt->Command3D1(1));
        EXPECT_EQ(read(settingsFile()), c.settings) << c.runMode;
        EXPECT_EQ(shared.*c.interval, c.value) << c.runMode;
        EXPECT_EQ(read(prompt->logFile()), kToday);
        test::destroyAllWindows();
    }
    // "None" leaves the job unexamined at the next start: no button and no log opened.
    EXPECT_EQ(StartupDueCheck(shared, platform.programDir, QDate(2027, 6, 1)),
              (std::vector<MaintenanceJob>{MaintenanceJob::Scan, MaintenanceJob::BackupA}));
}

// Nothing the dialog changed may outlive Cancel: the stored interval, the log and even the absence
// of a settings file stay as they were.
TEST_F(DuePromptTest, CancelWritesNothingAndDropsAChangedInterval)
{
    shared.Scan_Interval = 7;
    write(programFile("scan.inf"), "2026-11-30");
    Form2* prompt = open("SK");
    whenModal<Form5>([](Form5* dialog) {
        dialog->Combo1->setListIndex(3);
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    });
    click(prompt->Picture1);
    // The dialog's choice has reached the pending value, which shows that Cancel really has
    // something to drop.
    EXPECT_EQ(shared.EditInterval, 1);
    click(prompt->Command3D1(2));
    EXPECT_TRUE(prompt->isUnloaded());
    EXPECT_EQ(shared.Scan_Interval, 7);
    EXPECT_FALSE(QFileInfo::exists(settingsFile()));
    EXPECT_EQ(read(programFile("scan.inf")), "2026-11-30");
    EXPECT_EQ(handlesOn(programFile("scan.inf")), 0);
}

// UPDATE saves the interval first, then asks, and logs and starts the tool only after the question
// is accepted. Refusing it therefore leaves a saved interval and an empty log.
TEST_F(DuePromptTest, UpdateForTheScanAnsweredWithCancelSavesTheIntervalOnly)
{
    // The tool is present and runnable, so the refusal alone explains why nothing is started.
    installTool("scandisk.exe");
    shared.Scan_Interval = 7;
    Form2* prompt = open("SK");
    // The answer must be queued before the click, since the message box takes it while the click
    // is still being handled.
    platform.answers.push_back(MessageResult::Cancel);
    click(prompt->Command3D1(0));
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].title, " Scandrive");
    EXPECT_EQ(platform.messages[0].text,
              "Press 'Ok' for Scandrive to check your drives for Fragmentation. If any faults "
              "are detected, exit Windows and enter'Scandisk' at your DOS prompt.");
    EXPECT_EQ(platform.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(platform.messages[0].buttons, MessageButtons::OkCancel);
    EXPECT_FALSE(prompt->isUnloaded()) << "the prompt stays open";
    EXPECT_EQ(read(settingsFile()), "[Startup]\nScan_Interval=7\n");
    // Opening the prompt created the log, so it reads as empty rather than "<missing>".
    EXPECT_EQ(read(programFile("scan.inf")), "");
    EXPECT_TRUE(platform.started.empty());
    EXPECT_EQ(handlesOn(programFile("scan.inf")), 0);
}

// Days are not merged: two runs on the same date leave two equal records, 20 bytes in all.
TEST_F(DuePromptTest, UpdateTwiceInADayRunsTheScanTwiceAndLogsTheDayTwice)
{
    const QString tool = installTool("scandisk.exe");
    shared.Scan_Interval = 14;
    for (int run = 0; run < 2; ++run) {
        // A successful UPDATE closes the prompt, so the second run needs a new one.
        Form2* prompt = open("SK");
        click(prompt->Command3D1(0));
        EXPECT_TRUE(prompt->isUnloaded());
        test::destroyAllWindows();
    }
    EXPECT_EQ(read(programFile("scan.inf")), kToday + kToday);
    ASSERT_EQ(platform.started.size(), 2u);
    EXPECT_EQ(platform.started[0].program, tool);
    EXPECT_EQ(platform.started[0].arguments, (QStringList{"/all", "/checkonly"}));
    EXPECT_EQ(platform.started[0].workingDirectory, platform.programDir);
    // The day is logged before the tool starts.
    EXPECT_EQ(platform.calls.filter("messageBox").size(), 2);
}

// The name with spaces must arrive as one argument; split at its spaces, "/home/u/My Sets/full
// set.set" would become three.
TEST_F(DuePromptTest, TheBackupGetsItsSetAsOneArgumentAndClosesTheSetupDialog)
{
    // A tool on the search path, not in the program directory.
    QTemporaryDir bin;
    // The tool lies outside the program directory, and the entry in platform.executables is what
    // makes the fake find it, as a search path would.
    const QString tool = bin.filePath("mwbackup.exe");
    write(tool, "#!/bin/sh\n");
    QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    platform.executables["mwbackup.exe"] = tool;
    shared.BackupA_Set = "/home/u/My Sets/full set.set";
    const struct
    {
        const char* runMode;
        QString set;
    } cases[] = {{"BA", "/home/u/My Sets/full set.set"},
                 {"BK", "'User Define Backup'"},
                 // A name that is not UTF-8 reaches the tool with its very bytes.
                 {"BK", decodeRawBytes("/home/u/caf\xe9.set")}};
    for (const auto& c : cases) {
        // Starts recorded for earlier rows are dropped, so that the size of 1 and the index 0
        // below refer to this click.
        platform.started.clear();
        shared.BackupH_Set = c.runMode == QLatin1String("BK") ? c.set : shared.BackupH_Set;
        // The pointer turns null if the form is deleted, so a setup dialog that is unloaded and
        // one already destroyed both count as closed.
        QPointer<forms::Form> setup = openSetupDialog();
        Form2* prompt = open(c.runMode);
        click(prompt->Command3D1(0));
        EXPECT_TRUE(prompt->isUnloaded());
        EXPECT_TRUE(!setup || setup->isUnloaded()) << c.runMode;
        ASSERT_EQ(platform.started.size(), 1u);
        EXPECT_EQ(platform.started[0].program, tool);
        EXPECT_EQ(platform.started[0].arguments, QStringList{c.set});
        EXPECT_EQ(platform.started[0].workingDirectory, platform.programDir);
        EXPECT_TRUE(platform.messages.empty()) << "no question for a backup";
        test::destroyAllWindows();
    }
}

// The tool is missing in two ways: scandisk.exe does not exist, while mwbackup.exe is there
// without permission to run. The interval is saved either way, but no date is logged, so the job
// stays due.
TEST_F(DuePromptTest, AMissingToolIsNotLoggedAsRun)
{
    const struct
    {
        const char* runMode;
        const char* log;
        std::size_t messages; // the scan asks first
    } cases[] = {{"SK", "scan.inf", 2}, {"BA", "Backaup.inf", 1}, {"BK", "backup.inf", 1}};
    // Not runnable: a file without the execute permission.
    write(programFile("mwbackup.exe"), "#!/bin/sh\n");
    for (const auto& c : cases) {
        platform.messages.clear();
        // The value 7 is what the settings check at the end of the loop looks for under the job's
        // own key.
        shared.Scan_Interval = shared.BackupA_Interval = shared.BackupH_Interval = 7;
        QPointer<forms::Form> setup = openSetupDialog();
        Form2* prompt = open(c.runMode);
        click(prompt->Command3D1(0));
        ASSERT_EQ(platform.messages.size(), c.messages) << c.runMode;
        // The last message is the one to look at, because for the scan the question comes before
        // the error.
        EXPECT_EQ(platform.messages.back().text, "Can't locate Application ");
        EXPECT_EQ(platform.messages.back().title, " Error Launching");
        EXPECT_FALSE(prompt->isUnloaded()) << "the prompt stays open";
        EXPECT_TRUE(setup && !setup->isUnloaded()) << "the setup dialog stays too";
        EXPECT_EQ(read(programFile(c.log)), "") << "nothing is logged";
        EXPECT_TRUE(platform.started.empty());
        // The rows share one settings file that gains a key with each job, so this looks for the
        // line and does not compare the whole file.
        EXPECT_TRUE(
            read(settingsFile())
                .contains(jobInfo(*jobForRunMode(c.runMode)).intervalKey.toLatin1() + "=7"));
        test::destroyAllWindows();
    }
}

// The date is recorded before the launch, so a failed start has to remove that record again. The
// log goes back to its 10 bytes and the count to 1, and the earlier record is untouched.
TEST_F(DuePromptTest, AToolThatFailsToStartTakesItsRecordBack)
{
    installTool("scandisk.exe");
    write(programFile("scan.inf"), "2026-11-01");
    platform.startError = "Exec format error";
    Form2* prompt = open("SK");
    click(prompt->Command3D1(0));
    EXPECT_FALSE(prompt->isUnloaded());
    EXPECT_EQ(platform.messages.back().text, kLaunchFailedText);
    EXPECT_EQ(read(programFile("scan.inf")), "2026-11-01");
    EXPECT_EQ(shared.LogCount, 1);

    // The same open prompt is used again, which shows that a failed start leaves it able to
    // complete the job.
    platform.startError.clear();
    click(prompt->Command3D1(0));
    EXPECT_TRUE(prompt->isUnloaded());
    EXPECT_EQ(read(programFile("scan.inf")), "2026-11-01" + kToday);
}

// A folder in the log's place makes reading and writing fail for root as well, which file
// permissions would not do.
TEST_F(DuePromptTest, ALogThatCannotBeWrittenIsReportedAndThePromptStays)
{
    QDir().mkpath(programFile("Backaup.inf"));
    shared.BackupA_Interval = 7;
    shared.BackupADue = 7;
    Form2* prompt = open("BA");
    // The reading error replaces the usual text, although a due value of 7 would otherwise ask
    // about a backup "over 7 Days ago".
    EXPECT_EQ(prompt->Label2->Caption(),
              "The log Backaup.inf cannot be read: It is a folder.\nSo the job counts as due.");
    QPointer<forms::Form> setup = openSetupDialog();
    click(prompt->Command3D1(1));
    EXPECT_FALSE(prompt->isUnloaded());
    EXPECT_TRUE(setup && !setup->isUnloaded());
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(platform.messages[0].text, "The date could not be logged.\n\nThe log " +
                                             programFile("Backaup.inf") +
                                             " cannot be written: It is a folder.");
    EXPECT_EQ(shared.LogCount, 0);

    // Once the folder is out of the way the same prompt logs the day.
    QDir(programFile("Backaup.inf")).removeRecursively();
    click(prompt->Command3D1(1));
    EXPECT_TRUE(prompt->isUnloaded());
    EXPECT_EQ(read(programFile("Backaup.inf")), kToday);
}

// The record must go to the end of the file as it is at the moment of the click, not to the
// position known from loading. Writing after the one record counted then would overwrite the other
// program's entry.
TEST_F(DuePromptTest, ARecordAnotherProgramAppendsWhileThePromptIsOpenIsKept)
{
    write(programFile("scan.inf"), "2020-01-01");
    shared.Scan_Interval = 7;
    shared.ScanDue = 7;
    Form2* prompt = open("SK");
    EXPECT_EQ(shared.LogCount, 1);
    {
        // The block closes the file before the click, so the foreign record is on disk by the time
        // the prompt writes.
        QFile other(programFile("scan.inf"));
        ASSERT_TRUE(other.open(QIODevice::Append));
        other.write("2021-06-06");
    }
    click(prompt->Command3D1(1));
    EXPECT_TRUE(prompt->isUnloaded());
    EXPECT_EQ(read(programFile("scan.inf")), "2020-01-012021-06-06" + kToday);
    // The count covers the foreign record too: one at loading, one appended from outside and one
    // from Skip.
    EXPECT_EQ(shared.LogCount, 3);
}

TEST_F(DuePromptTest, ALogReplacedWhileThePromptIsOpenGetsTheRecord)
{
    // An editor saves the log as a new file renamed over the old one.
    write(programFile("scan.inf"), "2020-01-01");
    shared.Scan_Interval = 7;
    Form2* prompt = open("SK");
    write(programFile("scan.inf.new"), "2021-06-06");
    // QFile::rename() refuses to replace an existing file, so the system call is used. The path
    // then leads to a different file from the one the prompt read at loading.
    ASSERT_EQ(::rename(QFile::encodeName(programFile("scan.inf.new")).constData(),
                       QFile::encodeName(programFile("scan.inf")).constData()),
              0);
    click(prompt->Command3D1(1));
    EXPECT_TRUE(prompt->isUnloaded());
    EXPECT_EQ(read(programFile("scan.inf")), "2021-06-06" + kToday);
}

// Keeps a file from being written for a while: read-only for a user, immutable for root, whom
// permissions do not stop.
class WriteBlock
{
public:
    // System calls need the name in the file system's own encoding, so it is converted once here.
    explicit WriteBlock(const QString& path) : m_path(QFile::encodeName(path)) {}
    // The block is lifted even when an ASSERT leaves the test early. An immutable file cannot be
    // deleted, so it would otherwise get in the way of clearing the directory.
    ~WriteBlock() { set(false); }
    // Returns whether the change took effect, which lets a test skip itself where the file system
    // or the process's rights do not allow it.
    bool set(bool blocked)
    {
        if (::geteuid() != 0)
            return ::chmod(m_path.constData(), blocked ? 0444 : 0644) == 0;
        // Read access is enough to change the flags, and it is all that can be had once the file
        // is immutable, because opening it for writing then fails.
        const int fd = ::open(m_path.constData(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        // The current flags are read first so that the file's other attributes are kept, and they
        // are written back only if both the open and the read succeeded.
        bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = blocked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        if (fd >= 0)
            ::close(fd);
        return done;
    }

private:
    QByteArray m_path;
};

TEST_F(DuePromptTest, ALogThatCouldNotBeWrittenIsWrittenOnceItCan)
{
    write(programFile("scan.inf"), "2026-11-30");
    WriteBlock block(programFile("scan.inf"));
    // Without a working block the click would simply log the day and prove nothing, so the test is
    // skipped.
    if (!block.set(true))
        GTEST_SKIP() << "the log cannot be made unwritable here: " << std::strerror(errno);
    shared.Scan_Interval = 7;
    shared.ScanDue = 7;
    Form2* prompt = open("SK");
    click(prompt->Command3D1(1));
    EXPECT_FALSE(prompt->isUnloaded()) << "the prompt stays so that the user can try again";
    ASSERT_EQ(platform.messages.size(), 1u);
    // The reason at the end is left open, because the system words it differently for a read-only
    // file and an immutable one.
    EXPECT_TRUE(platform.messages[0].text.startsWith("The date could not be logged.\n\nThe log " +
                                                     programFile("scan.inf") +
                                                     " cannot be written: "))
        << platform.messages[0].text.toStdString();
    EXPECT_EQ(read(programFile("scan.inf")), "2026-11-30");

    ASSERT_TRUE(block.set(false));
    click(prompt->Command3D1(1));
    EXPECT_TRUE(prompt->isUnloaded());
    // The count still stands at the first attempt's message, so the second attempt reported
    // nothing.
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(read(programFile("scan.inf")), "2026-11-30" + kToday);
}

// Only the last entry matters: "soon" before a valid date gives the usual question, while "soon"
// after one is named with its padding removed. The month in "2026-13-01" makes it no date although
// it has the right shape. With a due value of 0 the entry is not mentioned at all.
TEST_F(DuePromptTest, ALastEntryThatIsNotADateIsNamed)
{
    const struct
    {
        const char* runMode;
        const char* file;
        QByteArray content;
        std::int16_t due;
        QString message;
    } cases[] = {
        {"SK", "scan.inf", "2026-11-30soon      ", 7,
         "The last entry of the log scan.inf is not a date: \"soon\"\nSo the job counts as due."},
        {"BK", "Backup.inf", "2026-13-01", 14,
         "The last entry of the log Backup.inf is not a date: \"2026-13-01\"\nSo the job counts "
         "as due."},
        {"BA", "Backaup.inf", "2026-11-30" + QByteArray(10, ' '), 7,
         "The last entry of the log Backaup.inf is not a date: \"\"\nSo the job counts as due."},
        // 15 bytes count 2 records for the due check: the fragment is its last entry.
        {"SK", "scan.inf", "2026-11-302026-", 7,
         "The last entry of the log scan.inf is not a date: \"2026-\"\nSo the job counts as "
         "due."},
        {"SK", "scan.inf", "soon      2026-11-30", 7,
         "The last Scan all Drives was done \n over 7 Days ago\nwould you like to renew."},
        // Opened from the setup dialog for a job that is not due: the usual question.
        {"SK", "scan.inf", "soon      ", 0, "Time to  Renew \nScan all Drives\nRenew Now...?"},
    };
    for (const auto& c : cases) {
        QDir(platform.programDir).removeRecursively();
        QDir().mkpath(platform.programDir);
        write(programFile(c.file), c.content);
        // Setting all three spares a member pointer per row, as the run mode decides which one is
        // read.
        shared.ScanDue = shared.BackupADue = shared.BackupHDue = c.due;
        Form2* prompt = open(c.runMode);
        EXPECT_EQ(prompt->Label2->Caption(), c.message) << c.content.constData();
        test::destroyAllWindows();
    }
}

// A folder in place of the settings file makes the save fail. The interval is saved before the
// date is logged, so the log stays empty and the interval in use stays at 7.
TEST_F(DuePromptTest, ASettingThatCannotBeSavedStopsBeforeAnythingIsLogged)
{
    QDir().mkpath(settingsFile());
    shared.Scan_Interval = 7;
    Form2* prompt = open("SK");
    whenModal<Form5>([](Form5* dialog) {
        dialog->Combo1->setListIndex(1);
        QTest::mouseClick(dialog->Command1, Qt::LeftButton);
    });
    click(prompt->Picture1);
    click(prompt->Command3D1(1));
    EXPECT_FALSE(prompt->isUnloaded());
    ASSERT_EQ(platform.messages.size(), 1u);
    // The message has to name both the setting and the file, so that the user can tell what was
    // not saved and where.
    EXPECT_TRUE(platform.messages[0].text.contains("Scan_Interval"));
    EXPECT_TRUE(platform.messages[0].text.contains(settingsFile()));
    EXPECT_EQ(shared.Scan_Interval, 7) << "the interval in use is still the stored one";
    EXPECT_EQ(read(programFile("scan.inf")), "");
}

TEST_F(DuePromptTest, NoHandleOnTheLogIsKeptWhateverClosesThePrompt)
{
    // The UPDATE row closes the prompt only if the tool can be started.
    installTool("scandisk.exe");
    const struct
    {
        const char* how;
        // A function per row lets button clicks and direct calls to close() and unload() share the
        // same checks.
        std::function<void(Form2*)> close;
    } cases[] = {
        {"Cancel", [this](Form2* p) { click(p->Command3D1(2)); }},
        {"Skip this Time", [this](Form2* p) { click(p->Command3D1(1)); }},
        {"UPDATE", [this](Form2* p) { click(p->Command3D1(0)); }},
        {"the window manager", [](Form2* p) { p->close(); }},
        {"unload()", [](Form2* p) { p->unload(); }},
    };
    for (const auto& c : cases) {
        Form2* prompt = open("SK");
        const QString log = programFile("scan.inf");
        // The log is already closed while the prompt is still open; the count after closing then
        // catches a handle left behind by writing the record.
        ASSERT_EQ(handlesOn(log), 0) << c.how;
        c.close(prompt);
        EXPECT_TRUE(prompt->isUnloaded()) << c.how;
        EXPECT_EQ(handlesOn(log), 0) << c.how;
        test::destroyAllWindows();
    }
}

TEST_F(DuePromptTest, TheCaptionExplainsWhatTheMouseIsOver)
{
    Form2* prompt = open("SK");
    // Mouse moves are sent only once the window is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(prompt));
    // The last point, 4300 by 1300 twips, lies inside the frame, which spans 3990 to 4620 across
    // and 315 to 2250 down. It falls between the pictures, the upper one ending at 1140 and the
    // lower one starting at 1470, so the window itself must answer.
    const struct
    {
        QWidget* widget;
        QPoint at;
        const char* caption;
    } cases[] = {
        {prompt->Command3D1(0), {5, 5}, "Logs and runs the Utility !"},
        {prompt->client(), {3, 3}, "Move above Controls for HELP !"},
        {prompt->Command3D1(1), {5, 5}, "Skips but records the Date !"},
        {prompt->Command3D1(2), {5, 5}, "Cancels any change or action !"},
        {prompt->Picture1, {5, 5}, "Lets you set the Intervals !"},
        {prompt->Picture3, {5, 5}, "Shows a Record !"},
        // The frame around the pictures lets the mouse through to the window.
        {prompt->client(),
         {prompt->toPixelsX(4300), prompt->toPixelsY(1300)},
         "Move above Controls for HELP !"},
    };
    for (const auto& c : cases) {
        // The caption is reset so that a text left by the previous row cannot pass for the answer
        // to this move.
        prompt->setCaption("before");
        QTest::mouseMove(c.widget, c.at);
        EXPECT_EQ(prompt->Caption(), c.caption) << c.caption;
    }
}

// The 43 bytes hold four whole records, and the tail "xyz" is not listed. An entry that is no date
// keeps its place in the order and is shown as such.
TEST_F(DuePromptTest, TheLogPictureShowsTheRecordsOfThePromptsLog)
{
    write(programFile("backup.inf"), "2026-11-302026-12-01soon      2025-12-07xyz");
    Form2* prompt = open("BK");
    QStringList lines;
    // The lines are collected while the viewer is open, and the click on its button then ends the
    // modal loop that the click on the picture started.
    whenModal<Form8>([&lines](Form8* viewer) {
        for (int i = 0; i < viewer->List1->ListCount(); ++i)
            lines << viewer->List1->List(i);
        QTest::mouseClick(viewer->Command1, Qt::LeftButton);
    });
    click(prompt->Picture3);
    // The expected texts use the default locale, so the test does not depend on the language of
    // the machine. The format has no year, so the 2025 record looks like one from 2026.
    const QLocale locale;
    EXPECT_EQ(lines,
              (QStringList{locale.toString(QDate(2026, 11, 30), "MMMM : dd"),
                           locale.toString(QDate(2026, 12, 1), "MMMM : dd"), "Not a date: soon",
                           locale.toString(QDate(2025, 12, 7), "MMMM : dd")}));
    EXPECT_FALSE(prompt->isUnloaded());
}

TEST_F(DuePromptTest, RecordsThePromptWritesAreWhatTheCheckAndTheViewerRead)
{
    shared.BackupH_Interval = 7;
    Form2* prompt = open("BK");
    click(prompt->Command3D1(1));
    test::destroyAllWindows();
    // The clock moves from 7 to 10 December, so the two records differ and their order can be
    // checked.
    platform.clock = platform.clock.addDays(3);
    prompt = open("BK");
    click(prompt->Command3D1(1));
    test::destroyAllWindows();
    EXPECT_EQ(read(programFile("backup.inf")), "2026-12-072026-12-10");

    // The interval counts from the last record, 10 December: the 16th is six days on and gives 0,
    // the 17th is seven and gives 7.
    EXPECT_EQ(CheckDue(platform.programDir, "Backup.inf", 7, QDate(2026, 12, 16)), 0);
    EXPECT_EQ(CheckDue(platform.programDir, "Backup.inf", 7, QDate(2026, 12, 17)), 7);
    prompt = open("BK");
    // The viewer is loaded without being run modally, so its list can be read directly.
    auto* viewer = app.forms.load<Form8>(app);
    ASSERT_EQ(viewer->List1->ListCount(), 2);
    const QLocale locale;
    EXPECT_EQ(viewer->List1->List(0), locale.toString(QDate(2026, 12, 7), "MMMM : dd"));
    EXPECT_EQ(viewer->List1->List(1), locale.toString(QDate(2026, 12, 10), "MMMM : dd"));
}

TEST_F(DuePromptTest, RunDuePromptOpensTheJobsPromptModallyAndPlacesIt)
{
    shared.ScanDue = 99;
    QString caption;
    QRect geometry;
    // runDuePrompt() returns only after the prompt is closed, so the handler is set up first and
    // closes it through Cancel. Caption and position are copied out because the form no longer
    // exists afterwards.
    whenModal<Form2>([&](Form2* prompt) {
        caption = prompt->Caption();
        geometry = prompt->frameGeometry();
        QTest::mouseClick(prompt->Command3D1(2), Qt::LeftButton);
    });
    runDuePrompt(app, "SK");
    EXPECT_EQ(shared.RunMode, "SK");
    EXPECT_EQ(caption, "Scan Now?");
    // Two pixels of tolerance absorb the rounding when odd widths are halved.
    EXPECT_NEAR(geometry.center().x(), platform.screen.width() / 2, 2) << "centred";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_FALSE(app.forms.exists("Form2"));

    // No handler is waiting this time, so a modal prompt opened by mistake would have nothing to
    // close it.
    runDuePrompt(app, "XX");
    EXPECT_FALSE(app.forms.exists("Form2")) << "a code of no job opens nothing";
}

} // namespace
