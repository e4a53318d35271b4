#pragma once

#include <QDateTime>

namespace kestrel {

// The local date and time; tests set it.
class ClockService
{
public:
    virtual ~ClockService() = default;
    virtual QDateTime now() const = 0;
};

} // namespace kestrel
