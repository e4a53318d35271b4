/*
 * Turns a free percentage into the gauge's display (73 gives a flood of 27) and lets only changed
 * readings through.
 */
#include "bar/Gauge.h"

namespace kestrel {

GaugeDisplay gaugeDisplay(int freePercent)
{
    return {100 - freePercent, QString::number(freePercent) + QStringLiteral("% Free")};
}

std::optional<GaugeDisplay> ResourceGauge::reading(int freePercent)
{
    if (freePercent == m_lastFreeResources)
        return std::nullopt;
    m_lastFreeResources = freePercent;
    return gaugeDisplay(freePercent);
}

} // namespace kestrel
