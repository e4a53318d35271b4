#include "setup/form3.h"

#include "foundation/App.h"
#include "foundation/Placement.h"
#include "maintenance/form2.h"
#include "platform/Platform.h"
#include "platform/RawBytes.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Frames.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Lists.h"
#include "platform/forms/ThreeD.h"
#include "setup/SetupOptions.h"
#include "sysinfo/aboutfor.h"

#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QIcon>
#include <QLineEdit>
#include <QPointer>

namespace kestrel {

using namespace forms;

namespace {

const QString kSection = QStringLiteral("Startup");
const QString kUserDefineBackup = QStringLiteral("User Define Backup");

QFont sansBold(double points)
{
    return makeFont(QStringLiteral("MS Sans Serif"), points, true);
}

// The old face had no 30-point size and was drawn smaller; ours scales, so a caption is made
// as large as its label holds, up to the designed size, rather than cut off.
void fitFontToLabel(Label* label)
{
    label->setFont(fittedFont(label->font(), label->Caption(), label->size()));
}

// The design's time options run past the right edge of their frame: they end inside it.
constexpr double kTimeOptionWidth = 2160;

} // namespace

Form3::Form3(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::Sizable, true, false, false, false);
    setCaption(QStringLiteral("Utility"));
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("setup for,"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/kestrel.svg")));
    Move(2325, 1590, 5505, 4785);
    createControls();
    setTabOrder();
}

void Form3::createControls()
{
    // The exit options lie over their frame but belong to the form, as one group.
    // clang-format off
    addControls({
      // control    name         in          left, top, width, height           caption                          font                     tag                    fore        back  style
        {Label1,    "Label1",    {},         {315, 315, 720, 540},              "Set",                           {"MS Sans Serif", 22.5}, {},                    {},         {},   AutoSize | Transparent},
        {Label2,    "Label2",    {},         {105, 840, 1590, 540},             "Alarm",                         {"MS Sans Serif", 30}},
        {Line1,     "Line1",     {},         {210, 735, 1155, 735},             {},                              {},                      {},                    {255, 0, 0}},
        {Text1,     "Text1",     {},         {1575, 420, 645, 330},             {},                              {},                      "tiem for alarm"},
        {Check3D1,  "Check3D1",  {},         {1785, 840, 645, 225},             "PM",                            {},                      "am pm"},
        {Frame3D1,  "Frame3D1",  {},         {2520, 315, 2640, 1380},           "EXIT Options",                  {},                      "exit options"},
        {Option1,   "Option1",   {},         {2625, 630, 2445, 225},            "Reboots and Starts Win",        {},                      "reboot and start win"},
        {Option2,   "Option2",   {},         {2625, 945, 2445, 225},            "Restarts Windows",              {},                      "restart win"},
        {Option3,   "Option3",   {},         {2625, 1260, 2445, 225},           "Exits Windows",                 {},                      "exit win",            {},         {},   Chosen},
        {Frame3D2,  "Frame3D2",  {},         {2625, 1890, 2325, 1275},          "TIME Options",                  {},                      "tiem options"},
        {Option3D1, "Option3D1", "Frame3D2", {105, 315, 1275, 330},             "   12:00 PM",                   {},                      "hh:mm  am",           {},         {},   Chosen},
        {Option3D2, "Option3D2", "Frame3D2", {105, 630, kTimeOptionWidth, 225}, "   DAY MON 31",                 {},                      "day min dd"},
        {Option3D3, "Option3D3", "Frame3D2", {105, 945, kTimeOptionWidth, 225}, "   24:00:00",                   {},                      "24:00"},
        {Frame3D3,  "Frame3D3",  {},         {2625, 3255, 2325, 855},           "Phone Dialer"},
        {Combo1,    "Combo1",    "Frame3D3", {315, 315, 1800, 360},             kNoComPort,                      {"MS Sans Serif", 9.75}, "select comport"},
        {Command3,  "Command3",  {},         {105, 1575, 2220, 495},            "ScanDrive Setup ",              {},                      "scansetup"},
        {Command4,  "Command4",  {},         {105, 2205, 2220, 495},            kUserDefineBackup,               {},                      "user define bakcA"},
        {Command8,  "Command8",  {},         {105, 2835, 2220, 495},            kUserDefineBackup,               {},                      "backup user define "},
        {Command10, "Command10", {},         {315, 3465, 1800, 435},            "OK",                            {},                      "ok button"},
        {Command1,  "Command1",  {},         {315, 3990, 855, 330},             "About...",                      {},                      "about form"},
        {Command9,  "Command9",  {},         {1260, 3990, 855, 330},            "Cancel",                        {},                      "cancel"},
        {Panel3D1,  "Panel3D1",  {},         {0, 4410, 5475, 330},              "Move over Controls for HELP !", {},                      "help panel"},
    });
    // clang-format on
    fitFontToLabel(Label2);
    // The mask has five characters: with all of them there, a digit can only replace one. The
    // text follows the length, which would move the caret to its end.
    Text1->setMaxLength(5);
    Text1->setText(QStringLiteral("00:00"));
    // Typing is discarded; the field also takes no Delete, cut or paste, so the port can only
    // be picked from the list.
    if (QLineEdit* edit = Combo1->lineEdit())
        edit->setReadOnly(true);

    Text1->onGotFocus = [this] { Text1_GotFocus(); };
    Text1->onKeyPress = [this](int& keyAscii) { Text1_KeyPress(keyAscii); };
    Text1->onKeyUp = [this](int& keyCode, int shift) { Text1_KeyUp(keyCode, shift); };
    Text1->onChange = [this] { Text1_Change(); };
    Combo1->onKeyPress = [this](int& keyAscii) { Combo1_KeyPress(keyAscii); };
    Command10->onClick = [this] { Command10_Click(); };
    Command9->onClick = [this] { Command9_Click(); };
    Command1->onClick = [this] { Command1_Click(); };
    Command3->onClick = [this] { Command3_Click(); };
    Command4->onClick = [this] { Command4_Click(); };
    Command8->onClick = [this] { Command8_Click(); };
    Command4->onMouseDown = [this](int b, int s, double x, double y) {
        Command4_MouseDown(b, s, x, y);
    };
    Command8->onMouseDown = [this](int b, int s, double x, double y) {
        Command8_MouseDown(b, s, x, y);
    };

    helpOnMove(Command10, QStringLiteral("Saves current Settings !"));
    helpOnMove(Command9, QStringLiteral("Closes this Form !"));
    helpOnMove(Command1, QStringLiteral("Show the About! Form"));
    helpOnMove(Command3, QStringLiteral("Lets you set up your ScanDrive Options !"));
    Command4->onMouseMove = [this](int, int, double, double) {
        showBackupHelp(Command4, m_app.shared.BackupA_Set,
                       QStringLiteral("Click Right Mousebutton to Define Backup"));
    };
    Command8->onMouseMove = [this](int, int, double, double) {
        showBackupHelp(Command8, m_app.shared.BackupH_Set,
                       QStringLiteral("Click RightMouse button to Define Backup"));
    };
    helpOnMove(Frame3D1, QStringLiteral("Options for the EXIT Button"));
    helpOnMove(Frame3D2, QStringLiteral("Time Display Options"));
    helpOnMove(Option1, QStringLiteral("Reboots your Computer and then Restarts Windows !"));
    helpOnMove(Option2, QStringLiteral("Exits Windows and then Restarts Windows !"));
    helpOnMove(Option3, QStringLiteral("Exits Windows !"));
    helpOnMove(Option3D1, QStringLiteral("Show the  12 hour Clock with AM/PM"));
    helpOnMove(Option3D2, QStringLiteral("Shows the date in DAY MONTH DATE !"));
    helpOnMove(Option3D3, QStringLiteral("Show the 24 Hour Clock !"));
    helpOnMove(Check3D1, QStringLiteral("Click for Pm !"));
    helpOnMove(Text1, QStringLiteral("Insert the time for your Alarm then choose AM or Pm !"));
}

void Form3::setTabOrder()
{
    Control* const order[] = {Command3,  Command4, Command8,  Command1, Command9,  Option1,
                              Option2,   Option3,  Command10, Frame3D1, Frame3D2,  Option3D1,
                              Option3D3, Text1,    Label2,    Label1,   Option3D2, Check3D1,
                              Panel3D1,  Frame3D3, Combo1};
    int index = 0;
    for (Control* c : order)
        c->setTabIndex(index++);
}

void Form3::helpOnMove(Control* control, const QString& text)
{
    control->onMouseMove = [this, text](int, int, double, double) { showHelp(text); };
}

void Form3::showHelp(const QString& text, const QString& set, const QString& after)
{
    // The help line keeps its face where a text fits; a longer one is shown a size or two
    // smaller, and a backup set that still does not fit is shortened in its middle.
    const QRect room = Panel3D1->captionRect();
    const QFont font =
        fittedFont(sansBold(9.75), text + set + after, room.size(), Qt::TextSingleLine, 8.25);
    Panel3D1->setFont(font);
    Panel3D1->setCaption(elidedWithin(QFontMetrics(font), room.width(), text, set, after));
}

void Form3::showBackupHelp(CommandButton* button, const QString& set, const QString& define)
{
    // The button shows the set's file name; its help names the whole set.
    if (button->Caption() == kUserDefineBackup)
        showHelp(define);
    else
        showHelp(QStringLiteral("Lets you setup your "), displayRawBytes(set),
                 QStringLiteral(" Options !"));
}

void Form3::showBackupSet(CommandButton* button, const QString& set)
{
    const QString name = backupSetName(displayRawBytes(set));
    button->setCaption(QFontMetrics(button->font())
                           .elidedText(name, Qt::ElideMiddle, button->captionRect().width()));
}

void Form3::Form_MouseMove(int, int, double, double)
{
    showHelp(QStringLiteral("Move above Controls for HELP !"));
}

void Form3::Form_Load()
{
    // The design size leaves the help line outside the client area inside the window's frame
    // and caption bar: the window grows until it holds it.
    const double needed = Panel3D1->Top() + Panel3D1->Height();
    if (ScaleHeight() < needed)
        setHeight(Height() + needed - ScaleHeight());
    const double across = Panel3D1->Left() + Panel3D1->Width();
    if (ScaleWidth() < across)
        setWidth(Width() + across - ScaleWidth());
    showHelp(Panel3D1->Caption());

    for (const QString& port : kComPorts)
        Combo1->AddItem(port);
    if (const auto item = comPortItem(m_app.shared.ComPort))
        Combo1->setText(*item);
}

void Form3::Form_Activate()
{
    const Shared& s = m_app.shared;
    const AlarmShown shown = shownAlarm(s.AlarmAt);
    Text1->setText(shown.text);
    // The PM box shows the stored time as well, so that OK stores it unchanged.
    Check3D1->setValue(shown.pm ? 1 : 0);
    m_shown = {Text1->Text(), shown.pm};
    m_shownAlarmAt = s.AlarmAt;

    if (const auto b = exitOptionButton(s.Exit_Option))
        (*b == 0 ? Option1 : *b == 1 ? Option2 : Option3)->setValue(true);
    if (const auto b = timeOptionButton(s.TimeDisplay))
        (*b == 0 ? Option3D1 : *b == 1 ? Option3D2 : Option3D3)->setValue(true);

    if (!s.BackupH_Set.isEmpty())
        showBackupSet(Command8, s.BackupH_Set);
    if (!s.BackupA_Set.isEmpty())
        showBackupSet(Command4, s.BackupA_Set);
}

void Form3::Text1_GotFocus()
{
    Text1->setSelStart(0);
    Text1->setSelLength(1);
    m_app.shared.AlarmDigitPos = 1;
}

void Form3::Text1_KeyPress(int& keyAscii)
{
    if (keyAscii <= 0 || keyAscii > 0xFFFF || !acceptsAlarmKey(QChar(keyAscii)))
        keyAscii = 0;
}

void Form3::Text1_KeyUp(int&, int)
{
    Text1->setSelLength(1);
}

void Form3::Text1_Change()
{
    if (const auto step = alarmDigitStep(m_app.shared.AlarmDigitPos)) {
        m_app.shared.AlarmDigitPos = static_cast<std::int16_t>(step->nextPos);
        Text1->setSelStart(step->selStart);
    }
}

void Form3::Combo1_KeyPress(int& keyAscii)
{
    keyAscii = 0;
}

void Form3::Command10_Click()
{
    const bool pm = Check3D1->Value() == 1;
    std::int16_t alarmAt = m_shownAlarmAt;
    if (Text1->Text() != m_shown.text || pm != m_shown.pm) {
        const auto typed = alarmFromShown(Text1->Text(), pm);
        if (!typed) {
            m_app.platform.messageBox(
                this,
                QStringLiteral("The alarm time %1%2 is not a time of day. Type hours and minutes "
                               "as hh:mm, from 00:00 to 23:59 (00:00 sets no alarm), and tick PM "
                               "only for a time on the 12-hour clock.")
                    .arg(Text1->Text(), pm ? QStringLiteral(" PM") : QString()),
                QStringLiteral("Utility"), MessageIcon::Exclamation, MessageButtons::Ok);
            Text1->SetFocus();
            return;
        }
        alarmAt = *typed;
    }
    const QString exitOption = exitOptionOf(Option1->Value() ? 0 : Option2->Value() ? 1 : 2);
    const std::int16_t timeDisplay = timeDisplayOf(Option3D1->Value()   ? 0
                                                   : Option3D2->Value() ? 1
                                                                        : 2);
    const QString comPort = Combo1->Text();

    // The four keys are saved together or not at all; the values in memory change only once
    // they are saved, so that what the program acts on is what the file says. A failed save
    // leaves the dialog open with the user's choices.
    QPointer<Form3> self(this);
    App& app = m_app;
    if (!app.settings.WriteSettings(kSection,
                                    {{QStringLiteral("Exit_Option"), exitOption},
                                     {QStringLiteral("Time_Display"), QString::number(timeDisplay)},
                                     {QStringLiteral("AlarmTime"), QString::number(alarmAt)},
                                     {QStringLiteral("ComPort"), comPort}}))
        return;
    Shared& s = app.shared;
    s.AlarmAt = alarmAt;
    s.Exit_Option = exitOption;
    s.TimeDisplay = timeDisplay;
    s.ComPort = comPort;

    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* view = dynamic_cast<SetupSettingsView*>(w))
            view->setupSettingsChanged();
    // The write yields to the event queue: the dialog may have been closed meanwhile.
    if (self)
        unload();
}

void Form3::Command9_Click()
{
    unload();
}

void Form3::Command1_Click()
{
    showAboutWindow(m_app);
    unload();
}

void Form3::Command3_Click()
{
    openDuePrompt(QStringLiteral("SK"));
}

void Form3::Command4_Click()
{
    openDuePrompt(QStringLiteral("BA"));
}

void Form3::Command8_Click()
{
    openDuePrompt(QStringLiteral("BK"));
}

void Form3::Command4_MouseDown(int button, int, double, double)
{
    if (button == RightButton)
        chooseBackupSet(true);
}

void Form3::Command8_MouseDown(int button, int, double, double)
{
    if (button == RightButton)
        chooseBackupSet(false);
}

void Form3::openDuePrompt(const QString& runMode)
{
    // The prompt is modal and may close this dialog too ("UPDATE", "Skip this Time"); when it
    // returns, this dialog becomes active again and shows the stored settings.
    runDuePrompt(m_app, runMode);
}

void Form3::chooseBackupSet(bool setA)
{
    QPointer<Form3> self(this);
    const QString chosen = m_app.platform.openFileDialog(
        this, QStringLiteral("Choose any backup set..."), backupSetStartFolder(),
        {QStringLiteral("Backup Set (*.set)")});
    if (chosen.isEmpty() || !self || isUnloaded())
        return;
    if (const auto problem = backupSetProblem(chosen, Settings::kMaxValueLength)) {
        m_app.platform.messageBox(this, *problem, QStringLiteral("Utility"),
                                  MessageIcon::Exclamation, MessageButtons::Ok);
        return;
    }
    // The set is the program's only once it is saved.
    App& app = m_app;
    if (!app.settings.WriteSetting(
            kSection, setA ? QStringLiteral("BackupA_Set") : QStringLiteral("BackupH_Set"), chosen))
        return;
    Shared& s = app.shared;
    (setA ? s.BackupA_Set : s.BackupH_Set) = chosen;
    if (self && !isUnloaded())
        showBackupSet(setA ? Command4 : Command8, chosen);
}

Form3* showSetupDialog(App& app, SetupDialogPlace place)
{
    auto* dialog = app.forms.load<Form3>(app);
    if (place == SetupDialogPlace::Centred)
        PlaceForm(app, *dialog);
    dialog->showModeless();
    return dialog;
}

QString backupSetStartFolder()
{
    QString prefix = qEnvironmentVariable("WINEPREFIX");
    if (prefix.isEmpty())
        prefix = QDir::home().filePath(QStringLiteral(".wine"));
    const QDir driveC(QDir(prefix).filePath(QStringLiteral("drive_c")));
    const QStringList dos =
        driveC.entryList({QStringLiteral("dos")}, QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : dos)
        if (name.compare(QLatin1String("dos"), Qt::CaseInsensitive) == 0)
            return driveC.filePath(name);
    return QDir::homePath();
}

} // namespace kestrel
