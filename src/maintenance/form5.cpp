#include "maintenance/form5.h"

#include "foundation/App.h"
#include "maintenance/DueTexts.h"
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

    Label1 = add<Label>(QStringLiteral("Label1"), -1, {690, 300, 1875, 540});
    Label1->setFont(makeFont(QStringLiteral("MS Sans Serif"), 22.5, true));
    Label1->setAutoSize(true);
    Label1->setCaption(QStringLiteral("Set Time"));

    Shape1 = add<Shape>(QStringLiteral("Shape1"), -1, {630, 240, 3015, 675});

    Picture1 = add<PictureBox>(QStringLiteral("Picture1"), -1, {2820, 330, 510, 510});
    Picture1->setPicture(QImage(QStringLiteral(":/icons/alarm.xpm")));

    Label2 = add<Label>(QStringLiteral("Label2"), -1, {570, 1050, 2085, 345});
    Label2->setFont(makeFont(QStringLiteral("MS Sans Serif"), 12, true));
    Label2->setCaption(QStringLiteral("Intervals in Days"));

    Combo1 = add<ComboBox>(QStringLiteral("Combo1"), -1, {2790, 1050, 1275, 300});
    Combo1->setComboStyle(ComboBox::DropDownList);
    Combo1->setTag(QStringLiteral("combo display"));
    Combo1->setDescription(QStringLiteral("Interval"));

    Command1 = add<CommandButton>(QStringLiteral("Command1"), -1, {1230, 1530, 1000, 375});
    Command1->setCaption(QStringLiteral("OK"));
    Command1->setTag(QStringLiteral("ok"));
    Command1->onClick = [this] { Command1_Click(); };

    Command2 = add<CommandButton>(QStringLiteral("Command2"), -1, {2340, 1530, 1000, 375});
    Command2->setCaption(QStringLiteral("Cancel"));
    Command2->setTag(QStringLiteral("cancel"));
    Command2->onClick = [this] { Command2_Click(); };

    // Esc leaves the dialog as Cancel does.
    setCancelButton(Command2);
    Command1->setTabIndex(0);
    Command2->setTabIndex(1);
    Combo1->setTabIndex(5);
}

void Form5::Form_Load()
{
    for (const IntervalChoice& choice : intervalChoices())
        Combo1->AddItem(choice.item);
    Combo1->setListIndex(intervalChoiceIndex(m_app.shared.EditInterval));
}

void Form5::Form_Activate()
{
    Command1->SetFocus();
}

void Form5::Command1_Click()
{
    m_app.shared.EditInterval = intervalOfChoice(Combo1->ListIndex());
    unload();
}

void Form5::Command2_Click()
{
    unload();
}

} // namespace kestrel
