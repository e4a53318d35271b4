/*
 * Calls back when the screen under one window changes its geometry or logical resolution, or when
 * the window lands on another screen. Signals from the application, the native window and the
 * screen lead to one zero-delay timer, which makes the call from the event loop; follow and listen
 * keep the connections on the current objects.
 */
#include "platform/linux/ScreenWatch.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace kestrel {

ScreenWatch::ScreenWatch()
{
    m_report.setSingleShot(true);
    m_report.setInterval(0);
    connect(&m_report, &QTimer::timeout, this, [this] {
        // The window may have been destroyed since the timer was started; the QPointer is null
        // then.
        if (m_window && m_changed)
            m_changed();
    });
    if (!qGuiApp)
        return;
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ScreenWatch::follow);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenWatch::follow);
    connect(qGuiApp, &QGuiApplication::primaryScreenChanged, this, &ScreenWatch::follow);
}

void ScreenWatch::watch(QWidget* window, std::function<void()> changed)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    m_changed = std::move(changed);
    // The native window, whose moves between screens are signalled, may be made later.
    window->installEventFilter(this);
    listen();
}

QScreen* ScreenWatch::screen() const
{
    if (m_window && m_window->screen())
        return m_window->screen();
    return QGuiApplication::primaryScreen();
}

bool ScreenWatch::eventFilter(QObject* watched, QEvent* event)
{
    // The native window was made or replaced, so the screenChanged connection must move to the new
    // handle.
    if (watched == m_window && event->type() == QEvent::WinIdChange)
        follow();
    return QObject::eventFilter(watched, event);
}

void ScreenWatch::listen()
{
    disconnect(m_windowSignal);
    if (QWindow* handle = m_window ? m_window->windowHandle() : nullptr)
        m_windowSignal = connect(handle, &QWindow::screenChanged, this, &ScreenWatch::follow);
    for (const auto& c : std::as_const(m_screenSignals))
        disconnect(c);
    m_screenSignals.clear();
    m_screen = screen();
    if (m_screen) {
        auto report = [this] { m_report.start(); };
        m_screenSignals << connect(m_screen, &QScreen::geometryChanged, this, report)
                        << connect(m_screen, &QScreen::logicalDotsPerInchChanged, this, report);
    }
}

void ScreenWatch::follow()
{
    if (!m_window)
        return;
    // Also when the screen went away (m_screen is then null): the window is on another now.
    const bool moved = screen() != m_screen;
    // Must follow the comparison, since it overwrites m_screen; needed even without a move, as the
    // native window may be new.
    listen();
    if (moved)
        m_report.start();
}

} // namespace kestrel
