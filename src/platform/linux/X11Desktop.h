#pragma once

#include "platform/Platform.h"

#include <QRect>
#include <cstdint>
#include <memory>

class QWidget;

namespace kestrel {

// The window-manager side of the X11 desktop, through EWMH: dock type, strut, keep-above.
// Exists only when the program runs on an X server.
class X11Desktop
{
public:
    // Null when there is no X connection (offscreen, Wayland without XWayland). The atoms it
    // needs are asked for at once and read at the first use; should they never come (the
    // connection broke), the calls below do nothing.
    static std::unique_ptr<X11Desktop> connect();
    ~X11Desktop();

    // Marks the window as a dock on every desktop, out of task lists and pagers; reserves the
    // strip that place (logical pixels) covers at the edge.
    void setDock(QWidget* window, DockEdge edge, const QRect& place);
    // Keeps an existing window above others. States like this one go in the property while
    // the window is unmapped, and as a request to the window manager once it may be managed.
    void setAbove(QWidget* window);
    // Keeps an existing window out of task lists and pagers.
    void setSkipTaskbar(QWidget* window);
    // Whether the window is on the screen: mapped, and so are the frames around it.
    bool isViewable(QWidget* window) const;
    // Asks for the window at place and for it to be mapped, as when it was first shown: a
    // window manager that dropped the first request sees this one.
    void mapAt(QWidget* window, const QRect& place);
    // Whether an X event (xcb_generic_event_t) says that a window manager has come, gone or
    // been replaced: it names its check window on the root.
    bool isWindowManagerChange(const void* event) const;
    // Names the window exactly so (_NET_WM_NAME and WM_NAME), where Qt would add to it.
    void setName(QWidget* window, const QString& name);
    void flush();
    // The X server's vendor release number (12101007 for X.Org 21.1.7, whose server is 1.21).
    std::uint32_t serverRelease() const;

private:
    struct Private;
    explicit X11Desktop(std::unique_ptr<Private> d);
    std::unique_ptr<Private> d;
};

} // namespace kestrel
