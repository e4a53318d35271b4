#pragma once

#include "platform/Platform.h"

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

private:
    struct X11;
    X11* x11();

    std::unique_ptr<X11> m_x11;
    bool m_probed = false;
};

} // namespace kestrel
