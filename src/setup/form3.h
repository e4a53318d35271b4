// The setup dialog.
#pragma once

#include "platform/forms/Form.h"
#include "setup/AlarmTime.h"

namespace kestrel {

struct App;

namespace forms {
class Check3D;
class ComboBox;
class CommandButton;
class Frame3D;
class Label;
class Line;
class Option3D;
class OptionButton;
class Panel3D;
class TextBox;
} // namespace forms

// A window that shows what the setup dialog sets (the bar's clock): told after OK has stored
// new settings, so that it shows them at once rather than at its next pass.
class SetupSettingsView
{
public:
    virtual void setupSettingsChanged() = 0;

protected:
    ~SetupSettingsView() = default;
};

// The setup dialog "Utility": the alarm time, the clock mode, what the exit button does, the
// dialer's port and the two backup sets, and the way to the due prompt and the information
// window. OK stores the alarm, clock, exit and port choices; a backup set is stored the
// moment it is chosen.
class Form3 : public forms::Form
{
    Q_OBJECT
public:
    static constexpr const char* kFormName = "Form3";

    explicit Form3(App& app);

    forms::Label* Label1;
    forms::Label* Label2;
    forms::Line* Line1;
    forms::TextBox* Text1;
    forms::Check3D* Check3D1;
    forms::Frame3D* Frame3D1;
    forms::OptionButton* Option1;
    forms::OptionButton* Option2;
    forms::OptionButton* Option3;
    forms::Frame3D* Frame3D2;
    forms::Option3D* Option3D1;
    forms::Option3D* Option3D2;
    forms::Option3D* Option3D3;
    forms::Frame3D* Frame3D3;
    forms::ComboBox* Combo1;
    forms::CommandButton* Command3;
    forms::CommandButton* Command4;
    forms::CommandButton* Command8;
    forms::CommandButton* Command10;
    forms::CommandButton* Command1;
    forms::CommandButton* Command9;
    forms::Panel3D* Panel3D1;

    void Command10_Click();
    void Command9_Click();
    void Command1_Click();
    void Command3_Click();
    void Command4_Click();
    void Command8_Click();
    void Command4_MouseDown(int button, int shift, double x, double y);
    void Command8_MouseDown(int button, int shift, double x, double y);
    void Text1_GotFocus();
    void Text1_KeyPress(int& keyAscii);
    void Text1_KeyUp(int& keyCode, int shift);
    void Text1_Change();
    void Combo1_KeyPress(int& keyAscii);

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

private:
    void createControls();
    void setTabOrder();
    // Shows text in the help line while the mouse is over control.
    void helpOnMove(forms::Control* control, const QString& text);
    // Shows text, then a backup set and what follows it, in the help line.
    void showHelp(const QString& text, const QString& set = QString(),
                  const QString& after = QString());
    void showBackupHelp(forms::CommandButton* button, const QString& set, const QString& define);
    // Shows a backup set on its button.
    void showBackupSet(forms::CommandButton* button, const QString& set);
    // Opens the due prompt for a maintenance job (RunMode "SK", "BA" or "BK"), modal.
    void openDuePrompt(const QString& runMode);
    // Lets the user pick a backup set file for set A (or H) and stores it at once.
    void chooseBackupSet(bool setA);

    App& m_app;
    // What Activate put into the time box and the alarm time it stands for: OK keeps that
    // value when the box and the PM box are as they were shown.
    AlarmShown m_shown;
    std::int16_t m_shownAlarmAt = 0;
};

// Where the setup dialog opens: centred (the bar's "?" button) or at its design place (the
// popup menu).
enum class SetupDialogPlace
{
    Centred,
    DesignPlace
};

// Opens the setup dialog modeless, creating it unless it is open, and returns it.
Form3* showSetupDialog(App& app, SetupDialogPlace place = SetupDialogPlace::Centred);

// The folder the backup-set dialog starts in: the old program's c:\dos, that is the folder
// "dos" on drive C of the Wine prefix ($WINEPREFIX, else ~/.wine) in any letter case, where
// it exists; otherwise the home folder.
QString backupSetStartFolder();

} // namespace kestrel
