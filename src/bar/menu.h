// The hidden window that carries the bar's popup menu.
#pragma once

#include "platform/forms/Form.h"

namespace kestrel {

struct App;

namespace forms {
class Menu;
}

// The hidden window that carries the bar's popup menu: Setup, Icons (Add Item, Edit Item),
// Help and Exit. It is created at start-up and never shown.
class menufrm : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "menufrm";

    explicit menufrm(App& app);

    forms::Menu* mnu_menu;
    forms::Menu* mnu_Setup;
    forms::Menu* mnu_spc1;
    forms::Menu* mnu_icons;
    forms::Menu* mnu_addicon;
    forms::Menu* mnu_editicon;
    forms::Menu* mnu_spc2;
    forms::Menu* mnu_help;
    forms::Menu* mnu_spc3;
    forms::Menu* mnu_exit;

    void mnu_Setup_Click();
    void mnu_addicon_Click();
    void mnu_editicon_Click();
    void mnu_help_Click();
    void mnu_exit_Click();

private:
    // Opens the program setup dialog for ProgramSlot, then collapses the bar.
    void openProgramSetup(bool forEditing);

    App& m_app;
};

// Whether ProgramSlot names a program button, so that the Icons items can act on it.
bool isProgramSlot(int slot);

} // namespace kestrel
