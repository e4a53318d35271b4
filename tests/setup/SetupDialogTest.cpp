/*
 * Drives the setup dialog with mouse, key and activation events and compares three places: its
 * controls, the values in shared that the program acts on, and the settings file. Opening and
 * activating the dialog fills the controls from shared; OK checks the time, writes four keys to
 * the file and only then changes shared, while Cancel drops the edits. A backup set takes another
 * path: a right press on its button asks for a file and stores it at once. File dialogs and
 * messages go to a fake platform that records them and plays back prepared answers. A closed
 * dialog is deleted later through the event queue, so tests that open it again flush that deletion
 * first.
 */
#include "AppFixture.h"
#include "FakePlatform.h"
#include "Windows.h"
#include "foundation/App.h"
#include "foundation/FailDevice.h"
#include "foundation/Startup.h"
#include "maintenance/form2.h"
#include "platform/RawBytes.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ThreeD.h"
#include "setup/SetupOptions.h"
#include "setup/form3.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// The guide's pages come with the help library, registered once its viewer is first used.
static void registerGuide()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands before
    // the ones below.
    Q_INIT_RESOURCE(help);
}

using namespace kestrel;
using kestrel::test::whenModal;

namespace {

class SetupDialogTest : public test::AppFixture
{
protected:
    // Runs before each test, so shared starts from the same defaults, for example exit option C
    // and time display 1. A test that needs other stored values writes the file and calls
    // LoadSettings again.
    void SetUp() override
    {
        // The values the start-up sequence loads when there is no settings file.
        LoadSettings(app);
    }

    // Opens the dialog as the bar's "?" button does and waits until it has been activated.
    Form3* open()
    {
        Form3* f = showSetupDialog(app);
        // Works out the caption that activation gives Command4: a fixed text when no set is
        // stored, otherwise the file name of the set, decoded from its raw bytes first. The button
        // shortens a name that is too wide, so this helper suits only sets whose name fits.
        const QString expected = shared.BackupA_Set.isEmpty()
                                     ? QStringLiteral("User Define Backup")
                                     : backupSetName(displayRawBytes(shared.BackupA_Set));
        // Activation comes through the event loop, so its effect has to be waited for. A timeout
        // marks the test as failed but still returns the dialog.
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->Command4->Caption() == expected; }))
            << "the dialog's activation";
        // Lets events that are still queued after activation run now, so that they cannot
        // overwrite what a test sets next.
        QCoreApplication::processEvents();
        return f;
    }

    // Returns an empty array both for a missing and for an empty file. Tests that must know that
    // no file was created ask QFile::exists instead.
    QByteArray settingsFile() const
    {
        QFile f(app.settings.filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // The fallback "(none)" tells a key that was never written from one stored with an empty
    // value.
    QString stored(const char* key) const
    {
        return app.settings.ReadSetting(QStringLiteral("Startup"), QString::fromLatin1(key),
                                        QStringLiteral("(none)"));
    }

    // Sends the move straight to the widget, without moving the real pointer. The handler has run
    // when this returns, so the help line can be read right after it.
    static void moveOver(QWidget* w)
    {
        const QPointF at(2, 2);
        QMouseEvent move(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    }

    // A backup button asks for its file during this call. A test therefore puts the answer into
    // platform.fileDialogAnswers beforehand; without one the choice counts as cancelled.
    static void rightPress(QWidget* w)
    {
        QTest::mousePress(w, Qt::RightButton);
        QTest::mouseRelease(w, Qt::RightButton);
    }

    // Asks the list of open forms, not the widget. A closed dialog leaves the list at once, but
    // the object itself lives until its deferred deletion is handled.
    bool isOpen() const { return app.forms.exists(QStringLiteral("Form3")); }

    // Replaces the whole file, and the content is on disk on return because the QFile closes as it
    // goes out of scope. A failed ASSERT here leaves only this helper, not the test that called
    // it.
    void writeSettingsFile(const QByteArray& content)
    {
        QFile f(app.settings.filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    // Every write fails from now on, as on a full disk.
    void failWrites()
    {
        // The filter wraps the device the settings write to, and stays in place until a test sets
        // an empty one. Reading through settingsFile is not affected, so the file can still be
        // compared afterwards.
        app.settings.setWriteFilter([](QIODevice& file) -> std::unique_ptr<QIODevice> {
            return std::make_unique<test::FailDevice>(file, 0);
        });
    }
};

TEST_F(SetupDialogTest, LooksAsDesignedAndIsCentred)
{
    Form3* f = open();
    EXPECT_EQ(f->Caption(), "Utility");
    EXPECT_EQ(f->tag(), "setup for,");
    EXPECT_EQ(f->BackColor(), QColor(192, 192, 192));
    EXPECT_EQ(f->borderStyle(), forms::Form::BorderStyle::Sizable);
    EXPECT_TRUE(f->hasCaptionBar());
    EXPECT_FALSE(f->hasControlBox());
    // Lower bounds are used for the size, while the position below is computed from the size the
    // window really has.
    EXPECT_GE(f->Width(), 5505);
    EXPECT_GE(f->Height(), 4785);
    // The help line begins at 4410 and is 330 high, as in the table below, so the inside of the
    // window has to reach at least 4740.
    EXPECT_GE(f->ScaleHeight(), 4410 + 330) << "the help line fits inside the window";
    EXPECT_GE(f->ScaleWidth(), 5475) << "across too";
    // Half the screen less half the window, on a screen of 9600 by 7200 twips: a window 5520 wide
    // would start at 4800 - 2760 = 2040.
    EXPECT_DOUBLE_EQ(f->Left(), 9600 / 2 - f->Width() / 2);
    EXPECT_DOUBLE_EQ(f->Top(), 7200 / 2 - f->Height() / 2);
    EXPECT_FALSE(f->windowIcon().isNull());

    // Rectangles are relative to the container in the same row. Option1 to Option3 lie over
    // Frame3D1 but belong to the client area, so they carry window coordinates, while Option3D1 to
    // Option3D3 are children of Frame3D2 and count from its corner. The tags are compared letter
    // by letter, spelling included.
    const struct
    {
        const char* name;
        QRectF twips;
        const char* container;
        const char* tag;
    } controls[] = {
        {"Label2", {105, 840, 1590, 540}, "Form3.client", ""},
        {"Text1", {1575, 420, 645, 330}, "Form3.client", "tiem for alarm"},
        {"Check3D1", {1785, 840, 645, 225}, "Form3.client", "am pm"},
        {"Frame3D1", {2520, 315, 2640, 1380}, "Form3.client", "exit options"},
        {"Option1", {2625, 630, 2445, 225}, "Form3.client", "reboot and start win"},
        {"Option2", {2625, 945, 2445, 225}, "Form3.client", "restart win"},
        {"Option3", {2625, 1260, 2445, 225}, "Form3.client", "exit win"},
        {"Frame3D2", {2625, 1890, 2325, 1275}, "Form3.client", "tiem options"},
        {"Option3D1", {105, 315, 1275, 330}, "Frame3D2", "hh:mm  am"},
        // Narrower than designed, so as to end inside the frame.
        {"Option3D2", {105, 630, 2160, 225}, "Frame3D2", "day min dd"},
        {"Option3D3", {105, 945, 2160, 225}, "Frame3D2", "24:00"},
        {"Frame3D3", {2625, 3255, 2325, 855}, "Form3.client", ""},
        {"Combo1", {315, 315, 1800, 360}, "Frame3D3", "select comport"},
        {"Command3", {105, 1575, 2220, 495}, "Form3.client", "scansetup"},
        {"Command4", {105, 2205, 2220, 495}, "Form3.client", "user define bakcA"},
        {"Command8", {105, 2835, 2220, 495}, "Form3.client", "backup user define "},
        {"Command10", {315, 3465, 1800, 435}, "Form3.client", "ok button"},
        {"Command1", {315, 3990, 855, 330}, "Form3.client", "about form"},
        {"Command9", {1260, 3990, 855, 330}, "Form3.client", "cancel"},
        {"Panel3D1", {0, 4410, 5475, 330}, "Form3.client", "help panel"},
    };
    for (const auto& c : controls) {
        forms::Control* control = f->control(QString::fromLatin1(c.name));
        // The control is dereferenced in the next checks, so a missing one has to end the test
        // here.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        EXPECT_EQ(control->widget()->parentWidget()->objectName(), QString::fromLatin1(c.container))
            << c.name;
        EXPECT_EQ(control->tag(), QString::fromLatin1(c.tag)) << c.name;
    }
    // Label1 has no row in the table above. What is required of it is that its text fits, measured
    // in the font the label really uses.
    for (forms::Label* label : {f->Label1, f->Label2}) {
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->Caption()))
            << "not cut off: " << label->Caption().toStdString();
        EXPECT_GE(label->height(), label->fontMetrics().height()) << label->Caption().toStdString();
    }
    EXPECT_GE(f->Label2->font().pointSizeF(), 20);
    EXPECT_EQ(f->Label1->Caption(), "Set");
    EXPECT_EQ(f->Label2->Caption(), "Alarm");
    EXPECT_EQ(f->Check3D1->Caption(), "PM");
    EXPECT_EQ(f->Frame3D1->Caption(), "EXIT Options");
    EXPECT_EQ(f->Option1->Caption(), "Reboots and Starts Win");
    EXPECT_EQ(f->Option2->Caption(), "Restarts Windows");
    EXPECT_EQ(f->Option3->Caption(), "Exits Windows");
    EXPECT_EQ(f->Frame3D2->Caption(), "TIME Options");
    EXPECT_EQ(f->Option3D1->Caption(), "   12:00 PM");
    EXPECT_EQ(f->Option3D2->Caption(), "   DAY MON 31");
    EXPECT_EQ(f->Option3D3->Caption(), "   24:00:00");
    EXPECT_EQ(f->Frame3D3->Caption(), "Phone Dialer");
    EXPECT_EQ(f->Command3->Caption(), "ScanDrive Setup ");
    EXPECT_EQ(f->Command8->Caption(), "'User Define Backup'") << "the stored set, apostrophes too";
    EXPECT_EQ(f->Command10->Caption(), "OK");
    EXPECT_EQ(f->Command1->Caption(), "About...");
    EXPECT_EQ(f->Command9->Caption(), "Cancel");
    EXPECT_EQ(f->Panel3D1->Caption(), "Move over Controls for HELP !");
    EXPECT_EQ(f->Combo1->Text(), "Not Setup");
    // "Not Setup" is shown as text but is no entry of the list, so it can be seen only while no
    // port has been picked.
    QStringList items;
    for (int i = 0; i < f->Combo1->ListCount(); ++i)
        items << f->Combo1->List(i);
    EXPECT_EQ(items, (QStringList{"COM1", "COM2", "COM3", "COM4"}));
}

TEST_F(SetupDialogTest, TheTabOrderIsTheDesignedOne)
{
    // The position of a name in this list is the TabIndex expected of that control, labels and
    // frames included, although those never take the focus in the walk below.
    Form3* f = open();
    const QStringList order{
        "Command3", "Command4",  "Command8",  "Command1", "Command9",  "Option1",   "Option2",
        "Option3",  "Command10", "Frame3D1",  "Frame3D2", "Option3D1", "Option3D3", "Text1",
        "Label2",   "Label1",    "Option3D2", "Check3D1", "Panel3D1",  "Frame3D3",  "Combo1"};
    for (int i = 0; i < order.size(); ++i)
        EXPECT_EQ(f->control(order[i])->TabIndex(), i) << order[i].toStdString();

    // Tab goes through the controls that take the focus, an option group at its chosen one.
    QApplication::setActiveWindow(f);
    // The walk meets the focusable controls in the order of the list above. Of each option group
    // only the chosen button is a stop: Option3 for exit option C and Option3D1 for time display
    // 1. Ten steps end before Combo1, which has the last index.
    f->Command3->SetFocus();
    QStringList visited;
    for (int i = 0; i < 10; ++i) {
        QWidget* focus = QApplication::focusWidget();
        forms::Control* c = focus ? f->controlOf(focus) : nullptr;
        // A focused widget that belongs to no control is noted as a question mark, so that the
        // comparison below shows where the walk went astray.
        visited << (c ? c->controlName() : QStringLiteral("?"));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(visited, (QStringList{"Command3", "Command4", "Command8", "Command1", "Command9",
                                    "Option3", "Command10", "Option3D1", "Text1", "Check3D1"}));
}

// The alarm time as the box shows it, and OK without a change stores the same value again.
TEST_F(SetupDialogTest, EveryAlarmTimeIsShownAndComesBackThroughOk)
{
    // 2405 and 9999 are no times of day, yet OK accepts them here because the user changed nothing
    // and the dialog keeps the value it was opened with. Typed by hand, the same figures are
    // refused.
    const struct
    {
        std::int16_t alarmAt;
        const char* text;
        bool pm;
    } cases[] = {
        {0, "00:00", false},    {5, "00:05", false},    {730, "07:30", false},
        {1200, "12:00", false}, {1230, "12:30", false}, {1259, "12:59", false},
        {1300, "01:00", true},  {1930, "07:30", true},  {2359, "11:59", true},
        {2400, "24:00", false}, {2405, "24:05", false}, {9999, "99:99", false},
    };
    for (const auto& c : cases) {
        shared.AlarmAt = c.alarmAt;
        Form3* f = open();
        EXPECT_EQ(f->Text1->Text(), QString::fromLatin1(c.text)) << c.alarmAt;
        EXPECT_EQ(f->Check3D1->Value(), c.pm ? 1 : 0) << c.alarmAt;
        QTest::mouseClick(f->Command10, Qt::LeftButton);
        EXPECT_FALSE(isOpen()) << c.alarmAt;
        EXPECT_EQ(shared.AlarmAt, c.alarmAt);
        EXPECT_EQ(stored("AlarmTime"), QString::number(c.alarmAt));
        EXPECT_TRUE(platform.messages.empty()) << c.alarmAt;
        // Closing only queues the deletion of the dialog, and this loop never goes back to an
        // event loop that would carry it out. Without the flush the old object would still be
        // around when the next case opens a dialog.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SetupDialogTest, DigitsOvertypeTheMaskAndEverythingElseIsDiscarded)
{
    Form3* f = open();
    // The focus can only move into a window that is active, so this has to come before SetFocus.
    QApplication::setActiveWindow(f);
    f->Text1->SetFocus();
    ASSERT_TRUE(f->Text1->hasFocus());
    // Taking the focus resets the position to 1 and selects the first character. The two belong
    // together: a typed digit replaces the selection, and the position decides what is selected
    // next.
    EXPECT_EQ(shared.AlarmDigitPos, 1);
    EXPECT_EQ(f->Text1->SelStart(), 0);
    EXPECT_EQ(f->Text1->SelLength(), 1);

    QTest::keyClicks(f->Text1, "0845");
    EXPECT_EQ(f->Text1->Text(), "08:45");
    EXPECT_EQ(f->Text1->SelStart(), 0) << "back at the first hour digit";
    QTest::keyClicks(f->Text1, "1");
    EXPECT_EQ(f->Text1->Text(), "18:45") << "a fifth digit overwrites the first";
    // The digit went to position 1, so the next one is position 2, which is index 1 in the text.
    EXPECT_EQ(f->Text1->SelStart(), 1);

    QTest::keyClicks(f->Text1, "aZ: -");
    QTest::keyClick(f->Text1, Qt::Key_Backspace);
    EXPECT_EQ(f->Text1->Text(), "18:45") << "letters and Backspace are discarded";
    // Discarded keys must not move the position either. The 9 still lands on the second character
    // and turns 18:45 into 19:45.
    QTest::keyClicks(f->Text1, "9");
    EXPECT_EQ(f->Text1->Text(), "19:45");
    EXPECT_EQ(f->Text1->Text().size(), 5);
}

// A click into the time box selects the first digit, as Tab does, so that typing overtypes the
// mask from its start.
TEST_F(SetupDialogTest, AClickIntoTheTimeBoxSelectsTheFirstDigit)
{
    shared.AlarmAt = 2400;
    Form3* f = open();
    QApplication::setActiveWindow(f);
    // The focus starts elsewhere, so that it is the click that brings it into the time box.
    f->Command3->SetFocus();
    ASSERT_EQ(f->Text1->Text(), "24:00");
    // The click lands near the right edge, where a plain text box would put the cursor behind the
    // last character. Typing there would add to the mask instead of replacing its digits.
    QTest::mouseClick(f->Text1, Qt::LeftButton, {},
                      QPoint(f->Text1->width() - 4, f->Text1->height() / 2));
    ASSERT_TRUE(f->Text1->hasFocus());
    EXPECT_EQ(f->Text1->SelStart(), 0);
    EXPECT_EQ(f->Text1->SelLength(), 1);
    QTest::keyClicks(f->Text1, "0845");
    EXPECT_EQ(f->Text1->Text(), "08:45");
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_TRUE(platform.messages.empty());
    // The time is stored as a number, so the leading zero of 08:45 is gone.
    EXPECT_EQ(stored("AlarmTime"), "845");
}

TEST_F(SetupDialogTest, TheDigitPositionIsKeptBetweenOpenings)
{
    Form3* f = open();
    QApplication::setActiveWindow(f);
    f->Text1->SetFocus();
    QTest::keyClicks(f->Text1, "07");
    // The first digit moves the position from 1 to 2 and the second from 2 to 4, past the colon.
    // It is held in shared and not in the dialog, so closing the window does not reset it.
    EXPECT_EQ(shared.AlarmDigitPos, 4);
    QTest::mouseClick(f->Command9, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(isOpen());
    // The next opening's Activate changes the text, and that change moves the position on.
    shared.AlarmAt = 730;
    EXPECT_EQ(open()->Text1->Text(), "07:30");
    // One change of the text is one step, from 4 to 5. Taking the focus would set it back to 1,
    // but the time box has not been given the focus in this opening.
    EXPECT_EQ(shared.AlarmDigitPos, 5);
}

TEST_F(SetupDialogTest, OkStoresWhatTheBoxAndThePmBoxSay)
{
    // Each typed text fills the mask from its first digit, and the PM box is set afterwards. 0730
    // with PM gives 730 + 1200 = 1930, and 1215 gives the same value with and without it.
    const struct
    {
        const char* typed;
        bool pm;
        std::int16_t alarmAt;
    } cases[] = {
        {"0730", true, 1930},  {"1215", true, 1215}, {"1215", false, 1215},
        {"1930", false, 1930}, {"0000", true, 0},    {"0001", false, 1},
    };
    for (const auto& c : cases) {
        // Starts each case from 00:00, so that a value left by the case before cannot pass for the
        // result of this one.
        shared.AlarmAt = 0;
        Form3* f = open();
        QApplication::setActiveWindow(f);
        f->Text1->SetFocus();
        QTest::keyClicks(f->Text1, c.typed);
        f->Check3D1->setValue(c.pm ? 1 : 0);
        QTest::mouseClick(f->Command10, Qt::LeftButton);
        EXPECT_FALSE(isOpen()) << c.typed;
        EXPECT_EQ(shared.AlarmAt, c.alarmAt) << c.typed << (c.pm ? " PM" : "");
        EXPECT_EQ(stored("AlarmTime"), QString::number(c.alarmAt)) << c.typed;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_TRUE(platform.messages.empty());
}

TEST_F(SetupDialogTest, ATimeThatIsNoTimeOfDayIsRefusedAndNothingIsWritten)
{
    shared.AlarmAt = 730;
    // Each row breaks another rule: hours and minutes out of range, minutes of 60, a time past
    // 24:00, a text that is too short, and an hour above 12 together with PM.
    const struct
    {
        const char* typed;
        bool pm;
        bool deleteOne;
    } cases[] = {
        {"9999", false, false}, {"0760", false, false},
        {"2405", false, false}, {"0100", false, true}, // a character deleted: no longer dd:dd
        {"1930", true, false},
    };
    for (const auto& c : cases) {
        Form3* f = open();
        QApplication::setActiveWindow(f);
        f->Text1->SetFocus();
        QTest::keyClicks(f->Text1, c.typed);
        // Delete does reach the text, unlike Backspace. Taking the second character out of 01:00
        // leaves 0:00, whose hour has one digit too few.
        if (c.deleteOne) {
            f->Text1->setSelStart(1);
            f->Text1->setSelLength(1);
            QTest::keyClick(f->Text1, Qt::Key_Delete);
        }
        f->Check3D1->setValue(c.pm ? 1 : 0);
        // Changes a second setting that is valid by itself. If OK stored the settings one after
        // the other before checking the time, exit option A would turn up in shared or in the
        // file.
        f->Option1->setValue(true);
        // The messages of earlier cases would otherwise be counted in the check for exactly one.
        platform.messages.clear();
        QTest::mouseClick(f->Command10, Qt::LeftButton);
        ASSERT_EQ(platform.messages.size(), 1u) << c.typed;
        EXPECT_TRUE(platform.messages[0].text.contains("not a time of day"))
            << platform.messages[0].text.toStdString();
        EXPECT_TRUE(isOpen()) << "the dialog stays open: " << c.typed;
        EXPECT_TRUE(settingsFile().isEmpty()) << "nothing is written: " << c.typed;
        EXPECT_EQ(shared.AlarmAt, 730);
        EXPECT_EQ(shared.Exit_Option, "C") << "nothing is changed";
        // The refused dialog is still open, so it has to be cancelled before the next case can
        // start with a new one.
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SetupDialogTest, OkWritesItsFourKeysInOrder)
{
    shared.AlarmAt = 1930;
    shared.Exit_Option = QStringLiteral("B");
    shared.TimeDisplay = 3;
    shared.ComPort = QStringLiteral("COM3");
    Form3* f = open();
    // Shows that the values put into shared reached the controls. Only the exit option is then
    // changed, so the other three lines of the file must be what was loaded.
    EXPECT_TRUE(f->Option2->Value());
    EXPECT_TRUE(f->Option3D3->Value());
    EXPECT_EQ(f->Combo1->Text(), "COM3");
    f->Option1->setValue(true);
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    // Compares the whole file, which fixes the order of the keys and also proves that OK writes no
    // other setting, such as the backup sets.
    EXPECT_EQ(settingsFile(), "[Startup]\nExit_Option=A\nTime_Display=3\nAlarmTime=1930\n"
                              "ComPort=COM3\n");
    EXPECT_EQ(shared.Exit_Option, "A");
    EXPECT_FALSE(isOpen());
}

// A save that fails changes nothing: not the file, not what the program acts on, not the
// dialog, which stays open with the user's choices; the user is told once what was not saved
// and why.
TEST_F(SetupDialogTest, AFailedSaveOfOkChangesNothingAndIsToldOnce)
{
    // The file has no ComPort line, so shared.ComPort starts out empty. It has to be empty again
    // after the failure, although COM2 was picked.
    const QByteArray before("[Startup]\nExit_Option=C\nTime_Display=1\nAlarmTime=730\n");
    writeSettingsFile(before);
    LoadSettings(app);
    Form3* f = open();
    f->Option2->setValue(true);
    f->Option3D3->setValue(true);
    f->Combo1->setListIndex(1);
    // Set only after the dialog is open and the choices are made, so that the save by OK is the
    // first write to fail.
    failWrites();
    QTest::mouseClick(f->Command10, Qt::LeftButton);

    // One message that names four keys shows that they are saved as a unit. Four separate writes
    // could leave the file half changed and tell the user four times.
    ASSERT_EQ(platform.messages.size(), 1u) << "one message for the four keys";
    const QString text = platform.messages[0].text;
    for (const char* key : {"Exit_Option", "Time_Display", "AlarmTime", "ComPort"})
        EXPECT_TRUE(text.contains(QLatin1String(key))) << key << ": " << text.toStdString();
    EXPECT_TRUE(text.contains("No space left on device")) << text.toStdString();
    EXPECT_TRUE(isOpen()) << "the dialog stays open";
    EXPECT_TRUE(f->Option2->Value()) << "with the user's choices";
    EXPECT_TRUE(f->Option3D3->Value());
    EXPECT_EQ(f->Combo1->Text(), "COM2");
    EXPECT_EQ(settingsFile(), before);
    EXPECT_EQ(shared.Exit_Option, "C") << "the exit button acts on what the file says";
    EXPECT_EQ(shared.TimeDisplay, 1);
    EXPECT_EQ(shared.AlarmAt, 730);
    EXPECT_EQ(shared.ComPort, "");

    // Once the file can be written, the same OK saves all four keys at once.
    app.settings.setWriteFilter({});
    platform.messages.clear();
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_TRUE(platform.messages.empty());
    EXPECT_FALSE(isOpen());
    // The existing lines keep their places, the alarm time that was not touched keeps its value,
    // and the new key is added at the end.
    EXPECT_EQ(settingsFile(), "[Startup]\nExit_Option=B\nTime_Display=3\nAlarmTime=730\n"
                              "ComPort=COM2\n");
    EXPECT_EQ(shared.Exit_Option, "B");
    EXPECT_EQ(shared.ComPort, "COM2");
}

TEST_F(SetupDialogTest, AReopenedDialogAfterAFailedSaveShowsWhatTheFileSays)
{
    writeSettingsFile("[Startup]\nExit_Option=C\n");
    LoadSettings(app);
    Form3* f = open();
    f->Option2->setValue(true);
    failWrites();
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    // The failed OK left the dialog open. Cancel closes it, so that the next opening builds its
    // controls from shared again and not from the choices that were never saved.
    QTest::mouseClick(f->Command9, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(isOpen());
    f = open();
    EXPECT_TRUE(f->Option3->Value()) << "\"Exits Windows\", as stored";
    EXPECT_FALSE(f->Option2->Value());
}

TEST_F(SetupDialogTest, ABackupSetThatCannotBeSavedIsNotTaken)
{
    const QString chosen = platform.root.filePath("sets/monthly.set");
    // One answer for each of the two right presses below; the first is used up by the attempt that
    // fails.
    platform.fileDialogAnswers = {chosen, chosen};
    Form3* f = open();
    failWrites();
    rightPress(f->Command4);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains("BackupA_Set"));
    EXPECT_TRUE(platform.messages[0].text.contains("No space left on device"));
    // The set is taken over only after it has been written. If shared or the caption changed
    // first, the program would use a set that is gone after the next start.
    EXPECT_EQ(shared.BackupA_Set, "'User Define Backup'");
    EXPECT_EQ(f->Command4->Caption(), "'User Define Backup'");
    EXPECT_FALSE(QFile::exists(app.settings.filePath()));

    app.settings.setWriteFilter({});
    rightPress(f->Command4);
    // The list was not cleared, so a count that is still 1 means that the second attempt gave no
    // message.
    EXPECT_EQ(platform.messages.size(), 1u);
    EXPECT_EQ(shared.BackupA_Set, chosen);
    EXPECT_EQ(f->Command4->Caption(), "monthly.set") << "the button shows the set's file name";
    EXPECT_EQ(stored("BackupA_Set"), chosen);
}

TEST_F(SetupDialogTest, WithNoPortPickedOkStoresNotSetup)
{
    // An empty port shows as "Not Setup", and OK stores the text it finds in the box. The setting
    // therefore changes from empty to that text even though the user picked nothing.
    shared.ComPort.clear();
    Form3* f = open();
    EXPECT_EQ(f->Combo1->Text(), "Not Setup");
    QTest::keyClicks(f->Combo1, "COM9");
    EXPECT_EQ(f->Combo1->Text(), "Not Setup") << "typing into the port list is discarded";
    ASSERT_NE(f->Combo1->lineEdit(), nullptr);
    // Everything is selected, so that a single Delete that got through would empty the box. The
    // keys go to the inner line edit, because that is where an editable combo box handles them.
    f->Combo1->lineEdit()->selectAll();
    QTest::keyClick(f->Combo1->lineEdit(), Qt::Key_Delete);
    QTest::keyClick(f->Combo1->lineEdit(), Qt::Key_Backspace);
    EXPECT_EQ(f->Combo1->Text(), "Not Setup") << "nor can it be deleted";
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_EQ(shared.ComPort, "Not Setup");
    EXPECT_EQ(stored("ComPort"), "Not Setup");
}

TEST_F(SetupDialogTest, APortPickedFromTheListIsStored)
{
    shared.ComPort = QStringLiteral("COM5");
    Form3* f = open();
    // The stored port is not shown when the list does not offer it. Indexes count from 0, so the
    // pick below is COM2.
    EXPECT_EQ(f->Combo1->Text(), "Not Setup") << "COM5 is not in the list";
    f->Combo1->setListIndex(1);
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_EQ(stored("ComPort"), "COM2");
}

// Every exit setting and clock mode shows its button and comes back through OK; a value
// outside the lists leaves the designed choice, which OK then stores.
TEST_F(SetupDialogTest, OptionsComeBackThroughOk)
{
    // Buttons are counted from 1. The last three rows all end at the third button, and OK then
    // replaces the odd value with C in shared and in the file.
    const struct
    {
        const char* exitOption;
        int exitButton;
        const char* exitStored;
    } exits[] = {{"A", 1, "A"}, {"B", 2, "B"}, {"C", 3, "C"},
                 {"c", 3, "C"}, {"", 3, "C"},  {"X", 3, "C"}};
    for (const auto& c : exits) {
        shared.Exit_Option = QString::fromLatin1(c.exitOption);
        Form3* f = open();
        forms::OptionButton* buttons[] = {f->Option1, f->Option2, f->Option3};
        // Looks at the whole group, so that exactly one button may be set and the designed choice
        // does not stay on beside the stored one.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->Value(), i + 1 == c.exitButton) << c.exitOption << " " << i;
        QTest::mouseClick(f->Command10, Qt::LeftButton);
        EXPECT_EQ(shared.Exit_Option, QString::fromLatin1(c.exitStored));
        EXPECT_EQ(stored("Exit_Option"), QString::fromLatin1(c.exitStored));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The modes 0, 7 and -1 have no button of their own. The first one stays chosen, and OK turns
    // the stored mode into 1.
    const struct
    {
        std::int16_t timeDisplay;
        int button;
        std::int16_t storedMode;
    } modes[] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 1, 1}, {7, 1, 1}, {-1, 1, 1}};
    for (const auto& c : modes) {
        shared.TimeDisplay = c.timeDisplay;
        Form3* f = open();
        forms::Option3D* buttons[] = {f->Option3D1, f->Option3D2, f->Option3D3};
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(buttons[i]->Value(), i + 1 == c.button) << c.timeDisplay << " " << i;
        QTest::mouseClick(f->Command10, Qt::LeftButton);
        EXPECT_EQ(shared.TimeDisplay, c.storedMode);
        EXPECT_EQ(stored("Time_Display"), QString::number(c.storedMode));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SetupDialogTest, CancelStoresNothing)
{
    shared.AlarmAt = 1930;
    Form3* f = open();
    QApplication::setActiveWindow(f);
    // Edits the time, the exit option and the clock mode, so that each of the three comparisons
    // below has something to lose.
    f->Text1->SetFocus();
    QTest::keyClicks(f->Text1, "0615");
    f->Option1->setValue(true);
    f->Option3D2->setValue(true);
    QTest::mouseClick(f->Command9, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(shared.AlarmAt, 1930);
    EXPECT_EQ(shared.Exit_Option, "C");
    EXPECT_EQ(shared.TimeDisplay, 1);
    // Shared starts from defaults and no file exists yet, so even a save of unchanged values would
    // give itself away by creating one.
    EXPECT_FALSE(QFile::exists(app.settings.filePath()));
}

TEST_F(SetupDialogTest, AboutOpensTheInformationWindowAndClosesTheDialog)
{
    Form3* f = open();
    QTest::mouseClick(f->Command1, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    // The information window is looked up by name among the open forms, because the click hands
    // back no pointer to it. The lookup must succeed before the window is used.
    forms::Form* about = app.forms.find(QStringLiteral("Aboutfrm"));
    ASSERT_NE(about, nullptr);
    EXPECT_TRUE(about->isVisible());
    EXPECT_FALSE(QFile::exists(app.settings.filePath())) << "nothing is stored";
}

TEST_F(SetupDialogTest, HelpTextsFollowTheMouse)
{
    // The two backup buttons are given different states on purpose: without a set the help
    // explains how to define one, with a set it puts the whole path into the sentence.
    shared.BackupA_Set.clear();
    shared.BackupH_Set = QStringLiteral("/home/ann/full.set");
    Form3* f = open();
    // The client area has to stay the last row, because the check after the loop expects its text
    // to be still standing.
    const struct
    {
        QWidget* over;
        const char* text;
    } cases[] = {
        {f->Command10, "Saves current Settings !"},
        {f->Command9, "Closes this Form !"},
        {f->Command1, "Show the About! Form"},
        {f->Command3, "Lets you set up your ScanDrive Options !"},
        {f->Command4, "Click Right Mousebutton to Define Backup"},
        {f->Command8, "Lets you setup your /home/ann/full.set Options !"},
        {f->Frame3D1, "Options for the EXIT Button"},
        {f->Frame3D2, "Time Display Options"},
        {f->Option1, "Reboots your Computer and then Restarts Windows !"},
        {f->Option2, "Exits Windows and then Restarts Windows !"},
        {f->Option3, "Exits Windows !"},
        {f->Option3D1, "Show the  12 hour Clock with AM/PM"},
        {f->Option3D2, "Shows the date in DAY MONTH DATE !"},
        {f->Option3D3, "Show the 24 Hour Clock !"},
        {f->Check3D1, "Click for Pm !"},
        {f->Text1, "Insert the time for your Alarm then choose AM or Pm !"},
        {f->client(), "Move above Controls for HELP !"},
    };
    for (const auto& c : cases) {
        moveOver(c.over);
        EXPECT_EQ(f->Panel3D1->Caption(), QString::fromLatin1(c.text)) << c.text;
    }
    moveOver(f->Combo1);
    moveOver(f->Label2);
    EXPECT_EQ(f->Panel3D1->Caption(), "Move above Controls for HELP !")
        << "controls without a text keep the last one";
    // BackupH_Set still holds the path at this point. The hint for an undefined set appears all
    // the same, so the help follows the caption of the button and not the stored value.
    f->Command8->setCaption(QStringLiteral("User Define Backup"));
    moveOver(f->Command8);
    EXPECT_EQ(f->Panel3D1->Caption(), "Click RightMouse button to Define Backup");
}

TEST_F(SetupDialogTest, TheTimeOptionsAndTheHelpLineLieInsideTheirContainers)
{
    Form3* f = open();
    // The inside of the frame leaves out its drawn edge, and the position of an option counts from
    // the same corner. Option3D2 reaches 105 + 2160 = 2265 of the 2325 twips of the frame's width.
    for (forms::Option3D* option : {f->Option3D1, f->Option3D2, f->Option3D3})
        EXPECT_TRUE(f->Frame3D2->insideRect().contains(option->geometry()))
            << option->Caption().toStdString() << " ends inside the frame's edge";
    EXPECT_TRUE(f->client()->rect().contains(f->Panel3D1->geometry()))
        << "the help line lies inside the window";
}

TEST_F(SetupDialogTest, ABackupButtonShowsTheSetsFileNameAndItsHelpTheWholeSet)
{
    const QString longSet = QStringLiteral("/home/kestrel-user/.wine/drive_c/dos/Documents.set");
    shared.BackupA_Set = longSet;
    // The name is what follows the last backslash here and the last slash in the other set, so
    // both kinds of path have to be split.
    shared.BackupH_Set = QStringLiteral("C:\\DOS\\ASSIST.SET");
    Form3* f = open();
    EXPECT_EQ(f->Command4->Caption(), "Documents.set");
    EXPECT_EQ(f->Command8->Caption(), "ASSIST.SET") << "a set chosen under Windows";
    const QFontMetrics shown(f->Command4->font());
    // Measures the caption in the font of the button against the room it really has, since the
    // width of a text differs from one machine to the next.
    EXPECT_LE(shown.horizontalAdvance(f->Command4->Caption()), f->Command4->captionRect().width());

    // The whole set in the help line: in a smaller face, shortened in its middle only where even
    // that is too narrow, so that the file's name and the words around it stay.
    moveOver(f->Command8);
    EXPECT_EQ(f->Panel3D1->Caption(),
              QStringLiteral("Lets you setup your C:\\DOS\\ASSIST.SET Options !"));
    moveOver(f->Command4);
    const QString help = f->Panel3D1->Caption();
    EXPECT_TRUE(help.startsWith(QStringLiteral("Lets you setup your /home/")))
        << help.toStdString();
    EXPECT_TRUE(help.endsWith(QStringLiteral("/Documents.set Options !"))) << help.toStdString();
    EXPECT_LE(QFontMetrics(f->Panel3D1->font()).horizontalAdvance(help),
              f->Panel3D1->captionRect().width());
    // The face is made smaller only down to this size. A text that is still too wide is shortened
    // instead, so the line stays readable.
    EXPECT_GE(f->Panel3D1->font().pointSizeF(), 8.25);

    // A name too long for its button is shortened in its middle too.
    shared.BackupA_Set = QStringLiteral("/home/ann/The backup of every letter and picture.set");
    // Removes the open dialog at once, so that the next call builds a new one for the longer name.
    test::destroyAllWindows();
    // The helper open() would wait in vain here: it expects the full file name, and this caption
    // is shortened. The wait below therefore only asks that the caption is no longer the designed
    // one.
    f = showSetupDialog(app);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->Command4->Caption() != "User Define Backup"; }));
    const QString caption = f->Command4->Caption();
    // Which letters are dropped depends on the font, so only the two ends are fixed: the beginning
    // of the name and its extension.
    EXPECT_TRUE(caption.startsWith(QStringLiteral("The ")) &&
                caption.endsWith(QStringLiteral(".set")))
        << caption.toStdString();
    EXPECT_LE(QFontMetrics(f->Command4->font()).horizontalAdvance(caption),
              f->Command4->captionRect().width());
}

TEST_F(SetupDialogTest, TheGuideNamesTheBackupButtonsAndTheirHelpAsAFirstStartShowsThem)
{
    // The page can be opened under its resource path only after this registration.
    registerGuide();
    QFile page(QStringLiteral(":/help/setup.html"));
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString guide = QString::fromUtf8(page.readAll());
    // Looks for the text together with its quotes and the tags on both sides, so that a caption
    // which is merely part of a longer sentence in the guide does not count.
    const auto quoted = [&guide](const QString& text) {
        return guide.contains(QStringLiteral("<span class=\"say\">\"") + text +
                              QStringLiteral("\"</span>"));
    };
    // Nothing is changed in shared before opening, so the buttons show what a user sees without a
    // settings file. A change to a default caption or help text has to be made in the guide as
    // well.
    Form3* f = open();
    for (forms::CommandButton* button : {f->Command4, f->Command8}) {
        EXPECT_TRUE(quoted(button->Caption())) << button->Caption().toStdString();
        moveOver(button);
        EXPECT_TRUE(quoted(f->Panel3D1->Caption())) << f->Panel3D1->Caption().toStdString();
    }
}

TEST_F(SetupDialogTest, ABackupSetChosenIsStoredAtOnceAndSurvivesCancel)
{
    const QString setA = platform.root.filePath("sets/monthly.set");
    const QString setH = platform.root.filePath("sets/home.set");
    // The answers are used in this order: the first right press takes setA, the second setH.
    platform.fileDialogAnswers = {setA, setH};
    Form3* f = open();
    rightPress(f->Command4);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(platform.fileDialogs[0].title, "Choose any backup set...");
    EXPECT_EQ(platform.fileDialogs[0].filters, QStringList{"Backup Set (*.set)"});
    EXPECT_EQ(f->Command4->Caption(), "monthly.set");
    EXPECT_EQ(shared.BackupA_Set, setA);
    // OK has not been pressed yet, so the right press itself must have written the key.
    EXPECT_EQ(stored("BackupA_Set"), setA);
    rightPress(f->Command8);
    EXPECT_EQ(shared.BackupH_Set, setH);
    EXPECT_EQ(stored("BackupH_Set"), setH);

    QTest::mouseClick(f->Command9, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(stored("BackupA_Set"), setA) << "still stored after Cancel";
    EXPECT_EQ(stored("BackupH_Set"), setH);
    // The missing alarm key shows that the file holds only what the two right presses stored.
    EXPECT_EQ(stored("AlarmTime"), "(none)") << "Cancel wrote nothing else";
}

TEST_F(SetupDialogTest, AStoredSetWithBytesThatAreNotUtf8IsShownAsWindows1252)
{
    QFile file(app.settings.filePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The byte fc on its own is not valid UTF-8, while in Windows-1252 it is the letter u with two
    // dots. The escape ends at the full stop; a hexadecimal digit right after it would be read as
    // part of the same number.
    file.write("[Startup]\nBackupA_Set=/home/ann/Sicherung_\xfc.set\n");
    // The file object lives on to the end of the test, so without this call the text could still
    // be in its buffer when the settings are loaded.
    file.close();
    LoadSettings(app);
    Form3* f = open();
    EXPECT_EQ(f->Command4->Caption(), QStringLiteral("Sicherung_\u00fc.set"));
    moveOver(f->Command4);
    EXPECT_EQ(f->Panel3D1->Caption(),
              QStringLiteral("Lets you setup your /home/ann/Sicherung_\u00fc.set Options !"));
}

TEST_F(SetupDialogTest, ACancelledChoiceChangesNothing)
{
    Form3* f = open();
    // No answer was prepared, so the file dialog is opened and recorded but returns no choice. The
    // recorded entry proves that the press did ask.
    rightPress(f->Command4);
    ASSERT_EQ(platform.fileDialogs.size(), 1u);
    EXPECT_EQ(f->Command4->Caption(), "'User Define Backup'");
    EXPECT_EQ(shared.BackupA_Set, "'User Define Backup'");
    EXPECT_FALSE(QFile::exists(app.settings.filePath()));
}

TEST_F(SetupDialogTest, ABackupSetThatOneSettingsLineCannotHoldIsRefused)
{
    // The settings file keeps one key on each line. A path with a line break would be cut in two,
    // and its second half would be read as a line of its own, so the value is refused before
    // anything is written.
    const QString broken = platform.root.filePath("two\nlines.set");
    platform.fileDialogAnswers = {broken};
    Form3* f = open();
    rightPress(f->Command8);
    ASSERT_EQ(platform.messages.size(), 1u);
    EXPECT_TRUE(platform.messages[0].text.contains("line break"));
    EXPECT_EQ(shared.BackupH_Set, "'User Define Backup'");
    EXPECT_EQ(f->Command8->Caption(), "'User Define Backup'");
    EXPECT_FALSE(QFile::exists(app.settings.filePath()));
}

TEST_F(SetupDialogTest, TheBackupSetDialogStartsInTheDosFolderOfDriveC)
{
    QTemporaryDir prefix;
    // Points the lookup of drive C at an empty folder, so that the result does not depend on what
    // is installed on the machine.
    qputenv("WINEPREFIX", prefix.path().toLocal8Bit());
    Form3* f = open();
    rightPress(f->Command4);
    EXPECT_EQ(platform.fileDialogs.back().startFolder, QDir::homePath()) << "no c:\\dos";

    ASSERT_TRUE(QDir(prefix.path()).mkpath("drive_c/DOS"));
    // The same open dialog is used again and now finds the folder, so the start folder is worked
    // out at each press and not once when the dialog opens.
    rightPress(f->Command4);
    EXPECT_EQ(platform.fileDialogs.back().startFolder, prefix.filePath("drive_c/DOS"));
    qunsetenv("WINEPREFIX");
}

TEST_F(SetupDialogTest, ALeftClickOnABackupButtonChoosesNoSet)
{
    Form3* f = open();
    bool prompted = false;
    // The handler has to be in place before the click, because the prompt appears and is answered
    // while that click is still being handled.
    whenModal<Form2>([&](Form2* prompt) {
        prompted = true;
        QTest::mouseClick(prompt->Command3D1(2), Qt::LeftButton);
    });
    QTest::mouseClick(f->Command4, Qt::LeftButton);
    EXPECT_TRUE(platform.fileDialogs.empty());
    EXPECT_TRUE(prompted) << "it opens the due prompt instead";
}

TEST_F(SetupDialogTest, ActivationShowsTheStoredSettingsAgain)
{
    // One morning and one evening time with the same text, so that only the PM box tells them
    // apart. A reload that set the text alone would pass the first check and store a time twelve
    // hours off.
    const struct
    {
        std::int16_t alarmAt;
        const char* text;
        int pm;
    } cases[] = {{730, "07:30", 0}, {1930, "07:30", 1}};
    for (const auto& c : cases) {
        shared.AlarmAt = c.alarmAt;
        Form3* f = open();
        QApplication::setActiveWindow(f);
        f->Text1->SetFocus();
        QTest::keyClicks(f->Text1, "0615");
        // Flips the PM box whichever way it was, so that each case has to bring it back.
        f->Check3D1->setValue(1 - c.pm);
        f->Option1->setValue(true);
        f->Option3D3->setValue(true);
        // Another window of the program becomes active, then the dialog again.
        auto* other = new QWidget;
        // Any other window will do. What counts is that the dialog loses the active state and gets
        // it again, which makes it read shared once more and drop the edits above.
        other->show();
        QApplication::setActiveWindow(other);
        QApplication::setActiveWindow(f);
        EXPECT_TRUE(QTest::qWaitFor([&] { return f->Text1->Text() == c.text; })) << c.alarmAt;
        EXPECT_EQ(f->Check3D1->Value(), c.pm) << "the PM box too: " << c.alarmAt;
        EXPECT_TRUE(f->Option3->Value());
        EXPECT_TRUE(f->Option3D1->Value());
        delete other;
        // OK right after the reload has to store the old time, which shows that the edits are gone
        // from the controls and were not just hidden.
        QTest::mouseClick(f->Command10, Qt::LeftButton);
        EXPECT_EQ(shared.AlarmAt, c.alarmAt);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A message box of the program comes and goes over the dialog, as a real one does: it takes
// the active state and, once answered, gives it back.
void answerMessagesAsWindows(test::FakePlatform& platform, QWidget* dialog)
{
    // Runs inside the click on OK, while the dialog is waiting for the message to be answered.
    // Events are processed after each change of the active window, so that the dialog sees both
    // before the call returns. The dialog pointer is kept in the handler, so the dialog must still
    // exist whenever a message appears.
    platform.onMessageBox = [dialog](QWidget*) {
        QDialog box;
        box.setWindowModality(Qt::ApplicationModal);
        box.show();
        QApplication::setActiveWindow(&box);
        QCoreApplication::processEvents();
        box.hide();
        QApplication::setActiveWindow(dialog);
        QCoreApplication::processEvents();
    };
}

TEST_F(SetupDialogTest, ARefusedTimeKeepsTheOtherChoicesOnceTheMessageIsAnswered)
{
    shared.AlarmAt = 730;
    Form3* f = open();
    QApplication::setActiveWindow(f);
    // Coming back from another window normally reloads the controls. Coming back from the dialog's
    // own message must not, or the user would lose the choices that were made before the wrong
    // time was noticed.
    answerMessagesAsWindows(platform, f);
    f->Option1->setValue(true);
    f->Option3D3->setValue(true);
    f->Check3D1->setValue(1);
    f->Text1->SetFocus();
    QTest::keyClicks(f->Text1, "9999");
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    // Gives a reload that was only queued the chance to run, so that the checks below would notice
    // it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f->Option1->Value()) << "\"Reboots and Starts Win\" is kept";
    EXPECT_TRUE(f->Option3D3->Value()) << "and so is \"24:00:00\"";
    EXPECT_EQ(f->Check3D1->Value(), 1);
    EXPECT_EQ(f->Text1->Text(), "99:99") << "the time to correct";

    // The time corrected, OK stores every choice the user made.
    ASSERT_TRUE(f->Text1->hasFocus());
    // The focus is back in the time box at its first digit, so the four keys replace 99:99
    // completely. PM is still set, which makes the stored time 845 + 1200 = 2045.
    QTest::keyClicks(f->Text1, "0845");
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(stored("Exit_Option"), "A");
    EXPECT_EQ(stored("Time_Display"), "3");
    EXPECT_EQ(stored("AlarmTime"), "2045");
}

TEST_F(SetupDialogTest, AFailedSaveKeepsTheChoicesOnceTheMessageIsAnswered)
{
    Form3* f = open();
    QApplication::setActiveWindow(f);
    // The message about a failed save goes the same way as the one about a wrong time, so it has
    // to spare the choices too.
    answerMessagesAsWindows(platform, f);
    f->Option2->setValue(true);
    f->Option3D2->setValue(true);
    failWrites();
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    ASSERT_EQ(platform.messages.size(), 1u);
    QCoreApplication::processEvents();
    EXPECT_TRUE(isOpen());
    // Both choices differ from the defaults that a reload would bring back, C and 1.
    EXPECT_TRUE(f->Option2->Value());
    EXPECT_TRUE(f->Option3D2->Value());
}

TEST_F(SetupDialogTest, TheMaintenanceButtonsOpenTheDuePromptOfTheirJobModally)
{
    const struct
    {
        const char* button;
        const char* runMode;
        const char* caption;
    } cases[] = {
        {"Command3", "SK", "Scan Now?"},
        {"Command4", "BA", "Backup Now?"},
        {"Command8", "BK", "Backup Now?"},
    };
    for (const auto& c : cases) {
        Form3* f = open();
        // Filled in while the prompt is open and compared after the click, when the prompt is
        // already gone.
        QString seenMode, seenCaption;
        bool modal = false;
        whenModal<Form2>([&](Form2* prompt) {
            seenMode = shared.RunMode;
            seenCaption = prompt->Caption();
            modal = prompt->isModal();
            QTest::mouseClick(prompt->Command3D1(2), Qt::LeftButton); // Cancel
        });
        // The control is looked up by name, so that one loop serves the three buttons.
        QTest::mouseClick(static_cast<QWidget*>(f->control(c.button)->widget()), Qt::LeftButton);
        EXPECT_EQ(seenMode, QString::fromLatin1(c.runMode)) << c.button;
        EXPECT_EQ(seenCaption, QString::fromLatin1(c.caption)) << c.button;
        EXPECT_TRUE(modal) << c.button;
        // The prompt has left the list of open forms by the time the click returns, while the
        // dialog below it is still there.
        EXPECT_FALSE(app.forms.exists(QStringLiteral("Form2")));
        EXPECT_TRUE(isOpen()) << "Cancel in the prompt leaves the dialog open";
        QTest::mouseClick(f->Command9, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(SetupDialogTest, ReturningFromTheDuePromptShowsTheStoredSettingsAgain)
{
    shared.AlarmAt = 1930;
    shared.TimeDisplay = 2;
    Form3* f = open();
    QApplication::setActiveWindow(f);
    f->Text1->SetFocus();
    QTest::keyClicks(f->Text1, "0615");
    // Each edit differs from the stored value: the time, the PM box, the exit option and the clock
    // mode.
    f->Check3D1->setValue(0);
    f->Option1->setValue(true);
    f->Option3D3->setValue(true);
    whenModal<Form2>(
        [](Form2* prompt) { QTest::mouseClick(prompt->Command3D1(2), Qt::LeftButton); });
    QTest::mouseClick(f->Command3, Qt::LeftButton);
    ASSERT_TRUE(isOpen());
    // No waiting is needed: the stored values are back as soon as the click returns. This is the
    // opposite of the message boxes above, after which the edits stay.
    EXPECT_EQ(f->Text1->Text(), "07:30");
    EXPECT_EQ(f->Check3D1->Value(), 1);
    EXPECT_TRUE(f->Option3->Value());
    EXPECT_TRUE(f->Option3D2->Value());
    // Saves what the reload brought back, so the file gets the old settings and nothing of the
    // edits.
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_EQ(shared.AlarmAt, 1930);
    EXPECT_EQ(stored("Exit_Option"), "C");
    EXPECT_EQ(stored("Time_Display"), "2");
}

TEST_F(SetupDialogTest, SkippingAJobInThePromptClosesTheDialogToo)
{
    // A value that can be recognised later: skipping the job writes the interval, so 7 in the file
    // shows that the prompt did its part before the dialog closed.
    shared.Scan_Interval = 7;
    Form3* f = open();
    // Turns null by itself once the dialog is deleted. The plain pointer f would only dangle, so
    // it cannot be used to check this.
    QPointer<Form3> dialog(f);
    whenModal<Form2>(
        [](Form2* prompt) { QTest::mouseClick(prompt->Command3D1(1), Qt::LeftButton); });
    QTest::mouseClick(f->Command3, Qt::LeftButton);
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(stored("Scan_Interval"), "7");
    EXPECT_EQ(stored("AlarmTime"), "(none)") << "the dialog's own settings are not stored";
    // Carries out the queued deletion. Until then the dialog is merely closed, so the check for
    // null has to come after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

} // namespace
