/*
 * Drives the interval dialog through its controls and reads the outcome from shared.EditInterval,
 * which carries the value both into and out of the dialog. The value has to be set before Form5 is
 * loaded, because the combo box shows the matching entry as soon as loading is done. For the modal
 * runs a callback is registered first, since showModal returns only once that callback has closed
 * the dialog.
 */
#include "AppFixture.h"
#include "MaintenanceTestSupport.h"
#include "maintenance/form5.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/forms/Shapes.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::whenModal;

namespace {

using IntervalDialogTest = test::AppFixture;

TEST_F(IntervalDialogTest, ControlsAreLaidOutAsDesigned)
{
    auto* dialog = app.forms.load<Form5>(app);
    const struct
    {
        const char* name;
        QRectF twips;
        const char* tag;
    } cases[] = {
        {"Shape1", {630, 240, 3015, 675}, ""},
        {"Picture1", {2820, 330, 510, 510}, ""},
        {"Label2", {570, 1050, 2085, 345}, ""},
        {"Combo1", {2790, 1050, 1275, 300}, "combo display"},
        {"Command1", {1230, 1530, 1000, 375}, "ok"},
        {"Command2", {2340, 1530, 1000, 375}, "cancel"},
    };
    for (const auto& c : cases) {
        forms::Control* control = dialog->control(c.name);
        // A missing control ends the test here, because the next lines dereference the pointer.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        EXPECT_EQ(control->tag(), c.tag) << c.name;
    }
    EXPECT_EQ(dialog->Label1->Caption(), "Set Time");
    EXPECT_EQ(dialog->Label1->font().pointSizeF(), 22.5);
    EXPECT_EQ(dialog->Label2->Caption(), "Intervals in Days");
    EXPECT_EQ(dialog->Command1->Caption(), "OK");
    EXPECT_EQ(dialog->Command2->Caption(), "Cancel");
    EXPECT_EQ(dialog->Combo1->Style(), forms::ComboBox::DropDownList);
    EXPECT_EQ(dialog->Command1->TabIndex(), 0);
    EXPECT_EQ(dialog->Command2->TabIndex(), 1);
    EXPECT_EQ(dialog->Combo1->TabIndex(), 5);
    EXPECT_EQ(dialog->Caption(), "");
    EXPECT_FALSE(dialog->hasCaptionBar());
    EXPECT_EQ(dialog->tag(), "set time interval form");
    ASSERT_EQ(dialog->Combo1->ListCount(), 5);
    const QStringList items{"7 Days", "14 Days", "Monthly", "Daily", "None"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(dialog->Combo1->List(i), items[i]);
}

TEST_F(IntervalDialogTest, OpensOnTheIntervalBeingEditedAndOkTakesTheChoice)
{
    const struct
    {
        std::int16_t editing;
        const char* shown;
        std::int16_t afterOk;
    } cases[] = {
        {7, "7 Days", 7}, {14, "14 Days", 14}, {30, "Monthly", 30}, {1, "Daily", 1},
        {0, "None", 0},   {10, "None", 0},     {-5, "None", 0},     {99, "None", 0},
    };
    for (const auto& c : cases) {
        shared.EditInterval = c.editing;
        auto* dialog = app.forms.load<Form5>(app);
        // Values without an entry, such as 10, -5 and 99, show None. OK then stores 0 for them, so
        // merely confirming turns 10 into 0.
        EXPECT_EQ(dialog->Combo1->Text(), c.shown) << c.editing;
        QString focused;
        whenModal<Form5>([&focused](Form5* d) {
            // The focus is read while the dialog is open, and the null check covers a run in which
            // no widget has it.
            focused =
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            QTest::mouseClick(d->Command1, Qt::LeftButton);
        });
        dialog->showModal();
        EXPECT_EQ(focused, "Command1") << "OK has the focus";
        EXPECT_EQ(shared.EditInterval, c.afterOk) << c.editing;
        test::destroyAllWindows();
    }
}

TEST_F(IntervalDialogTest, CancelKeepsTheInterval)
{
    // 10 is not in the list, so it survives only if nothing is written back: OK would leave 30 for
    // the entry picked below, or 0 without a pick.
    shared.EditInterval = 10;
    auto* dialog = app.forms.load<Form5>(app);
    whenModal<Form5>([](Form5* d) {
        d->Combo1->setListIndex(2);
        QTest::mouseClick(d->Command2, Qt::LeftButton);
    });
    dialog->showModal();
    EXPECT_TRUE(dialog->isUnloaded());
    EXPECT_EQ(shared.EditInterval, 10);

    // Esc is Cancel.
    test::destroyAllWindows();
    dialog = app.forms.load<Form5>(app);
    whenModal<Form5>([](Form5* d) {
        d->Combo1->setListIndex(1);
        // The key is sent to the OK button, so Esc has to cancel without Cancel having the focus.
        QTest::keyClick(d->Command1, Qt::Key_Escape);
    });
    dialog->showModal();
    EXPECT_TRUE(dialog->isUnloaded());
    EXPECT_EQ(shared.EditInterval, 10);
}

TEST_F(IntervalDialogTest, OkWithNothingChosenMeansNone)
{
    shared.EditInterval = 14;
    auto* dialog = app.forms.load<Form5>(app);
    // Index -1 clears the selection. Starting from 14 shows that the 0 was written by the handler,
    // which is called directly without showing the dialog.
    dialog->Combo1->setListIndex(-1);
    dialog->Command1_Click();
    EXPECT_EQ(shared.EditInterval, 0);
}

} // namespace
