#include "maintenance/form9.h"

#include "foundation/App.h"
#include "maintenance/DueTexts.h"
#include "maintenance/MaintenanceLog.h"
#include "maintenance/Schedule.h"
#include "platform/Platform.h"
#include "platform/forms/ControlTable.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Lists.h"

namespace kestrel {

using namespace forms;

namespace {

// Room kept below the button when the window grows to hold it under its caption bar.
constexpr double kButtonMargin = 60;

} // namespace

Form8::Form8(App& app) : Form(app.platform, QString::fromLatin1(kFormName)), m_app(app)
{
    setWindowStyle(BorderStyle::Sizable, true, false, false, false);
    setCaption(QStringLiteral("Log"));
    setBackColor(rgb(192, 192, 192));
    setTag(QStringLiteral("log form"));
    Move(4380, 2160, 2400, 4620);

    // clang-format off
    addControls({
      // control   name        in  left, top, width, height  caption   font  tag             fore  back  style  picture  description
        {List1,    "List1",    {}, {60, 60, 2295, 4125},     {},       {},   "log list",     {},   {},   0,     nullptr, "Log records"},
        {Command1, "Command1", {}, {630, 4260, 975, 285},    "Cancel", {},   "cancel butoon"},
    });
    // clang-format on
    setCancelButton(Command1);
    List1->setTabIndex(0);
    Command1->setTabIndex(1);
    Command1->onClick = [this] { Command1_Click(); };
}

void Form8::Form_Load()
{
    const double needed = Command1->Top() + Command1->Height() + kButtonMargin;
    if (ScaleHeight() < needed)
        setHeight(Height() + needed - ScaleHeight());
    // Inside its frame the design width cuts the list's right edge and scroll bar: the window
    // grows until it holds the list with the room it has on the left.
    const double across = List1->Left() + List1->Width() + List1->Left();
    if (ScaleWidth() < across)
        setWidth(Width() + across - ScaleWidth());

    const auto job = jobForRunMode(m_app.shared.RunMode);
    MaintenanceLog log;
    if (!job || !log.open(m_app.platform.programDirectory(), jobInfo(*job).logName).ok()) {
        List1->AddItem(QStringLiteral("The log cannot be read."));
        return;
    }
    const qint64 count = promptRecordCount(log.size());
    m_app.shared.LogCount = count;
    if (count <= 0) {
        List1->AddItem(kNoPreviousRecords);
        return;
    }
    const QDate today = m_app.platform.now().date();
    qint64 first = 1;
    if (count > kMaxLines) {
        first = count - kMaxLines + 1;
        List1->AddItem(QStringLiteral("(%1 older records)").arg(first - 1));
    }
    for (qint64 i = first; i <= count; ++i)
        List1->AddItem(logViewerLine(log.record(i), today));
}

void Form8::Command1_Click()
{
    unload();
}

} // namespace kestrel
