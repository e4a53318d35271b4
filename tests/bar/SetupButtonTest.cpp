/*
 * Tests the setup dialog as opened from the bar's button 9, and how options confirmed there with
 * Command10 take effect on the bar: the clock's format at once, and the exit button's action at
 * its next click. Settings are loaded before the bar is placed.
 */
#include "BarFixture.h"
#include "bar/ClockLoop.h"
#include "foundation/App.h"
#include "foundation/Startup.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Controls.h"
#include "setup/form3.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

class SetupButtonTest : public test::BarFixture
{
protected:
    void SetUp() override
    {
        BarFixture::SetUp();
        LoadSettings(app);
        place();
    }
    Form3* dialog() const
    {
        return static_cast<Form3*>(app.forms.find(QString::fromLatin1(Form3::kFormName)));
    }
};

TEST_F(SetupButtonTest, TheQuestionMarkOpensTheSetupDialogCentredAndModeless)
{
    click(9);
    Form3* f = dialog();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(f->isModal());
    // The screen is 9600 by 7200 twips.
    EXPECT_DOUBLE_EQ(f->Left(), 9600 / 2 - f->Width() / 2);
    EXPECT_DOUBLE_EQ(f->Top(), 7200 / 2 - f->Height() / 2);
    click(9);
    EXPECT_EQ(dialog(), f) << "one dialog however often it is asked for";
}

TEST_F(SetupButtonTest, TheNewClockModeShowsOnTheBarAtOnce)
{
    platform.clock = QDateTime(QDate(2026, 12, 7), QTime(19, 5, 42));
    startClockLoop(app);
    EXPECT_EQ(bar->Command3D1(16)->Caption(), "7:05 Pm");
    click(9);
    Form3* f = dialog();
    ASSERT_NE(f, nullptr);
    // Waits until the dialog has filled in this caption, so that its own loading does not
    // interfere with the option set next.
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->Command4->Caption() == "'User Define Backup'"; }));
    f->Option3D3->setValue(true);
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    EXPECT_EQ(shared.TimeDisplay, 3);
    EXPECT_EQ(bar->Command3D1(16)->Caption(), "19:05:42") << "without waiting for the next pass";
}

TEST_F(SetupButtonTest, TheExitButtonActsOnTheNewExitOption)
{
    click(9);
    Form3* f = dialog();
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return f->Command4->Caption() == "'User Define Backup'"; }));
    f->Option1->setValue(true);
    QTest::mouseClick(f->Command10, Qt::LeftButton);
    // Deferred deletions are carried out here explicitly, so that a dialog waiting to be deleted
    // is gone before the exit button is clicked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click(1);
    ASSERT_EQ(platform.sessionEnds.size(), 1u);
    EXPECT_EQ(platform.sessionEnds[0], SessionEnd::Reboot);
}

} // namespace
