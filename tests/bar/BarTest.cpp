/*
 * Checks the bar window against a fake platform: its designed geometry, texts and icons, and what
 * placing, docking, expanding and a new screen size do to it. The tests share the fixture's bar,
 * shared values and platform, and call place() before any click, because the expected numbers are
 * those of a placed bar. Two parameterised suites replay lists of button indexes, then compare the
 * final geometry and read the last entry of platform.docks for the screen edge in use. Lengths are
 * in twips, 15 to the pixel, so the 640 by 480 starting screen measures 9600 by 7200.
 */
#include "BarFixture.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::test::FakePlatform;

namespace {

using BarTest = test::BarFixture;

// One control as designed, before place() scales anything. The rectangle is left, top, width and
// height, not two corners.
struct ControlCase
{
    const char* name;
    QRectF twips;
    bool visible;
    const char* tag;
};

// Many neighbours overlap on purpose of the design numbers: button 11 ends at 330 while button 10
// starts at 315, one pixel earlier, and the second row starts at 260 although the first is 280
// high. Changing one rectangle therefore shows at its neighbour's edge too.
TEST_F(BarTest, ControlsAreLaidOutAsDesigned)
{
    const ControlCase cases[] = {
        {"Command3D1(11)", {0, 0, 330, 280}, true, ""},
        {"Command3D1(17)", {0, 0, 330, 280}, false, ""},
        {"Command3D1(10)", {315, 0, 960, 285}, true, "programs"},
        {"Command3D1(4)", {1260, 0, 435, 285}, true, "calculator"},
        {"Command3D1(5)", {1680, 0, 435, 280}, true, "write"},
        {"Command3D1(7)", {2100, 0, 435, 280}, true, "dos"},
        {"Command3D1(14)", {2520, 0, 435, 280}, true, "notepad"},
        {"Command3D1(6)", {2940, 0, 435, 280}, true, "filemanger"},
        {"Panel3D1", {3360, 0, 3585, 280}, true, "dispaly"},
        {"Command3D1(8)", {4410, 0, 540, 280}, false, ""},
        {"Command3D1(13)", {4935, 0, 540, 280}, false, "back"},
        {"Command3D1(3)", {5460, 0, 540, 280}, false, "scan"},
        {"Command3D1(12)", {6930, 0, 540, 280}, true, "autodialer"},
        {"Panel3D2", {7460, 0, 1580, 300}, true, "mem free"},
        {"Command3D1(16)", {9030, 0, 1275, 280}, true, "clock"},
        {"Command3D1(1)", {10290, 0, 540, 285}, true, "exit"},
        {"Command3D1(9)", {10815, 0, 240, 280}, true, "info"},
        {"Command3D1(21)", {0, 260, 555, 520}, true, ""},
        {"Command3D1(22)", {525, 260, 550, 520}, true, ""},
        {"Command3D1(23)", {1050, 260, 555, 520}, true, ""},
        {"Command3D1(41)", {10500, 260, 550, 520}, true, ""},
        {"Picture1", {630, 945, 460, 440}, true, ""},
    };
    bar->show();
    for (const ControlCase& c : cases) {
        forms::Control* control = bar->control(QString::fromLatin1(c.name));
        // A fatal check, since the lines below dereference the pointer; a wrong name ends the test
        // here instead of crashing it.
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_EQ(control->twipsRect(), c.twips) << c.name;
        EXPECT_EQ(control->Visible(), c.visible) << c.name;
        EXPECT_EQ(control->tag(), QString::fromLatin1(c.tag)) << c.name;
        EXPECT_EQ(control->object()->objectName(), QString::fromLatin1(c.name));
    }
    // The button array has gaps, so code that walks it must ask contains() and not count from 1 to
    // 41.
    for (int missing : {0, 2, 15, 18, 19, 20, 42})
        EXPECT_FALSE(bar->Command3D1.contains(missing)) << missing;
    EXPECT_EQ(bar->tag(), "sizeform");
    EXPECT_EQ(bar->Caption(), "");
    EXPECT_EQ(bar->BackColor(), QColor(192, 192, 192));
    EXPECT_EQ(bar->ForeColor(), QColor(0, 0, 255));
    EXPECT_EQ(bar->Panel3D1->Caption(), "Caption Kestrel");
    EXPECT_EQ(bar->Panel3D2->floodColor(), QColor(128, 255, 128));
    EXPECT_EQ(bar->Command3D1(3)->Caption(), "Scan");
    EXPECT_EQ(bar->Command3D1(3)->ForeColor(), QColor(255, 255, 0));
    EXPECT_EQ(bar->Command3D1(9)->Caption(), "?");
    EXPECT_EQ(bar->Command3D1(9)->font().pointSizeF(), 9.75);
    EXPECT_TRUE(bar->Command3D1(9)->font().bold());
    EXPECT_EQ(bar->Timer3->Interval(), 500);
    EXPECT_EQ(bar->Timer2->Interval(), 1000);
    EXPECT_TRUE(bar->Timer3->Enabled() && bar->Timer2->Enabled());
    // The maintenance buttons lie over the title panel.
    EXPECT_EQ(bar->Command3D1(8)->parentWidget(), bar->Panel3D1->parentWidget());
    // Qt paints later siblings over earlier ones, so a higher child index means the button is on
    // top. Button 3 spans 5460 to 6000, inside the panel's 3360 to 6945, and would be hidden if
    // the order were reversed.
    EXPECT_GT(bar->client()->children().indexOf(bar->Command3D1(3)),
              bar->client()->children().indexOf(bar->Panel3D1));
}

TEST_F(BarTest, ButtonsCarryIconsAndNamesForScreenReaders)
{
    // Buttons 3, 9 and 16 are left out because they show text: "Scan", "?" and the clock.
    for (int i : {11, 17, 10, 4, 5, 7, 14, 6, 8, 13, 12, 1}) {
        EXPECT_EQ(bar->Command3D1(i)->Picture().size(), QSize(32, 32)) << i;
        EXPECT_FALSE(bar->Command3D1(i)->accessibleName().isEmpty()) << i;
    }
    EXPECT_EQ(bar->Command3D1(11)->accessibleName(), "Move the bar to the bottom");
    EXPECT_EQ(bar->Command3D1(9)->accessibleName(), "?");
    // Program buttons start at index 21, so the spoken number is the index less 20: 25 gives 5.
    EXPECT_EQ(bar->Command3D1(25)->accessibleName(), "Program button 5");
    EXPECT_EQ(bar->Panel3D1->accessibleName(), "Caption Kestrel");
}

TEST_F(BarTest, TheWindowIconFollowsTheFirstPicture)
{
    EXPECT_TRUE(bar->windowIcon().isNull()) << "no part of the bar's first picture";
    place();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    // The icon is waited for, up to five seconds, because it need not be there as soon as the
    // window is exposed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->windowIcon().isNull(); }, 5000));
    EXPECT_EQ(bar->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
}

// Placing stretches heights by BarHeight over the designed 280. With 300 a program button grows
// from 520 to about 557.14 twips, while the bar itself stays 300 high and so does not show the
// second row.
TEST_F(BarTest, PlacingScalesTheSecondRowBelowTheFirst)
{
    place();
    EXPECT_EQ(shared.BarHeight, 300);
    EXPECT_DOUBLE_EQ(bar->Height(), 300);
    EXPECT_DOUBLE_EQ(bar->Command3D1(30)->Height(), 520 * 300.0 / 280);
    EXPECT_TRUE(bar->isVisible());
    // back() on an empty container is undefined, so the test stops here if nothing was docked.
    ASSERT_FALSE(platform.docks.empty());
    EXPECT_EQ(platform.docks.back().window, bar);
    EXPECT_EQ(platform.docks.back().edge, DockEdge::Top);
}

// Button indexes clicked in order on a freshly placed bar, and the state expected after the last
// click. An empty list checks the placing alone.
struct DockCase
{
    const char* name;
    std::vector<int> clicks;
    double top;
    double height;
    bool atBottom;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DockCase. Failures then show the case's name instead of its raw bytes.
void PrintTo(const DockCase& c, std::ostream* os)
{
    *os << c.name;
}

class Docking : public BarTest, public ::testing::WithParamInterface<DockCase>
{
};

// Screen 7200 twips high, BarHeight 300, a program button 557.14 twips high after placing.
constexpr double kRow = 520 * 300.0 / 280;
// Where the lower border of a bar docked at the bottom lies: 30 twips, or two pixels, below the
// screen. The top is this less the height, 7230 - 300 = 6930 for a collapsed bar.
constexpr double kBottom = 7200 + 30;

TEST_P(Docking, ClicksMoveAndSizeTheBar)
{
    const DockCase& c = GetParam();
    place();
    for (int index : c.clicks)
        click(index);
    // The row height is a repeating fraction, so sums that contain it are compared with a
    // tolerance.
    EXPECT_NEAR(bar->Top(), c.top, 1e-9);
    EXPECT_NEAR(bar->Height(), c.height, 1e-9);
    EXPECT_EQ(bar->AtBottom(), c.atBottom);
    // Button 11 docks at the bottom and 17 at the top; the one for the present edge is hidden.
    EXPECT_EQ(bar->Command3D1(17)->Visible(), c.atBottom) << "exactly one docking button shows";
    EXPECT_EQ(bar->Command3D1(11)->Visible(), !c.atBottom);
    EXPECT_DOUBLE_EQ(bar->Left(), 270) << "docking changes only the vertical position";
    EXPECT_DOUBLE_EQ(bar->Width(), 8790);
    ASSERT_FALSE(platform.docks.empty());
    EXPECT_EQ(platform.docks.back().edge, c.atBottom ? DockEdge::Bottom : DockEdge::Top)
        << "the strut follows the edge";
}

// A bar placed at the top starts at -20, but one sent back there by button 17 ends at -30. Button
// 10 toggles the second row, and a program button collapses it or leaves a collapsed bar as it is.
// At the bottom a change of height moves the top: expanding takes it from 6930 to about 6372.86.
// Expanding and docking give the same result in either order.
INSTANTIATE_TEST_SUITE_P(
    Clicks, Docking,
    ::testing::Values(
        DockCase{"start", {}, -20, 300, false},
        DockCase{"dock bottom", {11}, kBottom - 300, 300, true},
        DockCase{"dock bottom and back to the top", {11, 17}, -30, 300, false},
        DockCase{"expand at the top grows downwards", {10}, -20, 300 + kRow, false},
        DockCase{"expand twice returns to the bar height", {10, 10}, -20, 300, false},
        DockCase{
            "expand at the bottom grows upwards", {11, 10}, kBottom - 300 - kRow, 300 + kRow, true},
        DockCase{"collapse at the bottom", {11, 10, 10}, kBottom - 300, 300, true},
        DockCase{
            "expand then dock at the bottom", {10, 11}, kBottom - 300 - kRow, 300 + kRow, true},
        DockCase{"program button collapses an expanded bar", {10, 25}, -20, 300, false},
        DockCase{"program button on a collapsed bar", {33}, -20, 300, false},
        DockCase{"program button at the bottom re-docks", {11, 10, 41}, kBottom - 300, 300, true}));

TEST_F(BarTest, TheStripTheBarCoversFollowsItsSize)
{
    place();
    click(10);
    // 857.14 twips are 57.14 pixels, which round to 57.
    EXPECT_EQ(bar->height(), qRound((300 + kRow) / 15));
    click(11);
    // QRect::bottom() is the last row inside the rectangle, so one is added to get the edge below
    // it.
    EXPECT_EQ(bar->geometry().bottom() + 1, 480 + 2) << "the lower border lies 30 twips below";
}

// Clicks come first, then the screen sizes in pixels, in order. The list of screens must not be
// empty, because the last one sets the expected numbers.
struct ScreenCase
{
    const char* name;
    std::vector<int> clicks;
    std::vector<QSize> screens;
    bool atBottom;
    bool expanded;
};

void PrintTo(const ScreenCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewScreenSize : public BarTest, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(NewScreenSize, TheBarIsPlacedAgainAndDockedAtItsEdge)
{
    const ScreenCase& c = GetParam();
    place();
    for (int index : c.clicks)
        click(index);
    // Read after the clicks, as the top is -20 or -30 depending on them.
    const double topBefore = bar->Top();
    for (const QSize& size : c.screens)
        platform.changeScreen(size);

    // As the first placing would have made it on this screen, 15 twips per pixel.
    const QSize last = c.screens.back();
    // A margin of three times the left offset is taken off: 800 pixels give 12000 - 810 = 11190
    // twips.
    const double width = last.width() * 15 - 3 * 270;
    // Horizontal scale from the designed coordinates. For 11190 it is about 1.0153, which puts
    // button 1 at about 10447.5 instead of 10290.
    const double sx = width / 11115 * 1.0085;
    const double height = c.expanded ? 300 + kRow : 300;
    EXPECT_DOUBLE_EQ(bar->Left(), 270);
    EXPECT_NEAR(bar->Width(), width, 1e-6);
    EXPECT_NEAR(bar->Height(), height, 1e-6);
    EXPECT_EQ(shared.BarHeight, 300);
    if (c.atBottom)
        EXPECT_NEAR(bar->Top(), last.height() * 15 - height + 30, 1e-6) << "still at the bottom";
    else
        EXPECT_DOUBLE_EQ(bar->Top(), topBefore) << "the top edge does not move";
    EXPECT_EQ(bar->AtBottom(), c.atBottom);
    for (const auto& [name, left, w] :
         {std::tuple{"Command3D1(1)", 10290.0, 540.0}, std::tuple{"Command3D1(9)", 10815.0, 240.0},
          std::tuple{"Panel3D2", 7460.0, 1580.0}, std::tuple{"Command3D1(41)", 10500.0, 550.0}}) {
        forms::Control* control = bar->control(QString::fromLatin1(name));
        EXPECT_NEAR(control->Left(), left * sx, 1e-6) << name;
        EXPECT_NEAR(control->Width(), w * sx, 1e-6) << name;
    }
    // Row heights depend on BarHeight and not on the screen, so they stay the same after a change.
    EXPECT_NEAR(bar->Command3D1(30)->Height(), kRow, 1e-6);
    EXPECT_EQ(bar->width(), qRound(width / 15)) << "the window itself follows";
    ASSERT_FALSE(platform.docks.empty());
    EXPECT_EQ(platform.docks.back().window, bar);
    EXPECT_EQ(platform.docks.back().edge, c.atBottom ? DockEdge::Bottom : DockEdge::Top)
        << "the strut is set anew at the bar's edge";
}

// The cases with two screens show that scaling starts from the design each time: a factor applied
// on top of the previous one would miss the expected positions. The expanded cases check that the
// second row stays open.
INSTANTIATE_TEST_SUITE_P(
    Screens, NewScreenSize,
    ::testing::Values(
        ScreenCase{"a larger screen at the top", {}, {{800, 600}}, false, false},
        ScreenCase{
            "a smaller screen after docking at the top", {11, 17}, {{512, 384}}, false, false},
        ScreenCase{"a larger screen at the bottom", {11}, {{800, 600}}, true, false},
        ScreenCase{"smaller and back at the bottom", {11}, {{512, 384}, {640, 480}}, true, false},
        ScreenCase{"expanded at the bottom", {11, 10}, {{800, 600}, {1024, 768}}, true, true},
        ScreenCase{"expanded at the top", {10}, {{800, 600}}, false, true}));

// Until place() has run, a screen change must leave the designed geometry alone, both the window's
// and that of its controls.
TEST_F(BarTest, AScreenChangeBeforeTheBarIsPlacedChangesNothing)
{
    const QRectF before(bar->Left(), bar->Top(), bar->Width(), bar->Height());
    platform.changeScreen({800, 600});
    EXPECT_EQ(QRectF(bar->Left(), bar->Top(), bar->Width(), bar->Height()), before);
    EXPECT_EQ(bar->Command3D1(1)->twipsRect(), QRectF(10290, 0, 540, 285));
}

} // namespace
