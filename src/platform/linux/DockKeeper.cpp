/*
 * Holds one window at a recorded geometry using two event filters and a single-shot timer. keep()
 * records the place. Qt show and move events, and window manager changes seen in the native
 * events, arm the timer. check() then repairs what it finds and re-arms with a doubled delay,
 * until nothing is wrong or the checks run out.
 */
#include "platform/linux/DockKeeper.h"

#include "platform/linux/X11Desktop.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <algorithm>

namespace kestrel {

DockKeeper::DockKeeper(X11Desktop& x11) : m_x11(x11)
{
    m_timer.setSingleShot(true);
    m_timer.callOnTimeout(this, &DockKeeper::check);
    QCoreApplication::instance()->installNativeEventFilter(this);
}

DockKeeper::~DockKeeper()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

void DockKeeper::keep(QWidget* window, DockEdge edge)
{
    if (m_window != window) {
        if (m_window)
            m_window->removeEventFilter(this);
        m_window = window;
        window->installEventFilter(this);
    }
    m_edge = edge;
    // The caller must have moved the window already: a later check compares against this geometry
    // and would undo a move made without keep().
    m_place = window->geometry();
    m_returnsLeft = kMaxReturns;
    m_x11.setDock(window, edge, m_place);
    if (window->isVisible())
        startChecks(kFirstCheckMs);
}

bool DockKeeper::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_window)
        return false;
    switch (event->type()) {
    case QEvent::Show:
        startChecks(kFirstCheckMs);
        break;
    case QEvent::Hide:
        m_timer.stop();
        m_checksLeft = 0;
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // The window manager moved the dock (our own moves come through keep()).
        if (event->spontaneous() && m_window->geometry() != m_place) {
            // A finished series gets one more check, while a running one keeps its count; the
            // timer is only ever brought forward.
            m_checksLeft = std::max(m_checksLeft, 1);
            if (!m_timer.isActive() || m_timer.remainingTime() > kMoveCheckMs)
                m_timer.start(kMoveCheckMs);
        }
        break;
    default:
        break;
    }
    return false;
}

bool DockKeeper::nativeEventFilter(const QByteArray& type, void* message, qintptr*)
{
    if (type == "xcb_generic_event_t" && m_window && m_window->isVisible() &&
        m_x11.isWindowManagerChange(message)) {
        m_returnsLeft = kMaxReturns;
        restore();
        startChecks(kFirstCheckMs);
    }
    return false;
}

void DockKeeper::startChecks(int delayMs)
{
    m_checksLeft = kChecks;
    m_nextDelayMs = delayMs;
    m_timer.start(delayMs);
}

void DockKeeper::check()
{
    if (!m_window || !m_window->isVisible() || m_checksLeft <= 0)
        return;
    --m_checksLeft;
    if (!m_x11.isViewable(m_window)) {
        restore();
    } else if (m_window->geometry() != m_place && m_returnsLeft > 0) {
        --m_returnsLeft;
        m_x11.mapAt(m_window, m_place);
    } else {
        // Also reached when the window is elsewhere but its returns are used up, so the window
        // manager's place then stands.
        m_checksLeft = 0;
        return;
    }
    if (m_checksLeft > 0) {
        // Starting from 500 ms the next waits are 1000, 2000 and so on.
        m_nextDelayMs *= 2;
        m_timer.start(m_nextDelayMs);
    }
}

void DockKeeper::restore()
{
    // Both callers have made sure that m_window is not null.
    QWidget* w = m_window;
    m_x11.setDock(w, m_edge, m_place);
    if (w->windowFlags() & Qt::WindowStaysOnTopHint)
        m_x11.setAbove(w);
    m_x11.mapAt(w, m_place);
}

} // namespace kestrel
