#include "bar/BarStartup.h"

#include "bar/util1.h"
#include "foundation/App.h"
#include "programs/ProgramIcons.h"

namespace kestrel {

StartupSteps barStartupSteps(App& app)
{
    StartupSteps steps;
    steps.createBar = [&app] { return app.forms.load<Form1>(app); };
    // The popup menu and the clock join the sequence here as they are built.
    steps.loadProgramIcons = [&app] {
        if (auto* bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName))))
            LoadProgramIcons(app, *bar);
    };
    steps.createMenu = [] {};
    steps.clockLoop = [] {};
    return steps;
}

} // namespace kestrel
