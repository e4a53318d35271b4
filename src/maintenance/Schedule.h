#pragma once

namespace kestrel {

struct App;
class Form1;

// Finds the maintenance jobs that are due and shows their buttons on the bar. Runs once,
// from the bar's load.
void StartupDueCheck(App& app, Form1& bar);

} // namespace kestrel
