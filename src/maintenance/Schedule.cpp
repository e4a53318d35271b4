#include "maintenance/Schedule.h"

namespace kestrel {

std::vector<MaintenanceJob> StartupDueCheck(App&)
{
    // The maintenance schedule is not built yet: no job is ever due, so no button shows.
    return {};
}

} // namespace kestrel
