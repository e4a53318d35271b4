#pragma once

#include <QDateTime>
#include <QDeadlineTimer>
#include <QObject>

namespace kestrel {

struct App;
struct Shared;
class Form1;

// The bar's clock: each pass sets the clock caption, runs the alarm check and the quiet-time
// reset, then waits for the next pass. Passes are timed to the clock from the platform: just
// after each second with the seconds display, otherwise each quarter of a minute, so the
// program sleeps in between. They run on the bar's beat, the wake-up it shares with the
// gauge. It lives as long as the bar.
class ClockLoop : public QObject
{
    Q_OBJECT
public:
    ClockLoop(App& app, Form1& bar);

    // One pass at the platform's current time; the next one is planned from it.
    void pass();
    // Milliseconds the planned next pass was set to wait, or -1 when none is planned.
    int nextPassIn() const { return m_next.isForever() ? -1 : m_plannedIn; }

private:
    void checkAlarm(const QDateTime& now);
    void onBeat();

    App& m_app;
    Form1& m_bar;
    // When the next pass is due, on the monotonic clock, so that setting the wall clock back
    // cannot hold the clock up.
    QDeadlineTimer m_next{QDeadlineTimer::Forever};
    int m_plannedIn = -1;
    // The minute (date and time) in which the alarm last rang.
    QDateTime m_rang;
};

// The last step of the start-up: starts the clock of the bar.
void startClockLoop(App& app);

// A click on the clock: the next mode, shown at once.
void advanceClockMode(Shared& shared, Form1& bar);

// A pass of the bar's clock now, once it runs: after the clock mode or the alarm time changed.
void showClockNow(Form1& bar);

} // namespace kestrel
