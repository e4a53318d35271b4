#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>

class QScreen;
class QWidget;

namespace kestrel {

// Follows the screen of one window: its size, its resolution, and the window moving to
// another screen (also when screens come and go). A burst of changes, as a monitor change
// brings, is reported once, after Qt has taken all of it in.
class ScreenWatch : public QObject
{
public:
    ScreenWatch();

    void watch(QWidget* window, std::function<void()> changed);
    // The watched window's screen; the primary screen while there is none.
    QScreen* screen() const;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Listens to the signals of the window and of its current screen.
    void listen();
    // Listens anew, and reports when the window is on another screen than before.
    void follow();

    QPointer<QWidget> m_window;
    QPointer<QScreen> m_screen;
    std::function<void()> m_changed;
    QTimer m_report;
    QList<QMetaObject::Connection> m_screenSignals;
    QMetaObject::Connection m_windowSignal;
};

} // namespace kestrel
