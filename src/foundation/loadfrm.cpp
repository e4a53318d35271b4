#include "foundation/loadfrm.h"

#include "foundation/App.h"
#include "foundation/Placement.h"
#include "foundation/Publisher.h"
#include "platform/Platform.h"
#include "platform/StartupTrace.h"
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

    Panel3D1 = add<Panel3D>(QStringLiteral("Panel3D1"), -1, {30, 30, 4215, 1770});
    Panel3D1->setBevel(Bevel::Raised, Bevel::Inset, 2, 4);

    Label6 = add<Label>(QStringLiteral("Label6"), -1, {1380, 210, 1050, 240}, Panel3D1);
    Label6->setAlignment(Qt::AlignCenter);
    Label6->setTransparent(true);
    Label6->setForeColor(rgb(0xFF, 0, 0));
    Label6->setFont(makeFont(QStringLiteral("MS Sans Serif"), 9.75, true));
    Label6->setAutoSize(true);
    Label6->setCaption(QStringLiteral("Loading..."));

    Line1 = add<Line>(QStringLiteral("Line1"), -1, {}, Panel3D1);
    Line1->setPoints(630, 945, 3465, 945);
    Line1->setColor(rgb(0x40, 0x40, 0x40));

    Picture1 = add<PictureBox>(QStringLiteral("Picture1"), -1, {840, 1050, 2325, 540}, Panel3D1);
    Picture1->setBackColor(rgb(192, 192, 192));
    Picture1->setBorder(false);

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
