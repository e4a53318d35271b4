#include "bar/util1.h"

#include "addressbook/addr1.h"
#include "addressbook/addr3.h"
#include "bar/Clock.h"
#include "bar/ClockLoop.h"
#include "bar/HelpTexts.h"
#include "bar/Launch.h"
#include "bar/ProgramDropTarget.h"
#include "bar/TitlePanel.h"
#include "bar/menu.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "maintenance/Schedule.h"
#include "maintenance/form2.h"
#include "platform/StartupTrace.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Keys.h"
#include "platform/forms/Menus.h"
#include "platform/forms/Pictures.h"
#include "platform/forms/ThreeD.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPointer>

namespace kestrel {

using namespace forms;

Form1::Form1(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::FixedSingle, false);
    setBackColor(rgb(192, 192, 192));
    setForeColor(rgb(0, 0, 255));
    setFont(makeFont(QStringLiteral("MS Serif"), 8.25, true));
    setTag(QStringLiteral("sizeform"));
    setCaption(QString());
    // The window's icon is no part of the bar's first picture (and drawing it from its
    // scalable file costs more than the rest of the window): it follows once that is up.
    afterFirstPaint(*this, [this] { setWindowIcon(QIcon(QStringLiteral(":/icons/kestrel.svg"))); });
    setKeyPreview(true);
    Move(75, 435, 11055, 270);
    m_dropTarget = new ProgramDropTarget(m_app, *this);
    createControls();
    trace::step("bar controls");
    // The bar is a dock from the start, so the window is made as one.
    m_app.platform.setDock(this, DockEdge::Top);
    m_app.platform.watchScreen(this, [this] { screenChanged(); });
}

void Form1::createControls()
{
    // The first row; the maintenance buttons lie over the title panel and show only when a job
    // is due.
    // clang-format off
    addControls({
      // control           name          in          left, top, width, height  caption            font                    tag           fore           back  style                            picture                    description
        {{Command3D1, 11}, "Command3D1", {},         {0, 0, 330, 280},         {},                {},                     {},           {},            {},   0,                               ":/icons/move-down.xpm",   "Move the bar to the bottom"},
        {{Command3D1, 17}, "Command3D1", {},         {0, 0, 330, 280},         {},                {},                     {},           {},            {},   Hidden,                          ":/icons/move-up.xpm",     "Move the bar to the top"},
        {{Command3D1, 10}, "Command3D1", {},         {315, 0, 960, 285},       {},                {},                     "programs",   {},            {},   0,                               ":/icons/programs.xpm",    "Show or hide the program buttons"},
        {{Command3D1, 4},  "Command3D1", {},         {1260, 0, 435, 285},      {},                {"Arial", 9.75},        "calculator", {255, 0, 0},   {},   0,                               ":/icons/calculator.xpm",  "Calculator"},
        {{Command3D1, 5},  "Command3D1", {},         {1680, 0, 435, 280},      {},                {"Arial", 8.25},        "write",      {0, 128, 0},   {},   0,                               ":/icons/write.xpm",       "Word processor"},
        {{Command3D1, 7},  "Command3D1", {},         {2100, 0, 435, 280},      {},                {"Arial", 8.25},        "dos",        {255, 0, 255}, {},   0,                               ":/icons/terminal.xpm",    "Terminal"},
        {{Command3D1, 14}, "Command3D1", {},         {2520, 0, 435, 280},      {},                {"Arial", 8.25},        "notepad",    {},            {},   0,                               ":/icons/notepad.xpm",     "Text editor"},
        {{Command3D1, 6},  "Command3D1", {},         {2940, 0, 435, 280},      {},                {"Arial Narrow", 8.25}, "filemanger", {255, 0, 0},   {},   0,                               ":/icons/filemanager.xpm", "File manager"},
        {Panel3D1,         "Panel3D1",   {},         {3360, 0, 3585, 280},     "Caption Kestrel", {},                     "dispaly",    {0, 0, 255}},
        {{Command3D1, 8},  "Command3D1", {},         {4410, 0, 540, 280},      {},                {},                     {},           {},            {},   Hidden,                          ":/icons/backup-a.xpm",    "Backup set A"},
        {{Command3D1, 13}, "Command3D1", {},         {4935, 0, 540, 280},      {},                {},                     "back",       {},            {},   Hidden,                          ":/icons/backup-h.xpm",    "Backup set H"},
        {{Command3D1, 3},  "Command3D1", {},         {5460, 0, 540, 280},      "Scan",            {},                     "scan",       {255, 255, 0}, {},   Hidden,                          nullptr,                   "Disk scan"},
        {{Command3D1, 12}, "Command3D1", {},         {6930, 0, 540, 280},      {},                {"Small Fonts", 7.5},   "autodialer", {0, 0, 255},   {},   0,                               ":/icons/dialer.xpm",      "Address book"},
        {Panel3D2,         "Panel3D2",   {},         {7460, 0, 1580, 300},     {},                {},                     "mem free",   {},            {},   0,                               nullptr,                   "Memory free"},
        {Label1,           "Label1",     "Panel3D2", {420, 50, 585, 195},      "% Free",          {},                     {},           {},            {},   Centred | Transparent | AutoSize},
        {{Command3D1, 16}, "Command3D1", {},         {9030, 0, 1275, 280},     "Clock",           {"Arial", 9.75},        "clock",      {},            {},   0,                               nullptr,                   "Clock"},
        {{Command3D1, 1},  "Command3D1", {},         {10290, 0, 540, 285},     {},                {},                     "exit",       {},            {},   0,                               ":/icons/exit.xpm",        "Exit"},
        {{Command3D1, 9},  "Command3D1", {},         {10815, 0, 240, 280},     "?",               {"Arial", 9.75},        "info",       {0, 0, 255},   {},   0,                               nullptr,                   "Setup"},
    });
    // clang-format on
    // The second row: the program buttons of slots 1 to 21.
    for (int i = kFirstProgramButton; i <= kLastProgramButton; ++i) {
        const double left = 525.0 * (i - kFirstProgramButton);
        const double width = (i == 21 || i == 23) ? 555 : 550;
        add({.control = {Command3D1, i},
             .name = "Command3D1",
             .twips = {left, 260, width, 520},
             .description = QStringLiteral("Program button %1").arg(i - 20)});
    }
    // clang-format off
    addControls({
      // control   name        in  left, top, width, height  caption  font  tag  fore  back             style
        {Picture1, "Picture1", {}, {630, 945, 460, 440},     {},      {},   {},  {},   {192, 192, 192}, NoBorder},
        {Timer3,   "Timer3"},
        {Timer2,   "Timer2"},
    });
    // clang-format on

    for (auto [index, b] : Command3D1) {
        // The first row is one caption high: a thin bevel leaves room for the icons.
        if (b->Top() == 0)
            b->setBevelWidth(1);
        b->onClick = [this, index] { Command3D1_Click(index); };
        b->onMouseMove = [this, index](int button, int shift, double x, double y) {
            Command3D1_MouseMove(index, button, shift, x, y);
        };
        b->onMouseDown = [this, index](int button, int shift, double x, double y) {
            Command3D1_MouseDown(index, button, shift, x, y);
        };
        if (index >= kFirstProgramButton && index <= kLastProgramButton)
            m_dropTarget->watch(b, index - 20);
    }
    Panel3D1->setBevel(Bevel::Inset, Bevel::None, 1, 0);
    Panel3D1->onDblClick = [this] { Panel3D1_DblClick(); };
    Panel3D1->onMouseMove = [this](int button, int shift, double x, double y) {
        Panel3D1_MouseMove(button, shift, x, y);
    };
    Panel3D1->onMouseDown = [this](int button, int shift, double x, double y) {
        Panel3D1_MouseDown(button, shift, x, y);
    };
    Panel3D2->setBevel(Bevel::Inset, Bevel::None, 1, 0);
    Panel3D2->setFloodEnabled(true);
    Panel3D2->setFloodColor(rgb(128, 255, 128));
    Panel3D2->onMouseMove = [this](int button, int shift, double x, double y) {
        Panel3D2_MouseMove(button, shift, x, y);
    };
    Label1->onMouseMove = [this](int button, int shift, double x, double y) {
        Label1_MouseMove(button, shift, x, y);
    };
    Panel3D2->onMouseDown = [this](int button, int shift, double x, double y) {
        Panel3D2_MouseDown(button, shift, x, y);
    };
    Label1->onMouseDown = [this](int button, int shift, double x, double y) {
        Label1_MouseDown(button, shift, x, y);
    };

    Timer3->setInterval(kTitleRefreshMs);
    Timer2->setInterval(1000);
    Timer3->onTimer = [this] { Timer3_Timer(); };
    Timer2->onTimer = [this] { Timer2_Timer(); };
    // The gauge reads on the beat that the clock's passes also run on, so the idle bar wakes
    // once a second; the gauge goes first, and one repaint shows both.
    m_beat = new Beat(
        [&platform = m_app.platform] {
            return msUntilBeat(platform.msecsSinceEpoch(), Beat::kPeriodMs);
        },
        this);
    Timer2->followBeat(*m_beat);
    // The first title refresh; after it the title follows the desktop's changes.
    Timer3->restartIn(msUntilBeat(m_app.platform.now(), kTitleRefreshMs));
    m_app.platform.watchActiveWindow(this, [this] { activeWindowChanged(); });
}

void Form1::Form_Load()
{
    const auto due = StartupDueCheck(m_app.shared, m_app.platform.programDirectory(),
                                     m_app.platform.now().date());
    for (const MaintenanceJob job : due)
        Command3D1(jobInfo(job).barButton)->setVisible(true);
    while (QGuiApplication::overrideCursor())
        QGuiApplication::restoreOverrideCursor();
    trace::step("bar load: due check");
}

void Form1::showEvent(QShowEvent* event)
{
    Form::showEvent(event);
    // The strut must be on the window before it is first mapped, which follows this event.
    applyDock();
}

double Form1::screenHeightTwips() const
{
    return m_app.platform.screenSize().height() * twipsPerPixelY();
}

void Form1::applyDock()
{
    m_app.platform.setDock(this, dockEdge());
}

void Form1::Command3D1_Click(int index)
{
    switch (index) {
    case 1:
        ExitAction(m_app, *this);
        break;
    case 3:
    case 8:
    case 13:
        runMaintenance(index);
        break;
    case 4:
    case 5:
    case 6:
    case 7:
    case 14:
        launchAccessory(m_app, *this, index);
        break;
    case 9:
        showSetupDialog(m_app);
        break;
    case 10:
        expandOrCollapse();
        break;
    case 11:
        dockAtBottom();
        break;
    case 12:
        openAddressList();
        break;
    case 16:
        advanceClockMode(m_app.shared, *this);
        break;
    case 17:
        dockAtTop();
        break;
    default:
        if (index >= kFirstProgramButton && index <= kLastProgramButton) {
            // The second row closes whenever a program starts; at the bottom edge the bar
            // keeps its lower edge there.
            setBarHeight(m_app.shared.BarHeight);
            launchProgram(m_app, *this, index - 20);
            reDock();
        }
        break;
    }
}

void Form1::openAddressList()
{
    auto* list = m_app.forms.load<addr1>(m_app);
    list->onDial = [&app = m_app](const QString& number) { DialNumber(app, number); };
    PlaceForm(m_app, *list);
    list->showModeless();
}

void Form1::runMaintenance(int index)
{
    for (const MaintenanceJob job :
         {MaintenanceJob::Scan, MaintenanceJob::BackupH, MaintenanceJob::BackupA}) {
        if (jobInfo(job).barButton != index)
            continue;
        QPointer<Form1> self(this);
        runDuePrompt(m_app, jobInfo(job).runMode);
        // Whichever way the prompt closed, the button goes until a later start finds the job
        // due again.
        if (self)
            Command3D1(index)->setVisible(false);
        return;
    }
}

void Form1::dockAtBottom()
{
    setTop(screenHeightTwips() - Height() + 30);
    m_atBottom = true;
    Command3D1(17)->setVisible(true);
    Command3D1(11)->setVisible(false);
    applyDock();
}

void Form1::dockAtTop()
{
    setTop(-30);
    m_atBottom = false;
    Command3D1(11)->setVisible(true);
    Command3D1(17)->setVisible(false);
    applyDock();
}

void Form1::reDock()
{
    if (m_atBottom)
        setTop(screenHeightTwips() - Height() + 30);
    applyDock();
}

void Form1::screenChanged()
{
    // Before the start-up has placed the bar there is nothing to follow.
    if (m_app.shared.BarHeight <= 0 || isUnloaded())
        return;
    placeBarAgain(m_app, *this);
    reDock();
}

void Form1::setBarHeight(double height)
{
    setHeight(height);
    reDock();
}

void Form1::expandOrCollapse()
{
    const double barHeight = m_app.shared.BarHeight;
    if (Height() > barHeight)
        setBarHeight(barHeight);
    else
        setBarHeight(barHeight + Command3D1(30)->Height());
}

forms::PictureBox& Form1::iconSurface()
{
    return *Picture1;
}

QSize Form1::programPictureRoom(int slot)
{
    return Command3D1(slot + 20)->pictureRoom();
}

void Form1::setProgramPicture(int slot, const QImage& picture)
{
    Command3D1(slot + 20)->setPicture(picture);
}

void Form1::Panel3D1_DblClick()
{
    quitProgram();
}

void Form1::quitProgram()
{
    unload();
    m_app.platform.endProgram(0);
}

void Form1::setupSettingsChanged()
{
    showClockNow(*this);
}

void Form1::Timer2_Timer()
{
    m_app.platform.yield();
    if (const auto shown = m_gauge.reading(m_app.platform.freeResources())) {
        Panel3D2->setFloodPercent(shown->floodPercent);
        Label1->setCaption(shown->label);
    }
}

void Form1::Timer3_Timer()
{
    Platform& platform = m_app.platform;
    platform.yield();
    const auto parentOf = [&platform](WindowHandle w) { return platform.parentWindow(w); };
    const QString title = platform.windowText(topLevelWindow(parentOf, platform.activeWindow()));
    platform.yield();
    Panel3D1->setCaption(titlePanelCaption(title));
    Timer3->setInterval(kTitleRefreshMs);
    // In title mode the desktop says when the active window or its title changes, so the
    // timer rests until the next help text instead of asking twice a second.
    Timer3->setEnabled(false);
}

void Form1::activeWindowChanged()
{
    // While Timer3 runs (a help text is up, or the first refresh is still to come) its tick
    // brings the title.
    if (!Timer3->Enabled() && !isUnloaded())
        Timer3_Timer();
}

void Form1::showHelpText(const std::optional<QString>& text)
{
    Timer3->setEnabled(false);
    Timer3->setInterval(kHelpTextMs);
    Timer3->setEnabled(true);
    if (text)
        Panel3D1->setCaption(*text);
}

void Form1::Command3D1_MouseMove(int index, int, int, double, double)
{
    showHelpText(Command3D1HelpText(index, Height(), m_app.shared.ProgramTitle));
}

void Form1::Label1_MouseMove(int, int, double, double)
{
    showHelpText(helptext::Label1);
}

void Form1::Panel3D1_MouseMove(int, int, double, double)
{
    showHelpText(helptext::Panel3D1);
}

void Form1::Panel3D2_MouseMove(int, int, double, double)
{
    showHelpText(helptext::Panel3D2);
}

void Form1::showPopupMenu()
{
    auto* carrier =
        static_cast<menufrm*>(m_app.forms.find(QString::fromLatin1(menufrm::kFormName)));
    if (!carrier)
        return;
    // Icons acts on the slot of the last right-clicked program button; after a right-click on
    // an accessory button, or once a dialog has closed, there is none.
    carrier->mnu_icons->setEnabled(isProgramSlot(m_app.shared.ProgramSlot));
    PopupMenu(carrier->mnu_menu);
}

void Form1::Command3D1_MouseDown(int index, int button, int, double, double)
{
    if (button != RightButton)
        return;
    m_app.shared.ProgramSlot = index - 20;
    showPopupMenu();
}

void Form1::Label1_MouseDown(int button, int, double, double)
{
    if (button == RightButton)
        showPopupMenu();
}

void Form1::Panel3D1_MouseDown(int button, int, double, double)
{
    if (button == RightButton)
        showPopupMenu();
}

void Form1::Panel3D2_MouseDown(int button, int, double, double)
{
    if (button == RightButton)
        showPopupMenu();
}

void Form1::Form_KeyDown(int keyCode, int)
{
    if (keyCode == KeyF1)
        m_app.platform.showHelpContents();
}

} // namespace kestrel
