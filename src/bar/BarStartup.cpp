#include "bar/BarStartup.h"

#include "bar/ClockLoop.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "programs/ProgramIcons.h"

namespace kestrel {

StartupSteps barStartupSteps(App& app)
{
    StartupSteps steps;
    steps.createBar = [&app] { return app.forms.load<Form1>(app); };
    // The popup menu joins the sequence here when it is built.
    steps.loadProgramIcons = [&app] {
        if (auto* bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName))))
            LoadProgramIcons(app, *bar);
    };
    steps.createMenu = [] {};
    steps.clockLoop = [&app] { StartClockLoop(app); };
    return steps;
}

} // namespace kestrel
