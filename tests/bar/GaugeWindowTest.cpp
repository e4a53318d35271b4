#include "BarFixture.h"
#include "PaintRecorder.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace kestrel;

namespace {

class GaugeOnTheBar : public test::BarFixture
{
protected:
    void tick() { bar->Timer2->onTimer(); }
};

TEST_F(GaugeOnTheBar, TheTimerPutsTheReadingOnTheGaugeAndItsLabel)
{
    EXPECT_EQ(bar->Label1->Caption(), "% Free") << "the design caption";
    EXPECT_EQ(bar->Panel3D2->FloodPercent(), 0);

    platform.resourceReadings = {0, 73};
    tick();
    EXPECT_EQ(bar->Label1->Caption(), "% Free") << "a first 0 leaves the design state";
    EXPECT_EQ(bar->Panel3D2->FloodPercent(), 0);

    tick();
    EXPECT_EQ(bar->Label1->Caption(), "73% Free");
    EXPECT_EQ(bar->Panel3D2->FloodPercent(), 27);
    EXPECT_EQ(bar->LastFreeResources(), 73);

    // The same value again: nothing is set, so what else is on the controls stays.
    bar->Label1->setCaption(QStringLiteral("untouched"));
    const int yields = platform.yields;
    for (int i = 0; i < 20; ++i)
        tick();
    EXPECT_EQ(bar->Label1->Caption(), "untouched");
    EXPECT_EQ(platform.resourceCalls, 22);
    EXPECT_EQ(platform.yields - yields, 20) << "every tick lets events in first";
}

// The gauge reads every second: a reading that changed nothing paints nothing, and a change
// paints the gauge and its label, not the bar.
TEST_F(GaugeOnTheBar, OnlyAChangedReadingRepaintsAndOnlyTheGauge)
{
    place();
    bar->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
    // The bar's first title refresh comes a moment after it is made and repaints the title
    // panel: it is over before the readings start.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bar->Timer3->Enabled(); }));
    test::PaintRecorder recorder(bar);
    platform.resourceReadings = {73};
    tick();
    recorder.painted();

    for (int i = 0; i < 3; ++i)
        tick();
    EXPECT_TRUE(recorder.painted().isEmpty()) << "the same reading again";

    platform.resourceReadings = {60};
    tick();
    const QRegion painted = recorder.painted();
    EXPECT_FALSE(painted.isEmpty());
    const QRegion gauge = QRegion(recorder.placeOf(bar->Panel3D2)) + recorder.placeOf(bar->Label1);
    EXPECT_TRUE((painted - gauge).isEmpty())
        << "painted beyond the gauge: " << (painted - gauge).boundingRect().width() << " x "
        << (painted - gauge).boundingRect().height();
}

} // namespace
