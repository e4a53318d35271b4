#pragma once

#include <QEvent>
#include <QObject>
#include <QTest>
#include <QTimer>

namespace kestrel::test {

// Runs the event loop until a timer of the interval, started now, has ticked the given number
// of times. Timers run in the order they fall due, so by then every timer due as soon has had
// its turn however slowly a busy machine runs: a test that something does not happen waits for
// this rather than for a fixed time. False when the ticks did not come within a long bound.
inline bool waitTicks(int intervalMs, int ticks = 1)
{
    QTimer witness;
    int seen = 0;
    QObject::connect(&witness, &QTimer::timeout, [&seen] { ++seen; });
    witness.start(intervalMs);
    return QTest::qWaitFor([&seen, ticks] { return seen >= ticks; },
                           5000 + intervalMs * ticks * 10);
}

// Counts the events of one type that reach an object.
class EventCount : public QObject
{
public:
    EventCount(QObject* target, QEvent::Type type) : m_type(type)
    {
        target->installEventFilter(this);
    }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        m_count += event->type() == m_type;
        return false;
    }

private:
    QEvent::Type m_type;
    int m_count = 0;
};

} // namespace kestrel::test
