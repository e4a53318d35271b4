/*
 * Feeds series of free percentages to a ResourceGauge and compares the displays it returns with
 * the expected ones. A reading that changes nothing returns no display, so fifty equal readings
 * leave a single entry.
 */
#include "bar/Gauge.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

struct GaugeCase
{
    const char* name;
    std::vector<int> readings;
    // What each reading puts up, in order; readings that change nothing add no entry.
    std::vector<GaugeDisplay> shown;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the bytes
// of the case.
void PrintTo(const GaugeCase& c, std::ostream* os)
{
    *os << c.name;
}

class GaugeRule : public ::testing::TestWithParam<GaugeCase>
{
};

TEST_P(GaugeRule, ReadingsChangeTheGaugeOnlyWhenTheValueChanges)
{
    ResourceGauge gauge;
    std::vector<GaugeDisplay> shown;
    for (int n : GetParam().readings)
        if (const auto display = gauge.reading(n))
            shown.push_back(*display);
    // The loop indexes the expected list by positions in the actual one, so the sizes have to
    // agree first.
    ASSERT_EQ(shown.size(), GetParam().shown.size());
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].floodPercent, GetParam().shown[i].floodPercent) << i;
        EXPECT_EQ(shown[i].label, GetParam().shown[i].label) << i;
    }
    EXPECT_EQ(gauge.LastFreeResources(), GetParam().readings.back());
}

// The fill is 100 minus the reading: 73 free gives 27.
INSTANTIATE_TEST_SUITE_P(
    Readings, GaugeRule,
    ::testing::Values(
        GaugeCase{"73 free fills 27", {73}, {{27, "73% Free"}}},
        GaugeCase{"a repeated value is shown once", std::vector<int>(50, 73), {{27, "73% Free"}}},
        GaugeCase{"a first 0 leaves the design state", {0, 0, 0}, {}},
        GaugeCase{"0 after the design state, then a change", {0, 5}, {{95, "5% Free"}}},
        GaugeCase{"all free", {100}, {{0, "100% Free"}}},
        GaugeCase{"falling to 0 fills the gauge", {40, 0}, {{60, "40% Free"}, {100, "0% Free"}}},
        GaugeCase{"every change counts",
                  {73, 74, 74, 73},
                  {{27, "73% Free"}, {26, "74% Free"}, {27, "73% Free"}}}));

} // namespace
