#include "bar/alarm.h"

#include "bar/Clock.h"
#include "foundation/App.h"
#include "foundation/Placement.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"

#include <QCloseEvent>

namespace kestrel {

using namespace forms;

namespace {

constexpr double kButtonMargin = 105;

} // namespace

Form6::Form6(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::Sizable, true);
    setCaption(QString());
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("alarm for"));
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    // The bar's own window: it belongs with the bar, not among the desktop's tasks.
    app.platform.keepOffTaskbar(this);
    Move(3615, 3990, 4350, 1875);

    // clang-format off
    addControls({
      // control        name        in  left, top, width, height  caption      font                     tag                  fore  back  style                  picture
        {Image1,        "Image1",   {}, {105, 0, 1590, 1380},     {},          {},                      {},                  {},   {},   Stretch,               ":/icons/alarm.xpm"},
        {Label1,        "Label1",   {}, {1890, 210, 2325, 960},   {},          {"MS Sans Serif", 13.5}, "tiem display",      {},   {},   WordWrap | Transparent},
        {{Command1, 0}, "Command1", {}, {945, 1470, 1275, 330},   "Thanks...", {},                      "thanks I am awake "},
        {{Command1, 1}, "Command1", {}, {2205, 1470, 1275, 330},  "Snooze...", {},                      "snooze for 5 min"},
    });
    // clang-format on
    for (auto [index, b] : Command1)
        b->onClick = [this, i = index] { Command1_Click(i); };
}

void Form6::Form_Load()
{
    // The design height leaves no room for the buttons below a caption bar: the window grows
    // until its client area holds them with a small margin.
    const double needed = Command1(0)->Top() + Command1(0)->Height() + kButtonMargin;
    if (ScaleHeight() < needed)
        setHeight(Height() + needed - ScaleHeight());
    PlaceForm(m_app, *this);
    Label1->setCaption(alarmText(m_app.platform.now().time()));
    MakeTopmost(m_app, *this);
    m_app.platform.beep();
}

void Form6::ringAgain()
{
    Label1->setCaption(alarmText(m_app.platform.now().time()));
    if (windowState() & Qt::WindowMinimized) {
        // Shown afresh rather than restored: a window manager gives the keyboard to a window
        // it restores, but not to one shown without activating.
        hide();
        setWindowState(windowState() & ~Qt::WindowMinimized);
    }
    MakeTopmost(m_app, *this);
    m_app.platform.beep();
}

void Form6::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void Form6::Command1_Click(int index)
{
    const std::int16_t later = fiveMinutesAfter(m_app.platform.now());
    if (index == 0)
        m_app.shared.AlarmQuietUntil = later;
    else
        m_app.shared.AlarmAt = later;
    unload();
}

} // namespace kestrel
