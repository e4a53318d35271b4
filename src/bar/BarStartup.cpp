#include "bar/BarStartup.h"

#include "bar/util1.h"
#include "foundation/App.h"

namespace kestrel {

StartupSteps barStartupSteps(App& app)
{
    StartupSteps steps;
    steps.createBar = [&app] { return app.forms.load<Form1>(app); };
    // Program icons, the popup menu and the clock join the sequence here as they are built.
    steps.loadProgramIcons = [] {};
    steps.createMenu = [] {};
    steps.clockLoop = [] {};
    return steps;
}

} // namespace kestrel
