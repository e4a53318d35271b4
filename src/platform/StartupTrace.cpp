#include "platform/StartupTrace.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QSet>
#include <cstdio>

namespace kestrel::trace {

namespace {

struct Clock
{
    // Started while the program's libraries are being initialised, before main.
    Clock() { started.start(); }
    QElapsedTimer started;
    qint64 last = 0;
    bool on = qEnvironmentVariableIsSet("KESTREL_STARTUP_TRACE");
};

Clock& clock()
{
    static Clock c;
    return c;
}

// Touched at load time, so that the clock starts then and not at the first step.
[[maybe_unused]] const bool kStarted = (clock(), true);

// Windows are watched for the start-up only: past this the filter removes itself.
constexpr qint64 kWatchMs = 5000;

class WindowWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::Expose && type != QEvent::Paint)
            return false;
        if (clock().started.elapsed() > kWatchMs) {
            QCoreApplication::instance()->removeEventFilter(this);
            return false;
        }
        // A window is painted widget by widget: the first of them names its window, the
        // object without a parent. A window's own paint events are no widget's.
        if (type == QEvent::Paint && watched->isWindowType())
            return false;
        QObject* window = watched;
        while (type == QEvent::Paint && window->parent())
            window = window->parent();
        const QByteArray name =
            window->objectName().toUtf8() + (type == QEvent::Expose ? " exposed" : " painting");
        if (!m_seen.contains(name)) {
            m_seen.insert(name);
            step(name.constData());
        }
        return false;
    }

private:
    QSet<QByteArray> m_seen;
};

} // namespace

bool enabled()
{
    return clock().on;
}

void step(const char* what)
{
    Clock& c = clock();
    if (!c.on)
        return;
    const qint64 now = c.started.nsecsElapsed();
    std::fprintf(stderr, "kestrel trace: %8.2f ms %+8.2f  %s\n", now / 1e6, (now - c.last) / 1e6,
                 what);
    c.last = now;
}

void watchWindows(QObject* application)
{
    if (enabled() && application)
        application->installEventFilter(new WindowWatch(application));
}

} // namespace kestrel::trace
