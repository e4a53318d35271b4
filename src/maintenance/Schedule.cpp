#include "maintenance/Schedule.h"

namespace kestrel {

void StartupDueCheck(App&, Form1&)
{
    // The maintenance schedule is not built yet: no job is ever due, so no button shows.
}

} // namespace kestrel
