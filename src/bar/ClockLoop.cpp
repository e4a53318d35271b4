#include "bar/ClockLoop.h"

#include "bar/Clock.h"
#include "bar/alarm.h"
#include "bar/util1.h"
#include "foundation/App.h"
#include "platform/Platform.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ThreeD.h"

namespace kestrel {

namespace {

// A pass planned for a moment this close to the beat runs on that beat. The passes are timed
// to the same instants as the beats, so the two differ only by the milliseconds of planning.
constexpr qint64 kSameBeatMs = 50;

} // namespace

ClockLoop::ClockLoop(App& app, Form1& bar) : QObject(&bar), m_app(app), m_bar(bar)
{
    bar.beat().follow(this, [this] { onBeat(); });
}

void ClockLoop::onBeat()
{
    if (!m_next.isForever() && m_next.remainingTime() <= kSameBeatMs)
        pass();
}

void ClockLoop::pass()
{
    if (m_bar.isUnloaded())
        return;
    Shared& shared = m_app.shared;
    const QDateTime now = m_app.platform.now();
    shared.TimeDisplay = effectiveClockMode(shared.TimeDisplay);
    m_bar.Command3D1(16)->setCaption(clockText(shared.TimeDisplay, now));
    checkAlarm(now);
    shared.AlarmQuietUntil = quietAfterPass(shared.AlarmQuietUntil, now.time());
    // Planned from a fresh reading: opening the alarm window takes a moment.
    m_plannedIn = msUntilNextPass(shared.TimeDisplay, m_app.platform.msecsSinceEpoch());
    m_next.setRemainingTime(m_plannedIn, Qt::PreciseTimer);
}

void ClockLoop::checkAlarm(const QDateTime& now)
{
    if (!alarmDue(m_app.shared.AlarmAt, m_app.shared.AlarmQuietUntil, now.time()))
        return;
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    const bool newRing = minute != m_rang;
    m_rang = minute;
    auto* open = static_cast<Form6*>(m_app.forms.find(QString::fromLatin1(Form6::kFormName)));
    if (!open) {
        // Its load shows it above all windows and beeps.
        m_app.forms.load<Form6>(m_app);
    } else if (newRing) {
        // Still there from an earlier ring (the next day's, or a new alarm time's), perhaps
        // minimised: it must be seen and heard again.
        open->ringAgain();
    } else {
        // Within the minute it rang it is only shown again, not raised or beeped on every pass.
        open->show();
    }
}

void startClockLoop(App& app)
{
    auto* bar = static_cast<Form1*>(app.forms.find(QString::fromLatin1(Form1::kFormName)));
    if (!bar)
        return;
    (new ClockLoop(app, *bar))->pass();
}

void advanceClockMode(Shared& shared, Form1& bar)
{
    shared.TimeDisplay = nextClockMode(shared.TimeDisplay);
    showClockNow(bar);
}

void showClockNow(Form1& bar)
{
    if (auto* loop = bar.findChild<ClockLoop*>(QString(), Qt::FindDirectChildrenOnly))
        loop->pass();
}

} // namespace kestrel
