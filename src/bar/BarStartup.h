#pragma once

#include "foundation/Startup.h"

namespace kestrel {

struct App;

// The bar's part of the start-up sequence: the bar itself and what is started with it.
StartupSteps barStartupSteps(App& app);

} // namespace kestrel
