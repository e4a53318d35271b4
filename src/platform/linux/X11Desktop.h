#pragma once

#include "platform/Platform.h"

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

    // Marks the window as a dock on every desktop; reserves the strip it covers at the edge.
    void setDock(QWidget* window, DockEdge edge);
    // Keeps an existing window above others: a request to the window manager once mapped,
    // the state property before that.
    void setAbove(QWidget* window);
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
