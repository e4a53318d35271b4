// Every window of the program, as a user meets it, painted in the program's own fonts: no text
// may be cut, elided or run over an edge, and no control may reach past its container. Run
// on the desktop (Xvfb with the real fonts) by the display test of clipped text.
#include "AppFixture.h"
#include "ClippedText.h"
#include "addressbook/AddressRecord.h"
#include "addressbook/addr1.h"
#include "addressbook/addr2.h"
#include "addressbook/addr3.h"
#include "bar/ClockLoop.h"
#include "bar/alarm.h"
#include "bar/util1.h"
#include "foundation/Placement.h"
#include "foundation/Startup.h"
#include "foundation/loadfrm.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/form2.h"
#include "maintenance/form5.h"
#include "maintenance/form9.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ThreeD.h"
#include "programs/getexe.h"
#include "setup/form3.h"
#include "sysinfo/aboutfor.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>

namespace kestrel::test {
namespace {

using namespace forms;

// A backup set where the backup program keeps its sets, as the file dialog offers it.
const QString kLongSet = QStringLiteral("/home/kestrel-user/.wine/drive_c/dos/Documents.set");

class ClippedTextCheck : public AppFixture
{
protected:
    void SetUp() override
    {
        // The program's own settings of a first start: no settings file.
        shared.VersionText = kVersionText;
        LoadSettings(app);
        // The screen the check runs on, as the real platform reads it.
        const QScreen* screen = QGuiApplication::primaryScreen();
        platform.twipsPerPixel = 1440.0 / screen->logicalDotsPerInchX();
        platform.screen = screen->size();
        QDir().mkpath(platform.programDir);
    }

    // Shows a window as its opener does and lets it settle: activated, laid out, painted.
    template <class W> W* shown(W* window, bool centred = true)
    {
        if (centred)
            PlaceForm(app, *window);
        window->showModeless();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // Activation fills some windows; one that shows without taking the keyboard (the
        // alarm) is painted all the same.
        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window, 2000);
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        return window;
    }

    // Everything of the window the user cannot see whole, one line each: its texts, and
    // unless left out its controls.
    static std::string cutOff(Form* window, bool controls = true)
    {
        std::vector<Clipping> found = clippedTexts(*window);
        if (controls)
            for (Clipping& c : controlsOutside(*window))
                found.push_back(std::move(c));
        std::string lines;
        for (const Clipping& c : found) {
            std::ostringstream line;
            line << c;
            lines += line.str() + '\n';
        }
        return lines;
    }

    void writeProgramFile(const QString& name, const QByteArray& content)
    {
        QFile f(QDir(platform.programDir).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(content), content.size());
    }

    void writeLog(const QString& name, int records)
    {
        QByteArray log;
        for (int i = records; i > 0; --i)
            log += logRecordOf(platform.now().date().addDays(-7 * i));
        writeProgramFile(name, log);
    }

    void writeBooks()
    {
        const auto entry = [](QStringList fields) {
            return QByteArray(makeAddressRecord(fields).bytes.data(), AddressRecord::kSize);
        };
        QByteArray yellow;
        yellow += entry({"Pat", "Wainwright", "1200 Pennsylvania Avenue", "Springfield", "IL",
                         "62701-1234", "555-1234", "(217) 555-0142 x1234", "555-4455", "555-0099"});
        yellow += entry({"Mary Ann", "Hollingsworth", "18 Elm Street", "Shelbyville", "IL", "62565",
                         "(217) 555-0142", "555-2323"});
        yellow += entry({"Bob", "Smith", "3 Oak Road", "Capital City", "IL", "62702", "555-7777"});
        writeProgramFile(QStringLiteral("address.yel"), yellow);
        writeProgramFile(QStringLiteral("address.whi"), yellow.left(AddressRecord::kSize));
    }

    Form2* duePrompt(const QString& runMode)
    {
        shared.RunMode = runMode;
        return shown(app.forms.load<Form2>(app));
    }

    addr1* addressList()
    {
        writeBooks();
        return shown(app.forms.load<addr1>(app));
    }
};

TEST_F(ClippedTextCheck, TheWindowsAreDrawnInTheFacesThatStandInForTheOldOnes)
{
    // Without them the check would measure other faces than the program shows.
    const std::pair<const char*, const char*> faces[] = {
        {"MS Sans Serif", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"MS Serif", "Liberation Serif"},
        {"Arial Narrow", "Liberation Sans Narrow"},
    };
    for (const auto& [face, installed] : faces) {
        EXPECT_EQ(QFontInfo(makeFont(QString::fromLatin1(face), 9.75, true)).family(),
                  QString::fromLatin1(installed))
            << face;
    }
    const QByteArray platformName = qgetenv("KESTREL_CHECK_PLATFORM");
    if (!platformName.isEmpty()) {
        EXPECT_EQ(QGuiApplication::platformName(), QString::fromLatin1(platformName));
    }
}

TEST_F(ClippedTextCheck, SplashWhileLoading)
{
    // The splash is looked at while the start-up sequence runs, as it shows then.
    std::string seen = "not painted";
    Loadfrm* splash = nullptr;
    StartupSteps steps;
    steps.createBar = [&]() -> Form* {
        seen = cutOff(splash);
        return nullptr;
    };
    splash = app.forms.load<Loadfrm>(app, steps);
    splash->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen != "not painted"; }));
    EXPECT_EQ(seen, "");
}

// The bar is a strip of a taller layout that the placement scales to the screen: its first
// row runs under its lower edge, the second row shows only when it is expanded and the icon
// surface lies below it. Its texts are checked; where its controls lie is the placement's.
TEST_F(ClippedTextCheck, BarCollapsedAndExpanded)
{
    auto* bar = app.forms.load<Form1>(app);
    PlaceForm(app, *bar);
    shown(bar, false);
    ClockLoop clock(app, *bar);
    for (std::int16_t mode : {1, 2, 3}) {
        shared.TimeDisplay = mode;
        clock.pass();
        EXPECT_EQ(cutOff(bar, false), "") << "clock mode " << mode;
    }
    bar->expandOrCollapse();
    QCoreApplication::processEvents();
    EXPECT_EQ(cutOff(bar, false), "");
}

TEST_F(ClippedTextCheck, AlarmWindow)
{
    shared.AlarmAt = 1945;
    Form* w = shown(app.forms.load<Form6>(app));
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, SetupDialogOfAFirstStart)
{
    Form3* w = shown(showSetupDialog(app));
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, SetupDialogWithABackupSetAndEveryHelpText)
{
    shared.BackupA_Set = kLongSet;
    Form3* w = shown(showSetupDialog(app));
    EXPECT_EQ(cutOff(w), "");
    for (Control* c : w->controls()) {
        if (!c->onMouseMove)
            continue;
        c->onMouseMove(0, 0, 0, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(cutOff(w), "") << "help of " << c->controlName().toStdString() << ": "
                                 << w->Panel3D1->Caption().toStdString();
    }
}

TEST_F(ClippedTextCheck, InformationWindowOnALongMountPoint)
{
    const QString mount = QStringLiteral("/media/kestrel-user/Backup Volume of 2026");
    platform.programDir = mount + QStringLiteral("/kestrel");
    platform.volumes.push_back(
        Volume{mount, QStringLiteral("sdb1"), QStringLiteral("ext4"), false});
    platform.volumeSpaces[mount] = 1234567890123LL;
    Form* w = shown(showAboutWindow(app));
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, ProgramSetupDialog)
{
    // The folder list starts in the current folder: one of usual names, not the build's.
    QTemporaryDir folders(QDir::tempPath() + QStringLiteral("/kt-XXXXXX"));
    ASSERT_TRUE(QDir(folders.path()).mkpath(QStringLiteral("Programs/Office")));
    QDir().mkpath(folders.filePath(QStringLiteral("Programs/Games")));
    const QString before = QDir::currentPath();
    QDir::setCurrent(folders.filePath(QStringLiteral("Programs")));
    shared.ProgramSlot = 3;
    Form* w = shown(app.forms.load<Form4>(app));
    QDir::setCurrent(before);
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, DuePromptOfEveryJobAndState)
{
    shared.BackupA_Set = kLongSet;
    shared.BackupH_Set = QStringLiteral("/home/kestrel-user/Letters and Pictures.set");
    writeLog(QStringLiteral("scan.inf"), 3);
    for (const char* runMode : {"SK", "BA", "BK"}) {
        for (std::int16_t due : {0, 99, 12}) {
            shared.ScanDue = shared.BackupADue = shared.BackupHDue = due;
            Form2* w = duePrompt(QString::fromLatin1(runMode));
            EXPECT_EQ(cutOff(w), "")
                << runMode << " due " << due << ": " << w->Label2->Caption().toStdString();
            destroyAllWindows();
        }
    }
}

TEST_F(ClippedTextCheck, DuePromptOnALogThatCannotBeReadOrHoldsNoDate)
{
    QDir(platform.programDir).mkpath(QStringLiteral("scan.inf"));
    shared.ScanDue = 12;
    Form2* w = duePrompt(QStringLiteral("SK"));
    EXPECT_EQ(cutOff(w), "") << w->Label2->Caption().toStdString();
    destroyAllWindows();

    writeProgramFile(QStringLiteral("Backaup.inf"), "2026-11-02not a date");
    shared.BackupADue = 12;
    w = duePrompt(QStringLiteral("BA"));
    EXPECT_EQ(cutOff(w), "") << w->Label2->Caption().toStdString();
}

TEST_F(ClippedTextCheck, IntervalDialog)
{
    duePrompt(QStringLiteral("SK"));
    Form* w = shown(app.forms.load<Form5>(app));
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, LogViewerWithRecords)
{
    writeLog(QStringLiteral("scan.inf"), 30);
    duePrompt(QStringLiteral("SK"));
    Form* w = shown(app.forms.load<Form8>(app));
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, AddressListOfBothBooksAndALetter)
{
    addr1* w = addressList();
    EXPECT_EQ(cutOff(w), "") << "Yellow Pages";
    w->Command3D3_Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(cutOff(w), "") << "White Pages";
    w->Command3D3_Click();
    w->Command3D1_Click(18); // "S"
    QCoreApplication::processEvents();
    EXPECT_EQ(cutOff(w), "") << "the letter S";
}

TEST_F(ClippedTextCheck, EditWindowForANewEntry)
{
    addressList()->Command3D2_Click();
    auto* w = static_cast<addr2*>(app.forms.find(QString::fromLatin1(addr2::kFormName)));
    ASSERT_NE(w, nullptr);
    shown(w, false);
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, EditWindowFilledForEditing)
{
    addr1* list = addressList();
    // The entry with every field filled.
    list->Command3D1_Click(22); // "W"
    list->Command3D4_Click(1);
    auto* w = static_cast<addr2*>(app.forms.find(QString::fromLatin1(addr2::kFormName)));
    ASSERT_NE(w, nullptr);
    shown(w, false);
    EXPECT_EQ(w->Text6->Text().trimmed(), QStringLiteral("555-1234"));
    EXPECT_EQ(cutOff(w), "");
}

TEST_F(ClippedTextCheck, Dialer)
{
    shared.ComPort = QStringLiteral("COM1");
    auto* w = app.forms.load<addr3>(app);
    w->Text1->setText(QStringLiteral("(217) 555-0142"));
    shown(w);
    EXPECT_EQ(cutOff(w), "");
}

} // namespace
} // namespace kestrel::test
