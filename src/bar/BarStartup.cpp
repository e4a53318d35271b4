#include "bar/BarStartup.h"

#include "bar/ClockLoop.h"
#include "bar/menu.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "programs/ProgramIcons.h"

namespace kestrel {

StartupSteps barStartupSteps(App& app)
{
    StartupSteps steps;
    steps.createBar = [&app] { return app.forms.load<Form1>(app); };
    steps.loadProgramIcons = [&app] {
        if (auto* bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName))))
            LoadProgramIcons(app, *bar);
    };
    // Created, never shown: it only carries the bar's popup menu.
    steps.createMenu = [&app] { app.forms.load<menufrm>(app); };
    steps.clockLoop = [&app] { StartClockLoop(app); };
    return steps;
}

} // namespace kestrel
