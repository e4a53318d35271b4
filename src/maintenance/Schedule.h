#pragma once

#include <vector>

namespace kestrel {

struct App;

// The three maintenance jobs, in the order the start-up check asks about them.
enum class MaintenanceJob
{
    Scan,
    BackupH,
    BackupA
};

// Finds the maintenance jobs that are due; the bar shows their buttons. Runs once, from the
// bar's load.
std::vector<MaintenanceJob> StartupDueCheck(App& app);

} // namespace kestrel
