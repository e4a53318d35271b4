/*
 * Checks where forms are placed on a faked 640 x 480 screen, how a form is put on top and how much
 * of a text box gets selected. A form tagged sizeform becomes a bar that is stretched and has its
 * controls rescaled, while the other tags tried here only move the form to the middle. Expected
 * positions are in twips, and for the bar in the widgets' pixels too. The fixture supplies the
 * platform, the app and the shared state that receives the bar's height.
 */
#include "foundation/Placement.h"

#include "AppFixture.h"
#include "FakePlatform.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Form.h"
#include "platform/forms/ThreeD.h"

#include <gtest/gtest.h>

using namespace kestrel;
using kestrel::forms::Form;
using kestrel::test::FakePlatform;

namespace {

using PlacementTest = test::AppFixture;

struct CentreCase
{
    const char* tag;
    double width;
    double height;
    double left;
    double top;
};

class Centring : public PlacementTest, public ::testing::WithParamInterface<CentreCase>
{
};

// The free space is halved on both axes: (9600 - 4275) / 2 = 2662.5. A form larger than the screen
// gets a negative corner, (9600 - 12000) / 2 = -1200, and is not shrunk. SizeForm and the tag with
// a trailing blank are centred too, so the bar's tag has to match exactly.
TEST_P(Centring, EveryTagButTheBarsIsCentred)
{
    const CentreCase& c = GetParam();
    Form w(platform, QStringLiteral("Dialog"));
    w.setTag(QString::fromUtf8(c.tag));
    w.Move(100, 200, c.width, c.height);
    PlaceForm(app, w);
    EXPECT_DOUBLE_EQ(w.Left(), c.left);
    EXPECT_DOUBLE_EQ(w.Top(), c.top);
    EXPECT_DOUBLE_EQ(w.Width(), c.width);
    EXPECT_DOUBLE_EQ(w.Height(), c.height);
    EXPECT_EQ(shared.BarHeight, 0);
}

// The screen is 640 x 480 pixels at 15 twips per pixel: 9600 x 7200 twips.
INSTANTIATE_TEST_SUITE_P(Tags, Centring,
                         ::testing::Values(CentreCase{"NoSize", 4275, 1830, 2662.5, 2685},
                                           CentreCase{"", 1000, 1000, 4300, 3100},
                                           CentreCase{"SizeForm", 1000, 1000, 4300, 3100},
                                           CentreCase{"sizeform ", 2000, 600, 3800, 3300},
                                           CentreCase{"alarm for", 12000, 9000, -1200, -900}));

TEST_F(PlacementTest, TheBarIsStretchedAcrossTheTopAndItsControlsScaled)
{
    Form bar(platform, QStringLiteral("Bar"));
    bar.setWindowStyle(Form::BorderStyle::FixedSingle, false);
    bar.setTag(QStringLiteral("sizeform"));
    bar.Move(75, 435, 11055, 270);
    auto* button = bar.add<forms::Command3D>("Command3D1", 6, {2100, 0, 550, 280});
    auto* panel = bar.add<forms::Panel3D>("Panel3D2", -1, {7460, 0, 1580, 300});
    auto* inner = bar.add<forms::Label>("Label1", -1, {420, 50, 585, 195}, panel);
    auto* timer = bar.addTimer("Timer2", 1000, true);
    int yieldsDuringPlace = 0;
    // Counting starts after the form is built, so only yields made by PlaceForm are seen.
    platform.onYield = [&] { ++yieldsDuringPlace; };

    PlaceForm(app, bar);

    EXPECT_EQ(shared.BarHeight, 300);
    EXPECT_DOUBLE_EQ(bar.Left(), 270);
    EXPECT_DOUBLE_EQ(bar.Top(), -20);
    EXPECT_DOUBLE_EQ(bar.Width(), 8790);
    EXPECT_DOUBLE_EQ(bar.Height(), 300);
    EXPECT_EQ(yieldsDuringPlace, 1);

    // The factors come to about 0.7975 and 1.0714, so the button's left edge moves from 2100 to
    // about 1674.8 twips and its height grows from 280 to 300.
    const double sx = 8790.0 / 11115.0 * 1.0085;
    const double sy = 300.0 / 280.0;
    EXPECT_DOUBLE_EQ(button->Left(), 2100 * sx);
    EXPECT_DOUBLE_EQ(button->Width(), 550 * sx);
    EXPECT_DOUBLE_EQ(button->Height(), 280 * sy);
    // Inside a container the position stays relative to the container.
    EXPECT_DOUBLE_EQ(inner->Left(), 420 * sx);
    EXPECT_DOUBLE_EQ(inner->Top(), 50 * sy);
    EXPECT_DOUBLE_EQ(panel->Height(), 300 * sy);
    EXPECT_EQ(timer->twipsRect(), QRectF()) << "timers are skipped";

    // The widgets follow in pixels.
    EXPECT_EQ(bar.geometry(), QRect(18, -1, 586, 20));
    // 1674.8 / 15 is 111.66, which rounds to pixel 112.
    EXPECT_EQ(button->geometry().x(), qRound(2100 * sx / 15));
}

TEST_F(PlacementTest, MakeTopmostShowsWithoutMoving)
{
    Form w(platform, QStringLiteral("Dialog"));
    w.Move(1500, 1500, 3000, 2000);
    MakeTopmost(app, w);
    // The second call must reach the platform again although the form is already visible.
    MakeTopmost(app, w);
    EXPECT_TRUE(w.isVisible());
    EXPECT_DOUBLE_EQ(w.Left(), 1500);
    EXPECT_DOUBLE_EQ(w.Top(), 1500);
    ASSERT_EQ(platform.topmost.size(), 2u);
    EXPECT_EQ(platform.topmost[0], &w);
}

TEST_F(PlacementTest, SelectAllTextSelectsUpTo650Characters)
{
    Form w(platform, QStringLiteral("Dialog"));
    auto* box = w.add<forms::TextBox>("Text1", -1, {0, 0, 1000, 300});
    SelectAllText(*box);
    EXPECT_EQ(box->SelStart(), 0);
    EXPECT_EQ(box->SelLength(), 0);
    box->setText(QStringLiteral("Parameters"));
    SelectAllText(*box);
    EXPECT_EQ(box->selectedText(), QStringLiteral("Parameters"));
    // With room for 1000 characters, the 650 expected below can only come from SelectAllText.
    box->setMaxLength(1000);
    box->setText(QString(700, QChar('x')));
    SelectAllText(*box);
    EXPECT_EQ(box->SelLength(), 650);
}

} // namespace
