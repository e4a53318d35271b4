/*
 * Opens a short-lived connection of its own and closes it even after a failure, as xcb_connect
 * never returns null.
 */
#include "platform/linux/X11Probe.h"

#include <xcb/xcb.h>

namespace kestrel {

bool x11DisplayReachable(const QByteArray& display)
{
    xcb_connection_t* connection = xcb_connect(display.constData(), nullptr);
    const bool reachable = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return reachable;
}

} // namespace kestrel
