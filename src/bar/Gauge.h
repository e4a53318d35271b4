#pragma once

#include <QString>
#include <optional>

namespace kestrel {

// What the bar's gauge shows for a free percentage: the flood fills with the used share,
// the label names the free one ("73% Free").
struct GaugeDisplay
{
    int floodPercent;
    QString label;

    bool operator==(const GaugeDisplay&) const = default;
};

GaugeDisplay gaugeDisplay(int freePercent);

// The gauge of free system capacity. It remembers the percentage shown last, so a reading
// that has not changed redraws nothing.
class ResourceGauge
{
public:
    // The display for a new reading, or nothing when it equals the value shown last.
    std::optional<GaugeDisplay> reading(int freePercent);

    // Starts with no value, which compares equal to 0: a first reading of 0 leaves the
    // gauge and its label as designed.
    int LastFreeResources() const { return m_lastFreeResources; }

private:
    int m_lastFreeResources = 0;
};

} // namespace kestrel
