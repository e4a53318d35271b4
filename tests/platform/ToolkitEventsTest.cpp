/*
 * Sends keyboard and mouse input to forms and controls and checks which handlers run, in what
 * order, and what they can change. A test builds a form on the fixture's platform, adds controls
 * by name and rectangle, and assigns lambdas to their handler members. Those lambdas write to the
 * test's locals by reference, so counters and logs carry over from step to step and later checks
 * build on earlier ones. Tests that depend on the focus use showActive, while the pure mouse tests
 * just show the form.
 */
#include "ToolkitTestForm.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ThreeD.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using namespace kestrel::forms;
using kestrel::test::ToolkitTest;
using kestrel::test::ToolkitTestForm;

namespace {

using EventsTest = ToolkitTest;

TEST_F(EventsTest, KeyPressCanReplaceOrDiscardTheTypedCharacter)
{
    auto* form = new ToolkitTestForm(platform);
    auto* text = form->add<TextBox>("Text1", -1, {630, 3885, 1695, 330});
    std::vector<int> seen;
    // The handler gets the key by reference: 0 discards it, any other value is what the box
    // receives. For "ab1c" the letters become 'A', 'B' and 'C' while '1' becomes 0, which leaves
    // "ABC".
    text->onKeyPress = [&](int& key) {
        // Recorded before the key is rewritten, so seen holds the codes as typed, in lower case
        // and with the discarded digit.
        seen.push_back(key);
        if (key >= '0' && key <= '9')
            key = 0;
        else if (key == 8 && text->Text().size() >= 3)
            key = 0;
        else if (key != 8)
            key = QChar(key).toUpper().unicode();
    };
    showActive(form);
    QTest::keyClicks(text, "ab1c");
    EXPECT_EQ(text->Text(), "ABC") << "digits discarded, letters in upper case";
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->Text(), "ABC") << "a discarded Backspace removes nothing";
    // Without a handler the same Backspace reaches the box. It is not recorded either, which is
    // why seen ends with a single 8 although two were pressed.
    text->onKeyPress = nullptr;
    QTest::keyClick(text, Qt::Key_Backspace);
    EXPECT_EQ(text->Text(), "AB");
    EXPECT_EQ(seen, (std::vector<int>{'a', 'b', '1', 'c', 8}));

    // Enter reaches KeyPress as 13 when there is no default button.
    int enter = 0;
    // Zeroing 13 keeps the Enter from the box, so the text must still be "AB" afterwards.
    text->onKeyPress = [&](int& key) {
        if (key == 13) {
            ++enter;
            key = 0;
        }
    };
    QTest::keyClick(text, Qt::Key_Return);
    EXPECT_EQ(enter, 1);
    EXPECT_EQ(text->Text(), "AB");
}

TEST_F(EventsTest, KeyDownCanKeepAKeyFromTheControlAndKeyUpFollows)
{
    auto* form = new ToolkitTestForm(platform);
    auto* text = form->add<TextBox>("Text1", -1, {630, 3885, 1695, 330});
    std::vector<std::pair<int, int>> downs, ups;
    int presses = 0;
    // The test driver presses and lets go of Shift itself around a shifted key.
    text->onKeyDown = [&](int& code, int shift) {
        // Shift is filtered out so that the lists hold just the three keys under test.
        if (code != KeyShift)
            downs.emplace_back(code, shift);
        // A zero here stops the key before KeyPress, so 'X' neither counts in presses nor shows in
        // the text. The pair was stored first, so downs still lists it.
        if (code == 'X')
            code = 0;
    };
    text->onKeyUp = [&](int& code, int shift) {
        if (code != KeyShift)
            ups.emplace_back(code, shift);
    };
    text->onKeyPress = [&](int&) { ++presses; };
    showActive(form);
    QTest::keyClick(text, 'A', Qt::ShiftModifier);
    QTest::keyClick(text, Qt::Key_X);
    QTest::keyClick(text, Qt::Key_Left);
    EXPECT_EQ(text->Text(), "A");
    EXPECT_EQ(presses, 1) << "no KeyPress for a kept key nor for an arrow";
    // Letters arrive as their upper-case code with Shift given apart in the mask, and the left
    // arrow arrives as 0x25. The same list serves for KeyUp, since a key kept back in KeyDown
    // still gets its KeyUp.
    const std::vector<std::pair<int, int>> expected{{'A', ShiftMask}, {'X', 0}, {0x25, 0}};
    EXPECT_EQ(downs, expected);
    EXPECT_EQ(ups, expected);
}

TEST_F(EventsTest, ChangeRunsForTypedTextAndForTextSetByCode)
{
    auto* form = new ToolkitTestForm(platform);
    auto* text = form->add<TextBox>("Text1", -1, {630, 3885, 1695, 330});
    QStringList changes;
    // The handler reads Text() itself, so the new text must already be in place when Change runs.
    text->onChange = [&] { changes << text->Text(); };
    text->setText("Title");
    // Setting the text it already has is no change: the log below holds "Title" once.
    text->setText("Title");
    showActive(form);
    // Puts the caret behind the five letters of "Title", so the typed s is appended.
    text->setSelStart(5);
    QTest::keyClick(text, Qt::Key_S);
    EXPECT_EQ(changes, (QStringList{"Title", "Titles"}));
    // A handler that shortens the text runs again for its own change, and stops there.
    text->onChange = [&] {
        // Logged before the cut, so the outer run comes first: "Titlesx" has 7 characters and is
        // cut to 6, setText enters the handler again with "Titles", and 6 > 6 is false, which ends
        // the recursion.
        changes << text->Text();
        if (text->Text().size() > 6)
            text->setText(text->Text().left(6));
    };
    QTest::keyClick(text, Qt::Key_X);
    EXPECT_EQ(text->Text(), "Titles");
    EXPECT_EQ(changes.mid(2), (QStringList{"Titlesx", "Titles"}));
}

TEST_F(EventsTest, FocusEventsRunWhenTheFocusMovesInsideTheWindowOnly)
{
    auto* form = new ToolkitTestForm(platform);
    auto* first = form->add<TextBox>("Text1", -1, {0, 0, 1500, 300});
    auto* second = form->add<TextBox>("Text2", -1, {0, 450, 1500, 300});
    QStringList log;
    first->onGotFocus = [&] { log << "got 1"; };
    first->onLostFocus = [&] { log << "lost 1"; };
    second->onGotFocus = [&] { log << "got 2"; };
    second->onLostFocus = [&] { log << "lost 2"; };
    showActive(form);
    EXPECT_EQ(log, QStringList{"got 1"}) << "the first of the tab order has the focus";
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(log, (QStringList{"got 1", "lost 1", "got 2"}));

    // Qt sends focus events when a window is activated or deactivated too. The toolkit must not
    // pass those on as GotFocus or LostFocus, so the log stays at three entries.
    auto* other = new ToolkitTestForm(platform, "Other");
    showActive(other);
    showActive(form);
    EXPECT_EQ(log.size(), 3) << "going to another window and back is no focus change";
    // The Tab above left the focus in the second box, so this is a real move; the loser is told
    // before the winner.
    first->SetFocus();
    EXPECT_EQ(log.mid(3), (QStringList{"lost 2", "got 1"}));
    second->setVisible(false);
    second->SetFocus();
    EXPECT_TRUE(first->hasFocus()) << "a hidden control cannot take the focus";
}

// Text1..Text5 and a button, with some of them unable to take the focus.
struct TabForm
{
    // Creation order is Text1 to Text5, Label1, Command1. text[i] is the box named Text(i + 1), so
    // text[2] is Text3.
    explicit TabForm(Platform& p) : form(new ToolkitTestForm(p))
    {
        for (int i = 0; i < 5; ++i)
            text[i] = form->add<TextBox>(QStringLiteral("Text%1").arg(i + 1), -1,
                                         {100, 100.0 + 400 * i, 1500, 300});
        label = form->add<Label>("Label1", -1, {2000, 100, 1500, 300});
        button = form->add<CommandButton>("Command1", -1, {2000, 500, 1500, 300});
    }
    // Maps Qt's focus widget back to the name of its control. If no control belongs to it the
    // result is an empty string, so a comparison fails with a readable value instead of following
    // a null pointer.
    QString focused() const
    {
        const Control* c = form->controlOf(QApplication::focusWidget());
        return c ? c->controlName() : QString();
    }
    ToolkitTestForm* form;
    TextBox* text[5];
    Label* label;
    CommandButton* button;
};

TEST_F(EventsTest, TabAndShiftTabFollowTheTabOrderPastWhatCannotTakeTheFocus)
{
    TabForm f(platform);
    // The order as a window's table gives it, one TabIndex after the other.
    const char* order[] = {"Command1", "Text4", "Label1", "Text2", "Text1", "Text5", "Text3"};
    for (int i = 0; i < 7; ++i)
        f.form->control(order[i])->setTabIndex(i);
    // Read back in a second loop, after all seven are set, so that a later setTabIndex disturbing
    // an earlier one would show.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(f.form->control(order[i])->TabIndex(), i) << order[i];
    // Takes out Text3, Text4 and Text5 in three different ways. With the label unable to take the
    // focus, the stops left are Command1 (0), Text2 (3) and Text1 (4).
    f.text[2]->setVisible(false);
    f.text[3]->setEnabled(false);
    f.text[4]->setTabStop(false);

    showActive(f.form);
    EXPECT_EQ(f.focused(), "Command1") << "the focus starts at TabIndex 0";
    QStringList forward, backward;
    // Four steps over three stops, so the last two prove the wrap to the start. The focus widget
    // is looked up anew for every key because the previous one moved it.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forward << f.focused();
    }
    EXPECT_EQ(forward, (QStringList{"Text2", "Text1", "Command1", "Text2"}))
        << "past the label, the disabled, the hidden and the no-tab-stop box, and round";
    // Begins at Text2, where the forward loop ended. The second step wraps backwards from Command1
    // to Text1.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
        backward << f.focused();
    }
    EXPECT_EQ(backward, (QStringList{"Command1", "Text1", "Text2"}));

    // Text5 has index 5 and the one place behind it holds the hidden Text3, so Tab from here wraps
    // to Command1.
    f.text[4]->SetFocus();
    EXPECT_EQ(f.focused(), "Text5") << "a box without a tab stop still takes the focus given";
    QTest::keyClick(f.text[4], Qt::Key_Tab);
    EXPECT_EQ(f.focused(), "Command1");
    // Seven controls have the places 0 to 6, so 99 is cut down to 6.
    f.text[0]->setTabIndex(99);
    EXPECT_EQ(f.text[0]->TabIndex(), 6) << "an index past the end is the last place";
}

TEST_F(EventsTest, TabLandsOnTheChosenOptionButtonOfAGroup)
{
    auto* form = new ToolkitTestForm(platform);
    auto* before = form->add<TextBox>("Text1", -1, {100, 100, 1500, 300});
    OptionButton* options[3];
    // No TabIndex is set, so the tab order is that of creation: the box, the three options, the
    // other box.
    for (int i = 0; i < 3; ++i)
        options[i] = form->add<OptionButton>(QStringLiteral("Option%1").arg(i + 1), -1,
                                             {100, 500.0 + 300 * i, 1500, 225});
    auto* after = form->add<TextBox>("Text2", -1, {100, 1500, 1500, 300});
    showActive(form);
    before->SetFocus();
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_TRUE(options[0]->hasFocus()) << "with none chosen, the first of the group";
    QTest::keyClick(options[0], Qt::Key_Tab);
    EXPECT_TRUE(after->hasFocus()) << "one stop for the whole group";
    // Choosing the middle option tells the rule apart from plain neighbour order: going back from
    // the last box would otherwise land on options[2].
    options[1]->setValue(true);
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(options[1]->hasFocus());
}

TEST_F(EventsTest, EnterPressesTheDefaultButtonAndEscTheCancelButton)
{
    TabForm f(platform);
    auto* cancel = f.form->add<Command3D>("Command3D1", -1, {2000, 900, 1500, 300});
    auto* other = f.form->add<Command3D>("Command3D2", -1, {2000, 1300, 1500, 300});
    int defaults = 0, cancels = 0, others = 0, enters = 0;
    f.button->onClick = [&] { ++defaults; };
    cancel->onClick = [&] { ++cancels; };
    other->onClick = [&] { ++others; };
    // The comparison adds 1 for Enter and 0 for other keys. The key itself is left unchanged.
    f.text[0]->onKeyPress = [&](int& key) { enters += key == 13; };
    f.form->setDefaultButton(f.button);
    f.form->setCancelButton(cancel);
    EXPECT_TRUE(f.button->isDefault()) << "the default button shows its heavier border";
    showActive(f.form);
    f.text[0]->SetFocus();
    QTest::keyClick(f.text[0], Qt::Key_Return);
    // Qt reports the keypad's Enter as a key of its own, so it is pressed as well; both must reach
    // the default button, hence two clicks.
    QTest::keyClick(f.text[0], Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(defaults, 2);
    EXPECT_EQ(enters, 0) << "the box does not see the Enter the default button took";
    QTest::keyClick(f.text[0], Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);

    other->SetFocus();
    QTest::keyClick(other, Qt::Key_Return);
    EXPECT_EQ(others, 1) << "a command button with the focus takes Enter itself";
    EXPECT_EQ(defaults, 2);

    // With the default button disabled, Enter goes on to the box as KeyPress 13, and enters counts
    // its first one.
    f.button->setEnabled(false);
    f.text[0]->SetFocus();
    QTest::keyClick(f.text[0], Qt::Key_Return);
    EXPECT_EQ(defaults, 2) << "a disabled default button is not pressed";
    EXPECT_EQ(enters, 1);
    // Without a cancel button Escape presses nothing, so cancels keeps its earlier 1.
    f.form->setCancelButton(nullptr);
    QTest::keyClick(f.text[0], Qt::Key_Escape);
    EXPECT_EQ(cancels, 1);
}

TEST_F(EventsTest, MouseMovesOverTheBackgroundReachTheFormAndOverAControlTheControl)
{
    auto* form = new ToolkitTestForm(platform);
    auto* label = form->add<Label>("Label1", -1, {1500, 1500, 1500, 300});
    auto* line = form->add<Line>("Line1", -1, {});
    // At 15 units to the pixel, 3000 is pixel row 200. The line thus runs right under the mouse
    // position (60, 200) used below.
    line->setPoints(0, 3000, 3000, 3000);
    auto* frame = form->add<Frame3D>("Frame3D1", -1, {3000, 0, 2000, 1500});
    auto* inFrame = form->add<Option3D>("Option3D1", -1, {100, 300, 1500, 300}, frame);
    int labelMoves = 0, frameMoves = 0, optionMoves = 0;
    label->onMouseMove = [&](int, int, double, double) { ++labelMoves; };
    frame->onMouseMove = [&](int, int, double, double) { ++frameMoves; };
    inFrame->onMouseMove = [&](int, int, double, double) { ++optionMoves; };
    form->show();

    // Pixels are turned into form units at 15 each: (20, 30) arrives as (300, 450).
    QTest::mouseMove(form->client(), QPoint(20, 30));
    EXPECT_EQ(form->events.count("MouseMove"), 1);
    EXPECT_DOUBLE_EQ(form->mouseX, 300);
    EXPECT_DOUBLE_EQ(form->mouseY, 450);
    QTest::mouseMove(label, QPoint(5, 5));
    EXPECT_EQ(labelMoves, 1);
    EXPECT_EQ(form->events.count("MouseMove"), 1) << "a move over a control is not the form's";
    QTest::mouseMove(form->client(), QPoint(60, 200));
    EXPECT_EQ(form->events.count("MouseMove"), 2) << "a line lets the mouse through";
    // The frame is about 133 by 100 pixels and its option button ends near (106, 40), so (120, 80)
    // hits bare frame. The next move is in the button's own coordinates and must not count for the
    // frame.
    QTest::mouseMove(frame, QPoint(120, 80));
    QTest::mouseMove(inFrame, QPoint(3, 3));
    EXPECT_EQ(frameMoves, 1) << "over the frame's own background";
    EXPECT_EQ(optionMoves, 1);
    QTest::mouseClick(form->client(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(form->events.count("Click"), 1);
}

TEST_F(EventsTest, ControlsWithoutTheirOwnClickAreClickedAndDoubleClicked)
{
    auto* form = new ToolkitTestForm(platform);
    // The rectangles do not overlap, so no control covers another one's click point.
    std::vector<Control*> controls{
        form->add<Label>("Label1", -1, {0, 0, 1500, 600}),
        form->add<PictureBox>("Picture1", -1, {1500, 0, 1500, 600}),
        form->add<Image>("Image1", -1, {3000, 0, 1500, 600}),
        form->add<Panel3D>("Panel3D1", -1, {0, 1500, 1500, 600}),
        form->add<Frame3D>("Frame3D1", -1, {1500, 1500, 1500, 600}),
    };
    form->show();
    for (Control* c : controls) {
        int clicks = 0, doubles = 0;
        c->onClick = [&] { ++clicks; };
        c->onDblClick = [&] { ++doubles; };
        QTest::mouseClick(c->widget(), Qt::LeftButton, {}, QPoint(10, 20));
        // The right button must not count as a click: clicks is still 1 after both.
        QTest::mouseClick(c->widget(), Qt::RightButton, {}, QPoint(10, 20));
        EXPECT_EQ(clicks, 1) << c->controlName().toStdString();
        QTest::mouseDClick(c->widget(), Qt::LeftButton, {}, QPoint(10, 20));
        EXPECT_EQ(doubles, 1) << c->controlName().toStdString();
        // The handlers refer to clicks and doubles, which end with this pass of the loop, while
        // the control lives on. Left in place, a later event would write to dead variables.
        c->onClick = nullptr;
        c->onDblClick = nullptr;
    }
}

} // namespace
