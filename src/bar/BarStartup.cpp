#include "bar/BarStartup.h"

#include "addressbook/AddressBook.h"
#include "bar/ClockLoop.h"
#include "bar/menu.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/StartupTrace.h"
#include "platform/forms/Pictures.h"
#include "programs/ProgramIcons.h"

#include <QPointer>

namespace kestrel {

StartupSteps barStartupSteps(App& app)
{
    StartupSteps steps;
    steps.createBar = [&app] {
        // Book writes cut short by a kill leave their temporary files; nothing else removes
        // them.
        removeStaleBookFiles(app.platform.programDirectory());
        return app.forms.load<Form1>(app);
    };
    steps.loadProgramIcons = [&app] {
        auto* bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName)));
        if (!bar)
            return;
        // The entries at once; their icons once the bar is on the screen, so that reading
        // them from the program files never holds the bar back.
        LoadProgramIcons(app, *bar, ProgramPictures::Blank);
        forms::afterFirstPaint(*bar, [&app, bar = QPointer<Form1>(bar)] {
            if (bar && !bar->isUnloaded())
                LoadProgramIcons(app, *bar);
            trace::step("program icons");
        });
    };
    // Created, never shown: it only carries the bar's popup menu.
    steps.createMenu = [&app] { app.forms.load<menufrm>(app); };
    steps.clockLoop = [&app] { startClockLoop(app); };
    return steps;
}

} // namespace kestrel
