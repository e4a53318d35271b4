#include "bar/menu.h"

#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/Platform.h"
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

    mnu_menu = addMenu(QStringLiteral("mnu_menu"), -1, QStringLiteral("Menu"));
    // The menu serves only as the popup; the window shows no menu bar.
    mnu_menu->setVisible(false);
    mnu_Setup = addMenu(QStringLiteral("mnu_Setup"), -1, QStringLiteral("Setup"), mnu_menu);
    mnu_spc1 = addMenu(QStringLiteral("mnu_spc1"), -1, QStringLiteral("-"), mnu_menu);
    mnu_icons = addMenu(QStringLiteral("mnu_icons"), -1, QStringLiteral("Icons"), mnu_menu);
    mnu_icons->setEnabled(false);
    mnu_addicon = addMenu(QStringLiteral("mnu_addicon"), -1, QStringLiteral("Add Item"), mnu_icons);
    mnu_editicon =
        addMenu(QStringLiteral("mnu_editicon"), -1, QStringLiteral("Edit Item"), mnu_icons);
    mnu_spc2 = addMenu(QStringLiteral("mnu_spc2"), -1, QStringLiteral("-"), mnu_menu);
    mnu_help = addMenu(QStringLiteral("mnu_help"), -1, QStringLiteral("Help"), mnu_menu);
    mnu_spc3 = addMenu(QStringLiteral("mnu_spc3"), -1, QStringLiteral("-"), mnu_menu);
    mnu_exit = addMenu(QStringLiteral("mnu_exit"), -1, QStringLiteral("Exit"), mnu_menu);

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
