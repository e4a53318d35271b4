/*
 * Tests the title panel Panel3D1, which shows either a help text for the control under the mouse
 * or the title of the active window. A mouse move puts up the help text and sets Timer3 to 3000
 * ms; the next tick returns to the title, sets 500 ms and stops the timer, and from then on
 * desktopChanged keeps the title current. Tests fill the fake platform's windows and active
 * handle, call tick or desktopChanged, and read the caption. The first title after creation and
 * the F1 key are covered as well.
 */
#include "BarFixture.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/RawBytes.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

class TitlePanelTest : public test::BarFixture
{
protected:
    void SetUp() override
    {
        // A double click sent to a widget leaves the test library holding the left button,
        // which would turn the moves below into drags.
        QTestPrivate::qtestMouseButtons = Qt::NoButton;
        BarFixture::SetUp();
        place();
        // moveOver sends its events through the bar's native window, so the window has to be on
        // screen first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    }

    std::string caption() const { return bar->Panel3D1->Caption().toStdString(); }
    // Moves the mouse over the control through the bar's window, as the pointer would: the
    // control under it gets the event. Two positions, so the second one always moves.
    void moveOver(const char* name, QPoint inside = {})
    {
        forms::Control* c = bar->control(QString::fromLatin1(name));
        ASSERT_NE(c, nullptr) << name;
        QWidget* w = c->widget();
        // QPoint(0, 0) counts as null, so the top left corner cannot be asked for; it would give
        // the centre.
        const QPoint at = inside.isNull() ? w->rect().center() : inside;
        QTest::mouseMove(bar->windowHandle(), w->mapTo(bar, at + QPoint(1, 0)));
        QTest::mouseMove(bar->windowHandle(), w->mapTo(bar, at));
    }
    // Calls the timer's handler directly, so a test need not wait for the interval to pass.
    void tick() { bar->Timer3->onTimer(); }
};

struct HelpCase
{
    const char* control;
    // The bar's height in twips; 0 leaves it collapsed as placed.
    double barHeight;
    // A program title put into slot 5 (Command3D1(25)).
    const char* title;
    // nullptr: the control shows no text and the caption stays.
    const char* text;
};

// GoogleTest finds this by argument type and uses it to print a failing case. A null title is
// replaced, because a null char pointer must not be streamed.
void PrintTo(const HelpCase& c, std::ostream* os)
{
    *os << c.control << " at " << c.barHeight << " '" << (c.title ? c.title : "") << "'";
}

class HelpTextTest : public TitlePanelTest, public ::testing::WithParamInterface<HelpCase>
{
};

TEST_P(HelpTextTest, MouseMoveShowsTheControlsTextForThreeSeconds)
{
    const HelpCase& c = GetParam();
    // Titles hold the settings file's bytes, which need not be UTF-8.
    shared.ProgramTitle[5] = decodeRawBytes(c.title ? c.title : "");
    // The program buttons lie in the part of the bar that shows when it is expanded, so their
    // cases set a height; the others leave the placed bar alone.
    if (c.barHeight > 0)
        bar->setBarHeight(c.barHeight);
    // The maintenance buttons and the move-up button show only at times.
    bar->control(QString::fromLatin1(c.control))->setVisible(true);
    bar->Panel3D1->setCaption(QStringLiteral("Window title"));

    // Away from the label inside the gauge, and from the buttons over the title panel.
    const QPoint inside =
        QString::fromLatin1(c.control).startsWith("Panel3D") ? QPoint(4, 4) : QPoint();
    moveOver(c.control, inside);

    // A control without a help text leaves the caption as it was, yet the timer is still set to
    // three seconds and runs, as the next checks require in those cases too.
    EXPECT_EQ(caption(), c.text ? c.text : "Window title");
    EXPECT_EQ(bar->Timer3->Interval(), 3000);
    EXPECT_TRUE(bar->Timer3->isRunning());
}

// 520 * 300 / 280 is about 557.1, so the expanded height is about 857.1 twips, well above the 700
// at which button 10 changes its text.
constexpr double kExpanded = 300 + 520 * 300.0 / 280;

// At height 700 button 10 still offers to show the icons, at 701 to hide them. A title of blanks
// counts as none; otherwise trailing blanks are cut, leading ones stay, and letters become
// capitals, with ß turning into SS. Button 21 shows the general hint although slot 5 has a title,
// because a button looks at its own slot, here 1.
INSTANTIATE_TEST_SUITE_P(
    Bar, HelpTextTest,
    ::testing::Values(
        HelpCase{"Command3D1(10)", 0, nullptr, "Press to Show Icons..."},
        HelpCase{"Command3D1(10)", 700, nullptr, "Press to Show Icons..."},
        HelpCase{"Command3D1(10)", 701, nullptr, "Press to Hide Icons..."},
        HelpCase{"Command3D1(10)", kExpanded, nullptr, "Press to Hide Icons..."},
        HelpCase{"Command3D1(4)", 0, nullptr, "Starts Calculator..."},
        HelpCase{"Command3D1(5)", 0, nullptr, "Starts Ms-Write..."},
        HelpCase{"Command3D1(7)", 0, nullptr, "Dos Prompt..."},
        HelpCase{"Command3D1(14)", 0, nullptr, "Starts Notepad..."},
        HelpCase{"Command3D1(6)", 0, nullptr, "Starts FileManager..."},
        HelpCase{"Command3D1(1)", 0, nullptr, "Exits Windows..."},
        HelpCase{"Command3D1(9)", 0, nullptr, "Shows Info Form..."},
        HelpCase{"Command3D1(12)", 0, nullptr, "Starts Phone Dialer..."},
        HelpCase{"Command3D1(16)", 0, nullptr, "Click to change Time display..."},
        HelpCase{"Command3D1(11)", 0, nullptr, "Click to move bar the Bottom..."},
        HelpCase{"Command3D1(17)", 0, nullptr, "Click to move bar the Top..."},
        HelpCase{"Command3D1(25)", kExpanded, "", "To Setup click Right Mousebutton..."},
        HelpCase{"Command3D1(25)", kExpanded, "   ", "To Setup click Right Mousebutton..."},
        HelpCase{"Command3D1(25)", kExpanded, "Editor  ", "EDITOR"},
        HelpCase{"Command3D1(25)", kExpanded, " Große Tabelle ", " GROSSE TABELLE"},
        // Bytes that are not UTF-8 are shown as Windows-1252, the old system's code page.
        HelpCase{"Command3D1(25)", kExpanded, "Caf\xE9 \x80uro \x9Cuvre", "CAFÉ €URO ŒUVRE"},
        HelpCase{"Command3D1(21)", kExpanded, "Editor", "To Setup click Right Mousebutton..."},
        HelpCase{"Command3D1(41)", kExpanded, nullptr, "To Setup click Right Mousebutton..."},
        HelpCase{"Command3D1(3)", 0, nullptr, nullptr},
        HelpCase{"Command3D1(8)", 0, nullptr, nullptr},
        HelpCase{"Command3D1(13)", 0, nullptr, nullptr},
        HelpCase{"Label1", 0, nullptr, "Memory Free Display..."},
        HelpCase{"Panel3D2", 0, nullptr, "Memory Free Display...."},
        HelpCase{"Panel3D1", 0, nullptr, "Press Right Mouse for Menu..."}));

TEST_F(TitlePanelTest, AHelpTextLastsUntilTheNextTickWhichReturnsToTheTitle)
{
    // The first member is the parent's handle, and 0 marks a top-level window.
    platform.windows[7] = {0, QStringLiteral("Letter.txt - Editor")};
    platform.active = 7;
    tick();
    EXPECT_EQ(caption(), "Letter.txt - Editor");
    EXPECT_EQ(bar->Timer3->Interval(), 500);

    moveOver("Command3D1(4)");
    EXPECT_EQ(caption(), "Starts Calculator...");
    EXPECT_EQ(bar->Timer3->Interval(), 3000);
    EXPECT_TRUE(bar->Timer3->isRunning());

    // The platform counts its yields from the start, so the test compares the difference across
    // one tick.
    const int yields = platform.yields;
    tick();
    EXPECT_EQ(caption(), "Letter.txt - Editor");
    EXPECT_EQ(bar->Timer3->Interval(), 500);
    EXPECT_FALSE(bar->Timer3->isRunning()) << "in title mode the desktop's changes bring the title";
    EXPECT_EQ(platform.yields - yields, 2) << "the tick lets events in before and after reading";
}

TEST_F(TitlePanelTest, InTitleModeThePanelFollowsTheDesktopAtOnceButLeavesAHelpTextUp)
{
    platform.windows[7] = {0, QStringLiteral("Letter.txt - Editor")};
    platform.windows[8] = {0, QStringLiteral("Calculator")};
    platform.active = 7;
    tick();
    ASSERT_EQ(caption(), "Letter.txt - Editor");

    platform.active = 8;
    platform.desktopChanged();
    EXPECT_EQ(caption(), "Calculator") << "another window became active";
    platform.windows[8].title = QStringLiteral("Calculator - 42");
    platform.desktopChanged();
    EXPECT_EQ(caption(), "Calculator - 42") << "the active window's title changed";

    moveOver("Command3D1(4)");
    platform.active = 7;
    platform.desktopChanged();
    // A changed desktop does not replace a help text; the tick afterwards reads the active window
    // anew, so the change is not lost.
    EXPECT_EQ(caption(), "Starts Calculator...") << "the help text stays its three seconds";
    tick();
    EXPECT_EQ(caption(), "Letter.txt - Editor") << "then the title of the window active now";
}

// The bar as created, before any event has been processed.
using FirstTitleTest = test::BarFixture;

TEST_F(FirstTitleTest, TheFirstTitleComesFromTheTimerBeforeTheDesktopIsFollowed)
{
    platform.windows[7] = {0, QStringLiteral("Letter.txt - Editor")};
    platform.active = 7;
    EXPECT_TRUE(bar->Timer3->isRunning());
    // A change reported before the first tick is ignored, even though a window is active.
    platform.desktopChanged();
    EXPECT_EQ(bar->Panel3D1->Caption(), "Caption Kestrel")
        << "the design caption until the first tick";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return bar->Panel3D1->Caption() == "Letter.txt - Editor"; }, 5000))
        << "the first tick comes by itself";
    EXPECT_FALSE(bar->Timer3->isRunning());
}

struct TitleCase
{
    const char* name;
    // Desktop windows: handle, parent, title.
    std::vector<std::tuple<WindowHandle, WindowHandle, QString>> windows;
    // 0 stands for no active window.
    WindowHandle active;
    QString caption;
};

void PrintTo(const TitleCase& c, std::ostream* os)
{
    *os << c.name;
}

class TitleRefreshTest : public TitlePanelTest, public ::testing::WithParamInterface<TitleCase>
{
};

TEST_P(TitleRefreshTest, TheTickShowsTheTitleOfTheActiveTopLevelWindow)
{
    const TitleCase& c = GetParam();
    for (const auto& [handle, parent, title] : c.windows)
        platform.windows[handle] = {parent, title};
    platform.active = c.active;
    tick();
    EXPECT_EQ(caption(), c.caption.toStdString());
    EXPECT_EQ(bar->Timer3->Interval(), 500);
}

// Six groups of ten characters, each nine digits and a space. The first 39 end in a digit and the
// 40th is a space, so cutting one place too late shows up as a trailing space.
const QString k60 = QStringLiteral("123456789 123456789 123456789 123456789 123456789 123456789 ");
const QString kSmile = QString::fromUtf8("\xF0\x9F\x99\x82"); // one character, two UTF-16 units

// The emoji case has 38 letters and one emoji, which makes 39 characters but 40 UTF-16 units; a
// cut at 39 units would leave half an emoji. Parents are followed upwards: 9 leads to 6, then to
// 5, which gives Top. In the circle the walk goes from 5 to 6 and stops there, as 5 was already
// visited, so Six is shown. An untitled main window gives Kestrel, not the dialog's own title.
INSTANTIATE_TEST_SUITE_P(
    Desktop, TitleRefreshTest,
    ::testing::Values(
        TitleCase{"no active window", {}, 0, "Kestrel"},
        TitleCase{"a window without a title", {{5, 0, ""}}, 5, "Kestrel"},
        TitleCase{"a short title", {{5, 0, "Calculator"}}, 5, "Calculator"},
        TitleCase{"60 characters are cut to 39", {{5, 0, k60}}, 5, k60.left(39)},
        TitleCase{"39 characters stay whole", {{5, 0, k60.left(39)}}, 5, k60.left(39)},
        TitleCase{"40 characters lose the last", {{5, 0, k60.left(40)}}, 5, k60.left(39)},
        TitleCase{"the cut counts characters, not halves of them",
                  {{5, 0, QString(38, 'x') + kSmile + "tail"}},
                  5,
                  QString(38, 'x') + kSmile},
        TitleCase{"text ends at a zero character",
                  {{5, 0, QString("Left") + QChar(0) + "Right"}},
                  5,
                  "Left"},
        TitleCase{"a dialog shows its main window",
                  {{5, 0, "Main window"}, {6, 5, "Open File"}},
                  6,
                  "Main window"},
        TitleCase{"owners are followed to the top",
                  {{5, 0, "Top"}, {6, 5, "Middle"}, {9, 6, "Bottom"}},
                  9,
                  "Top"},
        TitleCase{"an untitled main window shows Kestrel",
                  {{5, 0, ""}, {6, 5, "Open File"}},
                  6,
                  "Kestrel"},
        TitleCase{"owners in a circle end the walk", {{5, 6, "Five"}, {6, 5, "Six"}}, 5, "Six"}));

TEST_F(TitlePanelTest, F1OpensTheHelpAtItsContentsAndOtherKeysDoNothing)
{
    QTest::keyClick(bar, Qt::Key_F2);
    EXPECT_EQ(platform.helpShown, 0);
    // Sent to a button rather than to the bar, to show that the key works wherever the focus is on
    // these two.
    QTest::keyClick(bar->Command3D1(4), Qt::Key_F1);
    EXPECT_EQ(platform.helpShown, 1) << "F1 on a button of the bar";
    QTest::keyClick(bar, Qt::Key_F1);
    EXPECT_EQ(platform.helpShown, 2);
}

} // namespace
