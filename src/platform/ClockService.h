#pragma once

#include <QDateTime>

namespace kestrel {

// The local date and time; tests set it.
class ClockService
{
public:
    virtual ~ClockService() = default;
    virtual QDateTime now() const = 0;
    // The same clock in milliseconds since the epoch, for timing to the second: cheaper than
    // now(), which works out the local time.
    virtual qint64 msecsSinceEpoch() const { return now().toMSecsSinceEpoch(); }
};

} // namespace kestrel
