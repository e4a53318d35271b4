/*
 * Exercises the form toolkit's controls as a program and its user would: values are set by code,
 * mouse clicks and keys are sent through QTest, and handlers record the Click and Change events
 * that follow. Controls are added to a ToolkitTestForm with a name, an index that is -1 for none,
 * a rectangle in units of which 15 make a pixel and, for a nested control, its container. Drawing
 * is judged from pixels of a grabbed image or from recorded texts. The tests of fitted captions
 * need no form and take their limits from the font metrics.
 */
#include "TextRecorder.h"
#include "ToolkitTestForm.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ScrollBars.h"
#include "platform/forms/Shapes.h"
#include "platform/forms/ThreeD.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::forms;
using kestrel::test::ToolkitTest;
using kestrel::test::ToolkitTestForm;

namespace {

using ControlsTest = ToolkitTest;

// A frame with three option buttons that lie over it but belong to the form, a second frame
// that holds three 3-D option buttons, and one more option button on the form.
struct OptionForm
{
    explicit OptionForm(Platform& p) : form(new ToolkitTestForm(p))
    {
        // Added before the option buttons, which lie inside its rectangle and have to stay on top
        // of it to receive clicks.
        auto* frame1 = form->add<Frame3D>("Frame3D1", -1, {2520, 315, 2640, 1380});
        frame1->setCaption("EXIT Options");
        for (int i = 0; i < 3; ++i) {
            // No container is passed, so these belong to the form although they look as if they
            // were in the frame. Their tops are at 630, 945 and 1260.
            overFrame[i] = form->add<OptionButton>(QStringLiteral("Option%1").arg(i + 1), -1,
                                                   {2625, 630.0 + 315 * i, 2445, 225});
            overFrame[i]->setCaption(QStringLiteral("Choice %1").arg(i + 1));
        }
        frame2 = form->add<Frame3D>("Frame3D2", -1, {105, 315, 2325, 1275});
        for (int i = 0; i < 3; ++i)
            inFrame[i] = form->add<Option3D>(QStringLiteral("Option3D%1").arg(i + 1), -1,
                                             {105, 315.0 + 315 * i, 1275, 225}, frame2);
        // Belongs to the form as well, which makes it the fourth member of the group of overFrame,
        // after those three.
        loose = form->add<Option3D>("Option3D9", -1, {105, 2000, 1275, 225});
    }
    ToolkitTestForm* form;
    OptionButton* overFrame[3];
    Option3D* inFrame[3];
    Option3D* loose;
    Frame3D* frame2;
};

// Position on the screen plays no part in grouping: the three buttons over the first frame share a
// group with the loose one, while those inside the second frame choose among themselves.
TEST_F(ControlsTest, OptionButtonsFormGroupsByTheContainerTheyWereAddedTo)
{
    OptionForm f(platform);
    int clicks[3] = {};
    for (int i = 0; i < 3; ++i)
        f.overFrame[i]->onClick = [&clicks, i] { ++clicks[i]; };
    f.form->show();
    // Chosen first so that the later clicks on the form's own buttons have a choice in the other
    // group that they could wrongly clear.
    f.inFrame[0]->setValue(true);
    f.overFrame[2]->setValue(true);
    EXPECT_EQ(clicks[2], 1) << "choosing by code runs Click";

    QTest::mouseClick(f.overFrame[0], Qt::LeftButton);
    EXPECT_TRUE(f.overFrame[0]->Value()) << "the click reaches the button over the frame";
    EXPECT_FALSE(f.overFrame[2]->Value()) << "and unchooses the other one on the form";
    EXPECT_TRUE(f.inFrame[0]->Value()) << "the frame's own group keeps its choice";
    EXPECT_EQ(clicks[0], 1);

    QTest::mouseClick(f.loose, Qt::LeftButton);
    EXPECT_TRUE(f.loose->Value());
    EXPECT_FALSE(f.overFrame[0]->Value()) << "plain and 3-D buttons of one container are one group";

    QTest::mouseClick(f.inFrame[1], Qt::LeftButton);
    EXPECT_FALSE(f.inFrame[0]->Value());
    EXPECT_TRUE(f.loose->Value()) << "a group inside a frame leaves the form's group alone";

    // The loose button had taken the choice, so this is a real change and brings the count from 1
    // to 2. The mouse click after it finds the button chosen already and must not add a third.
    f.overFrame[0]->setValue(true);
    QTest::mouseClick(f.overFrame[0], Qt::LeftButton);
    EXPECT_EQ(clicks[0], 2) << "clicking the chosen button again is no new choice";
    // Four are the three over the first frame plus the loose one.
    EXPECT_EQ(f.overFrame[0]->group().size(), 4u);
    EXPECT_EQ(f.inFrame[0]->group().size(), 3u);
}

// The keys walk the group in the order of adding: Option1, Option2, Option3, then Option3D9. Focus
// moves together with the choice.
TEST_F(ControlsTest, ArrowKeysChooseTheNextOptionOfTheGroupRoundTheEnd)
{
    OptionForm f(platform);
    showActive(f.form);
    f.overFrame[0]->setValue(true);
    f.overFrame[0]->SetFocus();
    QTest::keyClick(f.overFrame[0], Qt::Key_Down);
    EXPECT_TRUE(f.overFrame[1]->Value());
    EXPECT_TRUE(f.overFrame[1]->hasFocus());
    // With the third button out of reach, Down from the second has to go on to the loose button,
    // the last of the group.
    f.overFrame[2]->setEnabled(false);
    QTest::keyClick(f.overFrame[1], Qt::Key_Down);
    EXPECT_TRUE(f.loose->Value()) << "a disabled button is passed over";
    QTest::keyClick(f.loose, Qt::Key_Right);
    EXPECT_TRUE(f.overFrame[0]->Value()) << "after the last comes the first";
    // Going back from the first button wraps to the last one, the mirror image of the step before.
    QTest::keyClick(f.overFrame[0], Qt::Key_Up);
    EXPECT_TRUE(f.loose->Value());
}

TEST_F(ControlsTest, ACheckBoxTogglesAndReportsEveryChangeOfItsValue)
{
    auto* form = new ToolkitTestForm(platform);
    // Both kinds are created before the first round begins, and the same steps then run on each
    // through their common base.
    for (auto* box : std::initializer_list<CheckBase*>{
             form->add<CheckBox>("Check1", -1, {100, 100, 1500, 300}),
             form->add<Check3D>("Check3D1", -1, {100, 500, 1500, 300})}) {
        int clicks = 0;
        box->onClick = [&] { ++clicks; };
        form->show();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->Value(), 1) << box->controlName().toStdString();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(box->Value(), 0);
        // The third value, greyed, is out of reach of the two clicks above, which went from 0 to 1
        // and back. With them this makes three changes and so three Clicks.
        box->setValue(2);
        EXPECT_EQ(clicks, 3) << "by the user and by code";
        box->setValue(2);
        EXPECT_EQ(clicks, 3) << "no change, no Click";
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Space);
        EXPECT_EQ(box->Value(), 1) << "a greyed box is ticked";
        // Out of range is not refused but brought down to the largest value, so 7 is stored as 2.
        box->setValue(7);
        EXPECT_EQ(box->Value(), 2) << "values beyond the greyed one are greyed";
    }
}

// A screen reader tells option buttons from check boxes and hears which are chosen, and can
// choose one through its action as a click does.
TEST_F(ControlsTest, ScreenReadersSeeTheKindAndTheChoiceOfOptionButtonsAndCheckBoxes)
{
    OptionForm f(platform);
    auto* plain = f.form->add<CheckBox>("Check1", -1, {100, 2400, 1500, 300});
    auto* threeD = f.form->add<Check3D>("Check3D1", -1, {100, 2800, 1500, 300});
    threeD->setCaption("PM");
    f.form->show();
    f.overFrame[1]->setValue(true);
    threeD->setValue(1);
    // Greyed is reported as mixed and not as checked, so a screen reader does not announce the box
    // as ticked.
    plain->setValue(2);
    const struct
    {
        QWidget* button;
        QAccessible::Role role;
        bool checked;
        bool mixed;
    } cases[] = {
        {f.overFrame[0], QAccessible::RadioButton, false, false},
        {f.overFrame[1], QAccessible::RadioButton, true, false},
        {f.inFrame[0], QAccessible::RadioButton, false, false},
        {threeD, QAccessible::CheckBox, true, false},
        {plain, QAccessible::CheckBox, false, true},
    };
    for (const auto& c : cases) {
        const std::string name = c.button->objectName().toStdString();
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->role(), c.role) << name;
        EXPECT_TRUE(a->state().checkable) << name;
        // The state's members are one-bit fields, so they are turned into bool before the
        // comparison.
        EXPECT_EQ(bool(a->state().checked), c.checked) << name;
        EXPECT_EQ(bool(a->state().checkStateMixed), c.mixed) << name;
        ASSERT_NE(a->actionInterface(), nullptr) << name;
        EXPECT_TRUE(a->actionInterface()->actionNames().contains(
            QAccessibleActionInterface::toggleAction()))
            << name;
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(threeD)->text(QAccessible::Name), "PM");

    // The same toggle action means different things by kind: on an option button it chooses and
    // clears the rest of the group, on a check box that is ticked it takes the tick away.
    QAccessible::queryAccessibleInterface(f.overFrame[2])
        ->actionInterface()
        ->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(f.overFrame[2]->Value());
    EXPECT_FALSE(f.overFrame[1]->Value());
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(f.overFrame[1])->state().checked);
    QAccessible::queryAccessibleInterface(threeD)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(threeD->Value(), 0);
}

// Each row tells where its item lands when it is added. "Banana" goes to 2, behind the equal
// "banana" at 1, and "APPLE" goes to 1, behind "apple" at 0.
TEST_F(ControlsTest, ASortedListOrdersItsItemsWithoutRegardToCase)
{
    auto* form = new ToolkitTestForm(platform);
    auto* list = form->add<ListBox>("List2", -1, {0, 0, 2220, 3735});
    list->setSorted(true);
    const struct
    {
        const char* item;
        int at;
    } adds[] = {{"banana", 0}, {"Cherry", 1}, {"apple", 0}, {"Banana", 2},
                {"APPLE", 1},  {"cherry", 5}, {"Date", 6}};
    for (const auto& a : adds) {
        list->AddItem(a.item);
        EXPECT_EQ(list->NewIndex(), a.at) << a.item;
        // Stores each item's length through NewIndex, the one way to know where a sorted list put
        // the item. Items added later shift the earlier ones, and their numbers have to move
        // along.
        list->setItemData(list->NewIndex(), int(strlen(a.item)));
    }
    QStringList items;
    for (int i = 0; i < list->ListCount(); ++i)
        items << list->List(i);
    EXPECT_EQ(items,
              (QStringList{"apple", "APPLE", "banana", "Banana", "Cherry", "cherry", "Date"}))
        << "equal items keep the order they came in";
    EXPECT_EQ(list->ItemData(6), 4) << "a number travels with its item";
    // In a sorted list this item would belong at the end, so finding it at 0 shows that a given
    // index overrides the sorting.
    list->AddItem("zz first", 0);
    EXPECT_EQ(list->List(0), "zz first") << "an index given puts the item there";
    // An index beyond the end gives an empty text instead of failing.
    EXPECT_EQ(list->List(99), "");
    EXPECT_EQ(list->ListIndex(), -1);

    auto* plain = form->add<ListBox>("List1", -1, {0, 0, 2220, 3735});
    for (const char* s : {"b", "A", "c"})
        plain->AddItem(s);
    EXPECT_EQ(plain->List(0), "b") << "an unsorted list keeps the order of adding";
    plain->setSorted(true);
    EXPECT_EQ(plain->List(0), "A") << "switching sorting on sorts what is there";
    EXPECT_EQ(plain->List(2), "c");
}

TEST_F(ControlsTest, AListReportsThePickedItemAndKeepsItThroughChanges)
{
    auto* form = new ToolkitTestForm(platform);
    auto* list = form->add<ListBox>("List1", -1, {0, 0, 2220, 3000});
    auto* other = form->add<TextBox>("Text1", -1, {3000, 0, 1000, 300});
    for (const char* s : {"one", "two", "three", "four"})
        list->AddItem(s);
    int clicks = 0, doubles = 0;
    list->onClick = [&] { ++clicks; };
    list->onDblClick = [&] { ++doubles; };
    showActive(form);
    // The focus starts on the text box so that Shift+Tab brings it to the list by keyboard, with
    // no mouse click that could pick an item.
    other->SetFocus();
    QTest::keyClick(other, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(list->hasFocus());
    EXPECT_EQ(list->ListIndex(), -1) << "getting the focus picks nothing";
    EXPECT_EQ(clicks, 0);

    const QRect second = list->itemRect(1);
    // The click is sent to the viewport, the child widget on which a Qt item view draws its rows
    // and receives the mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(list->ListIndex(), 1);
    EXPECT_EQ(list->Text(), "two");
    EXPECT_EQ(clicks, 1);
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->ListIndex(), 2);
    EXPECT_EQ(clicks, 2) << "picking with the keys is a Click too";
    // The first call moves the pick from 2 to 0 and counts as the third Click; the second sets
    // what is already there and adds none.
    list->setListIndex(0);
    list->setListIndex(0);
    EXPECT_EQ(clicks, 3) << "setting ListIndex clicks when it changes";
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(doubles, 1);

    list->setListIndex(2);
    // Taken only now because the double click and the line above may have added Clicks of their
    // own.
    const int before = clicks;
    // With "three" picked at 2, removing "one" slides it to 1, so the index changes while the
    // picked item does not.
    list->RemoveItem(0);
    EXPECT_EQ(list->ListIndex(), 1) << "the picked item stays picked when another goes";
    EXPECT_EQ(list->Text(), "three");
    list->RemoveItem(1);
    EXPECT_EQ(list->ListIndex(), -1) << "removing the picked item leaves none picked";
    // The two items left are at 0 and 1, so removing number 7 does nothing.
    list->RemoveItem(7);
    EXPECT_EQ(list->ListCount(), 2);
    list->Clear();
    EXPECT_EQ(list->ListCount(), 0);
    EXPECT_EQ(clicks, before) << "changes of the items are no Click";
}

TEST_F(ControlsTest, AComboWithAnEditFieldTakesTypedTextAndPicksItems)
{
    auto* form = new ToolkitTestForm(platform);
    auto* combo = form->add<ComboBox>("Combo1", -1, {315, 315, 1800, 360});
    for (const char* s : {"COM1", "COM2", "COM3", "COM4"})
        combo->AddItem(s);
    int clicks = 0, changes = 0;
    combo->onClick = [&] { ++clicks; };
    combo->onChange = [&] { ++changes; };
    EXPECT_EQ(combo->Style(), ComboBox::DropDownCombo);
    EXPECT_EQ(combo->ListIndex(), -1) << "adding items picks none";
    EXPECT_EQ(combo->Text(), "");

    // A text that is no item is kept in the edit field with no item picked. It counts as a Change
    // but not as a Click.
    combo->setText("Not Setup");
    EXPECT_EQ(combo->Text(), "Not Setup");
    EXPECT_EQ(combo->ListIndex(), -1);
    EXPECT_EQ(changes, 1);
    combo->setText("COM3");
    EXPECT_EQ(combo->ListIndex(), 2) << "the text of an item picks it";
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(clicks, 0);

    showActive(form);
    combo->SetFocus();
    // With everything selected, the first key replaces the whole text. The two keys make one
    // Change each, from 2 to 4.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo, "x9");
    EXPECT_EQ(combo->Text(), "x9") << "no completion from the items";
    EXPECT_EQ(combo->ListIndex(), -1) << "a text of its own is no item";
    EXPECT_EQ(changes, 4);
    // By default an editable QComboBox adds the entered text to its items on Enter, which this
    // combo must not do.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(combo->ListCount(), 4) << "Enter adds nothing to the list";

    combo->setListIndex(1);
    EXPECT_EQ(combo->Text(), "COM2");
    EXPECT_EQ(clicks, 1);

    // A handler that discards every key leaves only the list to pick from.
    combo->onKeyPress = [](int& key) { key = 0; };
    QTest::keyClicks(combo, "abc");
    EXPECT_EQ(combo->Text(), "COM2");
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Text(), "COM3") << "the arrow keys still pick";
    EXPECT_EQ(clicks, 2);
}

// This style has no free text: setting an item's text picks it and clicks, and setting any other
// text leaves both the pick and the count alone.
TEST_F(ControlsTest, ADropDownListPicksOnlyItsItems)
{
    auto* form = new ToolkitTestForm(platform);
    auto* combo = form->add<ComboBox>("Combo1", -1, {2790, 1050, 1275, 300});
    combo->setComboStyle(ComboBox::DropDownList);
    for (const char* s : {"7 Days", "14 Days", "Monthly", "Daily", "None"})
        combo->AddItem(s);
    int clicks = 0;
    combo->onClick = [&] { ++clicks; };
    EXPECT_EQ(combo->ListIndex(), -1);
    combo->setText("Monthly");
    EXPECT_EQ(combo->ListIndex(), 2);
    combo->setText("Weekly");
    EXPECT_EQ(combo->Text(), "Monthly") << "a text that is no item changes nothing";
    EXPECT_EQ(clicks, 1);
    showActive(form);
    combo->SetFocus();
    // From "Monthly" at 2 the key goes to "Daily" at 3, in the order of adding, since this combo
    // is not sorted.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(combo->Text(), "Daily");
    EXPECT_EQ(clicks, 2);

    auto* sorted = form->add<ComboBox>("Combo2", -1, {0, 0, 1275, 300});
    // Switched on while the combo is empty, so each item is sorted in as it is added, again
    // without regard to case.
    sorted->setSorted(true);
    for (const char* s : {"b", "C", "a"})
        sorted->AddItem(s);
    EXPECT_EQ(sorted->List(0), "a");
    EXPECT_EQ(sorted->List(2), "C");
}

TEST_F(ControlsTest, AScrollBarKeepsItsValueInsideItsRange)
{
    auto* form = new ToolkitTestForm(platform);
    auto* bar = form->add<HScrollBar>("HScroll1", -1, {1575, 3570, 2220, 240});
    // Records the value as the handler sees it, so a Change that ran before the new value was
    // stored would show here.
    std::vector<int> changes;
    bar->onChange = [&] { changes.push_back(bar->Value()); };
    bar->setMin(4);
    bar->setMax(9);
    EXPECT_EQ(bar->Value(), 4) << "a new range moves the value inside it";
    // Values outside 4 to 9 go to the nearer end: 12 gives 9 and -3 gives 4. The repeated 6 adds
    // no Change, so these five settings add four entries to the 4 from setMin.
    const struct
    {
        int set;
        int value;
    } cases[] = {{6, 6}, {6, 6}, {12, 9}, {-3, 4}, {40000, 9}};
    for (const auto& c : cases) {
        bar->setValue(c.set);
        EXPECT_EQ(bar->Value(), c.value) << c.set;
    }
    EXPECT_EQ(changes, (std::vector<int>{4, 6, 9, 4, 9})) << "Change once per new value";

    bar->setMax(5);
    EXPECT_EQ(bar->Value(), 5);
    EXPECT_EQ(changes.back(), 5) << "a smaller range that moves the value is a Change";

    // The range may run either way round, as the old toolkit allowed: Max below Min.
    bar->setMin(1);
    bar->setMax(0);
    // The ends are now 1 and 0, so values are held between the smaller and the larger of them: 5
    // gives 1 here, and 0 is still allowed.
    bar->setValue(1);
    EXPECT_EQ(bar->Value(), 1);
    bar->setValue(5);
    EXPECT_EQ(bar->Value(), 1);
    bar->setValue(0);
    EXPECT_EQ(bar->Value(), 0);

    // 98301 does not fit a signed 16-bit number and is brought down to 32767 instead of wrapping
    // round.
    bar->setMax(32767 * 3);
    EXPECT_EQ(bar->Max(), 32767) << "16-bit numbers";
    bar->setMin(1);
    bar->setMax(20);
    bar->setValue(1);
    bar->setSmallChange(1);
    bar->setLargeChange(10);
    showActive(form);
    changes.clear();
    // Three pixels in from the right edge at half height lies on the arrow button. From 1 one
    // small step gives 2, and the page key below then adds 10.
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(bar->Value(), 2) << "the right arrow steps by SmallChange";
    bar->SetFocus();
    QTest::keyClick(bar, Qt::Key_PageDown);
    EXPECT_EQ(bar->Value(), 12) << "a page is LargeChange";
    EXPECT_EQ(changes, (std::vector<int>{2, 12})) << "the user's changes are Changes too";
    bar->setEnabled(false);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() - 3, bar->height() / 2));
    EXPECT_EQ(bar->Value(), 12) << "a disabled scroll bar does not move";
}

// Rectangles are given in form units and pixels are probed in the grabbed image, at 15 units to a
// pixel. The first shape covers 40 x 20 pixels from (10, 10), so its last pixel is (49, 29).
TEST_F(ControlsTest, ShapesLinesAndBorderedLabelsDrawWhatTheyAreSetTo)
{
    auto* form = new ToolkitTestForm(platform);
    form->setBackColor(QColor(192, 192, 192));
    auto* box = form->add<Shape>("Shape1", -1, {150, 150, 600, 300});
    box->setBackStyle(1);
    box->setBackColor(QColor(0, 255, 0));
    box->setBorderColor(QColor(128, 128, 128));
    auto* circle = form->add<Shape>("Shape2", -1, {1500, 150, 900, 600});
    // The rectangle starts at pixel (100, 10), so the circle spans 110 to 150 across, with its
    // centre at (130, 30). The probe at (102, 12) falls inside the rectangle but outside the
    // circle.
    circle->setShape(Shape::Circle);
    circle->setFillStyle(Shape::FillSolid);
    circle->setFillColor(QColor(255, 0, 0));
    // Left at its defaults on purpose: nothing is set, so its middle at (220, 30) must show the
    // form's grey.
    form->add<Shape>("Shape3", -1, {3000, 150, 600, 600});
    auto* line = form->add<Line>("Line1", -1, {});
    // Runs along pixel row 100. A width of 3 is spread evenly round it, to rows 99 to 101, and row
    // 103 is clear of it.
    line->setPoints(150, 1500, 1650, 1500);
    line->setBorderWidth(3);
    line->setColor(QColor(64, 64, 64));
    auto* label = form->add<Label>("Label3", -1, {150, 2250, 900, 300});
    label->setBorderStyle(1);
    label->setBackColor(Qt::white);
    label->setAutoFillBackground(true);
    form->show();
    const QImage shot = form->client()->grab().toImage();

    EXPECT_EQ(shot.pixelColor(10, 10), QColor(128, 128, 128)) << "border of the rectangle";
    EXPECT_EQ(shot.pixelColor(49, 29), QColor(128, 128, 128));
    EXPECT_EQ(shot.pixelColor(30, 20), QColor(0, 255, 0)) << "an opaque back style fills it";
    // The circle takes the shorter side (40 px) in the middle of its 60 x 40 rectangle.
    EXPECT_EQ(shot.pixelColor(130, 30), QColor(255, 0, 0)) << "filled at its centre";
    EXPECT_EQ(shot.pixelColor(102, 12), QColor(192, 192, 192)) << "nothing outside it";
    EXPECT_EQ(shot.pixelColor(220, 30), QColor(192, 192, 192))
        << "a clear shape shows what is below";
    for (int y : {99, 100, 101})
        EXPECT_EQ(shot.pixelColor(50, y), QColor(64, 64, 64))
            << "a line three pixels wide, row " << y;
    EXPECT_EQ(shot.pixelColor(50, 103), QColor(192, 192, 192));
    EXPECT_EQ(shot.pixelColor(10, 150), QColor(Qt::black)) << "the label's single border";
    EXPECT_EQ(shot.pixelColor(30, 160), QColor(Qt::white));
}

// Qt's automatic text format would take this caption for rich text, and names typed by a user
// would then lose anything that looks like a tag.
TEST_F(ControlsTest, ALabelShowsMarkupInItsCaptionAsText)
{
    auto* form = new ToolkitTestForm(platform);
    auto* label = form->add<Label>("Label1", -1, {0, 0, 3000, 300});
    label->setCaption(QStringLiteral("<b>Bob</b> & <i>Ann</i>"));
    form->show();
    // Rich text would draw the words without their tags, in a narrower run.
    const int plain = label->fontMetrics().horizontalAdvance(label->Caption());
    EXPECT_GE(label->sizeHint().width(), plain);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

TEST_F(ControlsTest, ContainersHoldControlsInsideTheirBorder)
{
    auto* form = new ToolkitTestForm(platform);
    auto* picture = form->add<PictureBox>("Picture1", -1, {210, 0, 5370, 3480});
    auto* inPicture = form->add<Label>("Label2", -1, {525, 735, 3795, 435}, picture);
    auto* bare = form->add<PictureBox>("Picture2", -1, {0, 3500, 900, 900});
    bare->setBorder(false);
    auto* inBare = form->add<Label>("Label1", -1, {0, 0, 300, 300}, bare);
    auto* frame = form->add<Frame3D>("Frame3D1", -1, {2520, 315, 2640, 1380});
    auto* inFrame = form->add<CommandButton>("Command1", -1, {105, 420, 1380, 330}, frame);
    EXPECT_EQ(inPicture->parentWidget(), picture);
    // 525 / 15 is 35 and 735 / 15 is 49; the picture box's one-pixel border then adds 1 to each.
    // The size is not affected.
    EXPECT_EQ(inPicture->geometry(), QRect(36, 50, 253, 29)) << "from inside the border";
    // With the border off, the same kind of container adds no offset.
    EXPECT_EQ(inBare->geometry(), QRect(0, 0, 20, 20));
    // A 3-D frame counts from its outer corner, so 105 and 420 become 7 and 28 with nothing added
    // for the frame.
    EXPECT_EQ(inFrame->geometry(), QRect(7, 28, 92, 22)) << "from the frame's corner";
    EXPECT_EQ(form->controlOf(inFrame), inFrame);
    // The client area is a widget of the form but no control, so the lookup yields null.
    EXPECT_EQ(form->controlOf(form->client()), nullptr);
}

TEST_F(ControlsTest, ALargeCaptionOfAThreeDButtonKeepsItsDescenders)
{
    auto* form = new ToolkitTestForm(platform);
    auto* button = form->add<Command3D>("Command3D3", -1, {2415, 1305, 2115, 330});
    // A bold 12 point caption in a button 330 / 15 = 22 pixels high leaves hardly any room below
    // the baseline, where descenders are the first to be cut off.
    button->setFont(makeFont(QStringLiteral("MS Sans Serif"), 12, true));
    button->setCaption(QStringLiteral("Yellow Pages"));
    showActive(form);
    int drawn = 0;
    // Compares the region in which a text could show with the box of its ink. The two kinds of
    // rectangle count differently: a QRect of height 22 from 0 has its bottom at 21, hence the 1
    // added before it is compared with the fractional ink box.
    for (const test::DrawnText& t : test::recordTexts(form)) {
        if (t.widget != button)
            continue;
        ++drawn;
        // Less than a pixel of anti-aliased edge may fade at the bottom.
        EXPECT_GE(t.visible.boundingRect().bottom() + 1, t.ink.bottom() - 1)
            << "the descenders of p and g show";
        EXPECT_LE(t.visible.boundingRect().top(), t.ink.top());
    }
    // Without this count the test would also pass if the button had drawn no text at all.
    EXPECT_EQ(drawn, 1);
}

TEST_F(ControlsTest, ATextSetByCodeIsShownFromItsStart)
{
    auto* form = new ToolkitTestForm(platform);
    auto* box = form->add<TextBox>("Text7", -1, {1575, 2205, 1590, 330});
    QStringList changes;
    box->onChange = [&] { changes << box->Text(); };
    showActive(form);
    const QString number = QStringLiteral("(217) 555-0142 x1234");
    // A number that fitted the box would show from its start wherever the caret stood, and the
    // test would prove nothing.
    ASSERT_GT(box->fontMetrics().horizontalAdvance(number), box->width()) << "longer than the box";
    box->setText(number);
    EXPECT_EQ(box->cursorPosition(), 0);
    EXPECT_EQ(changes, QStringList{number}) << "Change runs once";
    int drawn = 0;
    for (const test::DrawnText& t : test::recordTexts(form)) {
        if (t.widget != box || !t.visible.intersects(t.ink.toAlignedRect()))
            continue;
        ++drawn;
        // The ink may begin up to a pixel before the visible part, which allows for anti-aliasing
        // at the edge.
        EXPECT_LE(t.visible.boundingRect().left(), t.ink.left() + 1) << "its start shows";
    }
    EXPECT_EQ(drawn, 1);

    // Change may still place the caret, as the alarm box's does.
    box->onChange = [box] { box->setSelStart(3); };
    box->setText(QStringLiteral("12:30"));
    // The caret goes to the start before the Change handler runs; in the other order the handler's
    // choice of 3 would be lost.
    EXPECT_EQ(box->SelStart(), 3);
    changes.clear();
    // Replaces the caret handler with the recording one, so that an unwanted Change shows up in
    // the list just cleared.
    box->onChange = [&] { changes << box->Text(); };
    box->setText(QStringLiteral("12:30"));
    EXPECT_TRUE(changes.isEmpty()) << "the same text is no change";
}

TEST(FittedCaptions, AFontStepsDownUntilTheCaptionFitsButNotBelowTheLeast)
{
    const QFont design = makeFont(QStringLiteral("MS Sans Serif"), 12, true);
    const QString text = QStringLiteral("Yellow Pages");
    // Measuring the caption itself gives the smallest room in which it fits, whatever face the
    // font resolves to.
    const QSize whole = QFontMetrics(design).size(0, text);
    EXPECT_DOUBLE_EQ(fittedFont(design, text, whole).pointSizeF(), 12)
        << "a caption that fits keeps its face";

    // Two pixels less height at the full width makes the height the reason for shrinking.
    const QSize lower(whole.width(), whole.height() - 2);
    const QFont smaller = fittedFont(design, text, lower);
    EXPECT_LT(smaller.pointSizeF(), 12);
    // Steps of 0.75 are exact in binary, so the remainder can be compared with zero without a
    // tolerance. From 12 the sizes run 11.25, 10.5 and so on.
    EXPECT_DOUBLE_EQ(std::fmod(12 - smaller.pointSizeF(), 0.75), 0) << "in steps of 0.75 pt";
    EXPECT_LE(QFontMetrics(smaller).height(), lower.height());
    // The size one step larger must not fit, or the search would have gone further than it needed
    // to.
    QFont stepLess = smaller;
    stepLess.setPointSizeF(smaller.pointSizeF() + 0.75);
    EXPECT_GT(QFontMetrics(stepLess).height(), lower.height()) << "no more steps than needed";
    EXPECT_TRUE(smaller.bold());
    EXPECT_EQ(smaller.family(), design.family());

    // Nothing fits in 10 x 5 pixels, so the size stops at the least: 8.25 by default, five steps
    // below 12, or 9.75 when that is given, three steps below.
    EXPECT_DOUBLE_EQ(fittedFont(design, text, {10, 5}).pointSizeF(), 8.25);
    EXPECT_DOUBLE_EQ(fittedFont(design, text, {10, 5}, 0, 9.75).pointSizeF(), 9.75);

    // Wrapped into lines: the room's height counts the lines.
    const QString lines = QStringLiteral("Time to  Renew \nScan all Drives\nRenew Now...?");
    // The 1000 is just ample height to wrap in; the size that comes back is the room these lines
    // need.
    const QSize room =
        QFontMetrics(design).boundingRect(QRect(0, 0, 248, 1000), Qt::TextWordWrap, lines).size();
    EXPECT_DOUBLE_EQ(fittedFont(design, lines, room, Qt::TextWordWrap).pointSizeF(), 12);
    // A further line needs more height than the room has, so the size must fall below 12.
    EXPECT_LT(fittedFont(design, lines + QStringLiteral("\nand more"), room, Qt::TextWordWrap)
                  .pointSizeF(),
              12);
}

// Only the middle part may be shortened. The text before and after it stays whole, and the part
// keeps at least its first and last character.
TEST(FittedCaptions, APartOfALineIsElidedInItsMiddleSoThatItsWordsAndEndsShow)
{
    const QFontMetrics fm(makeFont(QStringLiteral("MS Sans Serif"), 8.25, true));
    const QString prefix = QStringLiteral("Drive: ");
    const QString part = QStringLiteral("/media/someone/A Very Long Volume Name/of 2026");
    const QString suffix = QStringLiteral(" has 12.5 MB Free");
    const QString whole = prefix + part + suffix;
    EXPECT_EQ(elidedWithin(fm, fm.horizontalAdvance(whole), prefix, part, suffix), whole);

    // One pixel too few is the smallest shortage that forces a cut; 250 and 180 need deeper ones.
    for (int width : {fm.horizontalAdvance(whole) - 1, 250, 180}) {
        const QString shown = elidedWithin(fm, width, prefix, part, suffix);
        SCOPED_TRACE(shown.toStdString());
        EXPECT_LE(fm.horizontalAdvance(shown), width);
        EXPECT_TRUE(shown.startsWith(prefix + QStringLiteral("/")));
        EXPECT_TRUE(shown.endsWith(QStringLiteral("6") + suffix));
        // The cut is marked with the single ellipsis character U+2026, not with three dots.
        EXPECT_TRUE(shown.contains(QChar(0x2026)));
    }
    // No room for the part: the words around it stay.
    const QString least = elidedWithin(fm, 10, prefix, part, suffix);
    EXPECT_TRUE(least.startsWith(prefix) && least.endsWith(suffix)) << least.toStdString();
}

// An index becomes part of the object name, as in Check3D1(4), while -1 adds nothing. The
// accessible name is the caption just as it was set, leading blanks included, or the description
// for a combo, which is given no caption here.
TEST_F(ControlsTest, NewControlsAreNamedAndNameTheirCaptions)
{
    auto* form = new ToolkitTestForm(platform);
    auto* option = form->add<Option3D>("Option3D1", -1, {0, 0, 1275, 330});
    option->setCaption("   12:00 PM");
    auto* check = form->add<Check3D>("Check3D1", 4, {0, 0, 645, 225});
    check->setCaption("PM");
    auto* frame = form->add<Frame3D>("Frame3D2", -1, {0, 0, 645, 225});
    frame->setCaption("TIME Options");
    auto* combo = form->add<ComboBox>("Combo1", -1, {0, 0, 645, 225});
    combo->setDescription("Serial port");
    auto* shape = form->add<Shape>("Shape1", -1, {0, 0, 645, 225});
    const struct
    {
        Control* control;
        const char* objectName;
        const char* accessible;
    } cases[] = {{option, "Option3D1", "   12:00 PM"},
                 {check, "Check3D1(4)", "PM"},
                 {frame, "Frame3D2", "TIME Options"},
                 {combo, "Combo1", "Serial port"},
                 {shape, "Shape1", ""}};
    for (const auto& c : cases) {
        EXPECT_EQ(c.control->object()->objectName(), c.objectName);
        EXPECT_EQ(c.control->widget()->accessibleName(), c.accessible) << c.objectName;
        // The printed name also serves as the key by which the form finds the control again.
        EXPECT_EQ(form->control(c.objectName), c.control);
    }
    EXPECT_EQ(shape->TabIndex(), -1) << "a shape has no place in the tab order";
    // The option button, the check box and the frame came before it and took 0 to 2; a frame
    // counts in the tab order too.
    EXPECT_EQ(combo->TabIndex(), 3);
}

} // namespace
