#pragma once

#include "platform/Platform.h"

#include <functional>
#include <memory>

namespace kestrel {

// The desktop's windows as the title panel needs them: the active window, the window it is
// transient for and its title. On X11 these are the EWMH and ICCCM properties of the
// window manager and the clients; windows of this program are answered by Qt, and without
// an X server only they are known.
class DesktopWindows
{
public:
    DesktopWindows();
    ~DesktopWindows();

    WindowHandle activeWindow();
    // The window this one is transient for; 0 for a top-level window or one that is gone.
    WindowHandle parentWindow(WindowHandle window);
    QString windowText(WindowHandle window);
    // Calls changed soon after the active window, its owner or their titles may have changed:
    // on X11 the property and destruction events of the root and the windows looked at,
    // otherwise Qt's focus and our windows' titles.
    void watch(QObject* receiver, std::function<void()> changed);
    // Asks the X server now for what the first use needs, so that it does not wait for the
    // answer then.
    void prepare();

private:
    struct X11;
    struct Watchers;
    struct Requests;
    X11* x11();
    void changed();

    std::unique_ptr<X11> m_x11;
    std::unique_ptr<Requests> m_requests;
    bool m_probed = false;
    std::unique_ptr<Watchers> m_watchers;
};

} // namespace kestrel
