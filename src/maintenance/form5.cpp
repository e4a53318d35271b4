/*
 * Lets the user pick an interval from a fixed list and hands it back through EditInterval in the
 * shared values. The due prompt fills EditInterval when it loads; this dialog selects the matching
 * choice, and OK writes the new one back before unloading. Cancel unloads without writing, so the
 * earlier value stands.
 */
#include "maintenance/form5.h"

#include "foundation/App.h"
#include "maintenance/DueTexts.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"
#include "platform/forms/Shapes.h"

namespace kestrel {

using namespace forms;

Form5::Form5(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::Sizable, false, false, false, false);
    setCaption(QString());
    setTag(QStringLiteral("set time interval form"));
    Move(3180, 2880, 4200, 2100);

    // clang-format off
    addControls({
      // control   name        in  left, top, width, height  caption              font                     tag              fore  back  style    picture             description
        {Label1,   "Label1",   {}, {690, 300, 1875, 540},    "Set Time",          {"MS Sans Serif", 22.5}, {},              {},   {},   AutoSize},
        {Shape1,   "Shape1",   {}, {630, 240, 3015, 675}},
        {Picture1, "Picture1", {}, {2820, 330, 510, 510},    {},                  {},                      {},              {},   {},   0,       ":/icons/alarm.xpm"},
        {Label2,   "Label2",   {}, {570, 1050, 2085, 345},   "Intervals in Days", {"MS Sans Serif", 12}},
        {Combo1,   "Combo1",   {}, {2790, 1050, 1275, 300},  {},                  {},                      "combo display", {},   {},   0,       nullptr,            "Interval"},
        {Command1, "Command1", {}, {1230, 1530, 1000, 375},  "OK",                {},                      "ok"},
        {Command2, "Command2", {}, {2340, 1530, 1000, 375},  "Cancel",            {},                      "cancel"},
    });
    // clang-format on
    Combo1->setComboStyle(ComboBox::DropDownList);
    // Esc leaves the dialog as Cancel does.
    setCancelButton(Command2);
    Command1->setTabIndex(0);
    Command2->setTabIndex(1);
    Combo1->setTabIndex(5);

    Command1->onClick = [this] { Command1_Click(); };
    Command2->onClick = [this] { Command2_Click(); };
}

void Form5::Form_Load()
{
    // The items are added in the order of intervalChoices(), because the position in the list is
    // all that links a line to its interval. They must be there before the index is set, as an
    // index can only select an existing item.
    for (const IntervalChoice& choice : intervalChoices())
        Combo1->AddItem(choice.item);
    Combo1->setListIndex(intervalChoiceIndex(m_app.shared.EditInterval));
}

void Form5::Form_Activate()
{
    // Moves the focus to OK, away from the combo box, so that a stray key does not change the
    // interval.
    Command1->SetFocus();
}

void Form5::Command1_Click()
{
    // The value is read before unload() and kept in the shared values, so it outlives the dialog.
    m_app.shared.EditInterval = intervalOfChoice(Combo1->ListIndex());
    unload();
}

void Form5::Command2_Click()
{
    unload();
}

} // namespace kestrel
