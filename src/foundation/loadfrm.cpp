#include "foundation/loadfrm.h"

#include "foundation/App.h"
#include "foundation/Placement.h"
#include "foundation/Publisher.h"
#include "platform/Platform.h"
#include "platform/StartupTrace.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

namespace kestrel {

using namespace forms;

Loadfrm::Loadfrm(App& app, StartupSteps steps)
    : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app), m_steps(std::move(steps))
{
    setWindowStyle(BorderStyle::None, false);
    // The splash is up for a moment and takes no input: the window manager is left out, which
    // would frame it, focus it and unframe it again before it could take the bar, and the
    // splash shows where it is placed under any window manager.
    setWindowFlag(Qt::BypassWindowManagerHint, true);
    setBackColor(rgb(0xC0, 0, 0));
    setTag(QStringLiteral("NoSize"));
    setCaption(kAppTitle);
    Move(0, 0, 4275, 1830);

    // clang-format off
    addControls({
      // control   name        in          left, top, width, height  caption       font                     tag  fore               back             style
        {Panel3D1, "Panel3D1", {},         {30, 30, 4215, 1770}},
        {Label6,   "Label6",   "Panel3D1", {1380, 210, 1050, 240},   "Loading...", {"MS Sans Serif", 9.75}, {},  {0xFF, 0, 0},      {},              Centred | Transparent | AutoSize},
        {Line1,    "Line1",    "Panel3D1", {630, 945, 3465, 945},    {},           {},                      {},  {0x40, 0x40, 0x40}},
        {Picture1, "Picture1", "Panel3D1", {840, 1050, 2325, 540},   {},           {},                      {},  {},                {192, 192, 192}, NoBorder},
    });
    // clang-format on
    Panel3D1->setBevel(Bevel::Raised, Bevel::Inset, 2, 4);
    const PublisherLabel publisher = addPublisherLabel(*this, Picture1, 2);
    Label2 = publisher.by;
    Label3 = publisher.name;
    Label4 = publisher.line;
}

void Loadfrm::Form_Load()
{
    m_app.shared.VersionText = kVersionText;
    PlaceForm(m_app, *this);
}

void Loadfrm::Form_Activate()
{
    if (m_started)
        return;
    m_started = true;
    App& app = m_app;
    const StartupSteps steps = m_steps;

    trace::step("splash activated");
    Label6->setCaption(QStringLiteral("Loading ...") + app.shared.VersionText);
    MakeTopmost(app, *this);
    trace::step("loading text, splash topmost");
    app.platform.yield();
    trace::step("yield");
    if (!CheckSingleInstance(app, this))
        return;
    trace::step("single-instance check");
    LoadSettings(app);
    trace::step("settings");
    Form* bar = steps.createBar ? steps.createBar() : nullptr;
    trace::step("bar created and loaded");
    if (bar)
        PlaceForm(app, *bar);
    trace::step("bar placed");
    app.shared.WinDir = app.platform.windowsDirectory();
    if (steps.loadProgramIcons)
        steps.loadProgramIcons();
    trace::step("program entries");
    // The splash goes; this object lives on until the event loop deletes it, so the
    // sequence below runs to its end from local copies.
    unload();
    trace::step("splash unloaded");
    if (bar)
        MakeTopmost(app, *bar);
    trace::step("bar topmost and shown");
    if (steps.createMenu)
        steps.createMenu();
    trace::step("menu window created");
    if (steps.clockLoop)
        steps.clockLoop();
    trace::step("clock started");
}

} // namespace kestrel
