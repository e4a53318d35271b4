#include "bar/menu.h"

#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Menus.h"
#include "programs/getexe.h"
#include "setup/form3.h"

namespace kestrel {

using namespace forms;

bool isProgramSlot(int slot)
{
    return slot >= 1 && slot <= 21;
}

menufrm::menufrm(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setCaption(QStringLiteral("Form6"));
    Move(1665, 2040, 1575, 1080);
    // Never shown; should it ever be, it is no task of the desktop's.
    app.platform.keepOffTaskbar(this);

    // The menu serves only as the popup; the window shows no menu bar.
    // clang-format off
    addControls({
      // control       name            in           left, top, width, height  caption     font  tag  fore  back  style
        {mnu_menu,     "mnu_menu",     {},          {},                       "Menu",     {},   {},  {},   {},   Hidden},
        {mnu_Setup,    "mnu_Setup",    "mnu_menu",  {},                       "Setup"},
        {mnu_spc1,     "mnu_spc1",     "mnu_menu",  {},                       "-"},
        {mnu_icons,    "mnu_icons",    "mnu_menu",  {},                       "Icons",    {},   {},  {},   {},   Disabled},
        {mnu_addicon,  "mnu_addicon",  "mnu_icons", {},                       "Add Item"},
        {mnu_editicon, "mnu_editicon", "mnu_icons", {},                       "Edit Item"},
        {mnu_spc2,     "mnu_spc2",     "mnu_menu",  {},                       "-"},
        {mnu_help,     "mnu_help",     "mnu_menu",  {},                       "Help"},
        {mnu_spc3,     "mnu_spc3",     "mnu_menu",  {},                       "-"},
        {mnu_exit,     "mnu_exit",     "mnu_menu",  {},                       "Exit"},
    });
    // clang-format on

    mnu_Setup->onClick = [this] { mnu_Setup_Click(); };
    mnu_addicon->onClick = [this] { mnu_addicon_Click(); };
    mnu_editicon->onClick = [this] { mnu_editicon_Click(); };
    mnu_help->onClick = [this] { mnu_help_Click(); };
    mnu_exit->onClick = [this] { mnu_exit_Click(); };
}

void menufrm::mnu_Setup_Click()
{
    // Unlike the bar's "?" button, the menu leaves the dialog where it was designed to be.
    showSetupDialog(m_app, SetupDialogPlace::DesignPlace);
}

void menufrm::openProgramSetup(bool forEditing)
{
    // After a right-click on an accessory button, or once a dialog has closed, the slot names
    // no program button: there is nothing to set up.
    if (!isProgramSlot(m_app.shared.ProgramSlot))
        return;
    kestrel::openProgramSetup(m_app, forEditing);
    // The bar collapses, and at the bottom edge it keeps its lower edge there.
    if (auto* bar = static_cast<Form1*>(m_app.forms.find(QString::fromLatin1(Form1::kFormName))))
        bar->setBarHeight(m_app.shared.BarHeight);
}

void menufrm::mnu_addicon_Click()
{
    openProgramSetup(false);
}

void menufrm::mnu_editicon_Click()
{
    openProgramSetup(true);
}

void menufrm::mnu_help_Click()
{
    m_app.platform.showHelpContents();
}

void menufrm::mnu_exit_Click()
{
    if (auto* bar = static_cast<Form1*>(m_app.forms.find(QString::fromLatin1(Form1::kFormName))))
        bar->quitProgram();
    else
        m_app.platform.endProgram(0);
}

} // namespace kestrel
