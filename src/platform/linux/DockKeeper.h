#pragma once

#include "platform/Platform.h"

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

class QWidget;

namespace kestrel {

class X11Desktop;

// Keeps a dock on the screen, at its place, whatever the window manager does: one that is
// still starting when the dock is shown may drop the map request for good (openbox), one may
// put the dock elsewhere (fluxbox, below the dock's own strut), and one that comes later or
// replaces another may find the window as it was left. So a moment after the dock was shown or
// moved, and whenever a window manager comes or goes, the window is checked: one that is not
// on the screen gets its dock type, strut and states anew and is mapped again; one that is
// elsewhere than placed is asked back (a few times, should a window manager insist).
class DockKeeper : public QObject, public QAbstractNativeEventFilter
{
public:
    explicit DockKeeper(X11Desktop& x11);
    ~DockKeeper() override;

    // The window is a dock at the edge, placed where it is now (logical pixels): from now on
    // it is kept there. Called when it is shown and whenever it moves or changes size.
    void keep(QWidget* window, DockEdge edge);

    // The checks: after a show, a move or a new window manager, at these delays, each counted
    // from the one before, until the window is on the screen at its place.
    static constexpr int kFirstCheckMs = 500;
    static constexpr int kChecks = 7; // 0.5 s to 32 s, doubling
    static constexpr int kMoveCheckMs = 100;
    // Moves back to the place, per placing or window manager.
    static constexpr int kMaxReturns = 3;

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr* result) override;
    void startChecks(int delayMs);
    void check();
    // Everything the window manager reads when it maps the dock, then the place and the map.
    void restore();

    X11Desktop& m_x11;
    QPointer<QWidget> m_window;
    DockEdge m_edge = DockEdge::Top;
    QRect m_place;
    QTimer m_timer;
    int m_checksLeft = 0;
    int m_nextDelayMs = kFirstCheckMs;
    int m_returnsLeft = kMaxReturns;
};

} // namespace kestrel
