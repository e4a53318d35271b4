/*
 * Writes logs of ten-byte records into the program folder and checks the lines the viewer lists
 * for them. shared.RunMode selects the log, so it is set first, then Form2 is loaded, then Form8,
 * whose list is already filled after loading. Expected lines come from day(), which formats in the
 * default locale.
 */
#include "AppFixture.h"
#include "MaintenanceTestSupport.h"
#include "maintenance/DueTexts.h"
#include "maintenance/form2.h"
#include "maintenance/form9.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

class LogViewerTest : public test::AppFixture
{
protected:
    // Rebuilds the program folder for one case, loads the viewer and returns its lines, copied out
    // before the windows are destroyed. A null content means no log file, while an empty but
    // non-null one creates a file of 0 bytes.
    QStringList linesFor(const QString& runMode, const char* file, const QByteArray& content)
    {
        QDir(platform.programDir).removeRecursively();
        QDir().mkpath(platform.programDir);
        if (!content.isNull()) {
            QFile f(QDir(platform.programDir).filePath(file));
            f.open(QIODevice::WriteOnly);
            f.write(content);
        }
        shared.RunMode = runMode;
        app.forms.load<Form2>(app);
        auto* viewer = app.forms.load<Form8>(app);
        QStringList lines;
        for (int i = 0; i < viewer->List1->ListCount(); ++i)
            lines << viewer->List1->List(i);
        test::destroyAllWindows();
        return lines;
    }
};

// The year is left out, so 2025-12-07 and 2026-12-07 give the same line.
QString day(int y, int m, int d)
{
    return QLocale().toString(QDate(y, m, d), "MMMM : dd");
}

TEST_F(LogViewerTest, OneLinePerRecordOldestFirst)
{
    const struct
    {
        const char* runMode;
        const char* file;
        QByteArray content;
        QStringList lines;
    } cases[] = {
        {"SK",
         "scan.inf",
         "2026-01-052026-02-062026-12-07",
         {day(2026, 1, 5), day(2026, 2, 6), day(2026, 12, 7)}},
        {"BA", "Backaup.inf", {}, {"No Previous Records"}},
        {"BK", "backup.inf", "", {"No Previous Records"}},
        // 25 bytes: the partial record at the end is not listed.
        {"BK", "Backup.inf", "2025-12-072026-12-072026-", {day(2025, 12, 7), day(2026, 12, 7)}},
        {"SK", "SCAN.INF", "12/7/26   1/31/1999 ", {day(2026, 12, 7), day(1999, 1, 31)}},
        {"SK", "scan.inf", "2026-12-07??????????", {day(2026, 12, 7), "Not a date: ??????????"}},
        {"SK", "scan.inf", "2026-12-072026-12-07", {day(2026, 12, 7), day(2026, 12, 7)}},
    };
    // Records are cut by position, ten bytes at a time: the 20 bytes of SCAN.INF hold 12/7/26 with
    // three blanks and 1/31/1999 with one. Equal dates are listed twice, not merged.
    for (const auto& c : cases)
        EXPECT_EQ(linesFor(c.runMode, c.file, c.content), c.lines) << c.file;
}

TEST_F(LogViewerTest, AnUnreadableLogSaysSo)
{
    EXPECT_EQ(linesFor("SK", "scan.inf", {}), QStringList{"No Previous Records"});
    // A folder in place of the log makes it unreadable. A file of that name has to go first, or
    // mkpath could not create the folder.
    QFile::remove(QDir(platform.programDir).filePath("scan.inf"));
    ASSERT_TRUE(QDir().mkpath(QDir(platform.programDir).filePath("scan.inf")));
    shared.RunMode = "SK";
    app.forms.load<Form2>(app);
    auto* viewer = app.forms.load<Form8>(app);
    ASSERT_EQ(viewer->List1->ListCount(), 1);
    EXPECT_EQ(viewer->List1->List(0), "The log cannot be read.");
}

TEST_F(LogViewerTest, AHugeLogListsItsNewestRecords)
{
    QFile f(QDir(platform.programDir).filePath("scan.inf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray content;
    // The first three records are the ones beyond the limit. One line with their count replaces
    // them, which makes kMaxLines + 1 lines in all.
    for (int i = 0; i < Form8::kMaxLines + 3; ++i)
        content += i < 3 ? "2020-01-01" : "2026-12-07";
    f.write(content);
    f.close();
    shared.RunMode = "SK";
    app.forms.load<Form2>(app);
    auto* viewer = app.forms.load<Form8>(app);
    ASSERT_EQ(viewer->List1->ListCount(), Form8::kMaxLines + 1);
    EXPECT_EQ(viewer->List1->List(0), "(3 older records)");
    EXPECT_EQ(viewer->List1->List(1), day(2026, 12, 7));
}

TEST_F(LogViewerTest, TheWindowAsDesigned)
{
    shared.RunMode = "SK";
    app.forms.load<Form2>(app);
    auto* viewer = app.forms.load<Form8>(app);
    EXPECT_EQ(viewer->Caption(), "Log");
    EXPECT_EQ(viewer->tag(), "log form");
    EXPECT_FALSE(viewer->hasControlBox());
    EXPECT_EQ(viewer->List1->twipsRect(), QRectF(60, 60, 2295, 4125));
    EXPECT_EQ(viewer->List1->tag(), "log list");
    // Sorting by text would put December before January and lose the order of the records.
    EXPECT_FALSE(viewer->List1->Sorted());
    EXPECT_EQ(viewer->Command1->twipsRect(), QRectF(630, 4260, 975, 285));
    EXPECT_EQ(viewer->Command1->Caption(), "Cancel");
    EXPECT_EQ(viewer->Command1->tag(), "cancel butoon");
    EXPECT_GE(viewer->ScaleHeight(), 4260 + 285) << "the button is inside the window";
    EXPECT_TRUE(viewer->client()->rect().contains(viewer->List1->geometry()))
        << "the list, its border and its scroll bar too";
    QTest::mouseClick(viewer->Command1, Qt::LeftButton);
    EXPECT_TRUE(viewer->isUnloaded());
}

} // namespace
