/*
 * Sets EWMH properties and states on Qt's windows over the X connection that Qt already holds.
 * Connecting only sends the requests for the atoms and the root's attributes; the first call that
 * needs an atom collects the answers through ready() and gives up quietly if the atoms did not
 * come. Calls that use core X requests alone, such as mapping or asking for the map state, skip
 * that check. Requests are queued in xcb's buffer, so the paths that change a window end in a
 * flush.
 */
#include "platform/linux/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace kestrel {

struct X11Desktop::Private
{
    // Borrowed from Qt, so it is never disconnected here; only the ewmh data is released.
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    // Asked for when connecting and read at the first use: waiting for the server's answer
    // at once would hold up the start for a round trip.
    xcb_intern_atom_cookie_t* pendingAtoms = nullptr;
    xcb_get_window_attributes_cookie_t pendingRoot{};
    bool atoms = false;

    // The first call may block until the server has answered; later calls return the stored
    // result, so a failure is final for this object.
    bool ready()
    {
        if (!pendingAtoms)
            return atoms;
        atoms = xcb_ewmh_init_atoms_replies(&ewmh, pendingAtoms, nullptr) != 0;
        // The library frees the cookie array while reading the replies, so the pointer must not be
        // used again. Null also marks the answers as collected.
        pendingAtoms = nullptr;
        // A window manager coming or going names its check window on the root: the root's
        // property events must reach us (Qt selects them too, but says nothing of that).
        auto* attributes = xcb_get_window_attributes_reply(connection, pendingRoot, nullptr);
        if (attributes && !(attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) {
            // Setting an event mask replaces this client's whole mask on the root. The bits
            // already selected are kept, or Qt would stop receiving its own root events.
            const uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(connection, ewmh.screens[screen]->root, XCB_CW_EVENT_MASK,
                                         &mask);
        }
        std::free(attributes);
        return atoms;
    }

    // Waits a round trip for the server. A failed request, as for a window that no longer exists,
    // counts as unmapped.
    uint8_t mapState(xcb_window_t window) const
    {
        xcb_generic_error_t* error = nullptr;
        auto* reply = xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), &error);
        const uint8_t state = reply ? reply->map_state : uint8_t(XCB_MAP_STATE_UNMAPPED);
        std::free(reply);
        std::free(error);
        return state;
    }

    // Adds two states to the window. A window that is not mapped yet gets them in its
    // property, which the window manager reads when it maps it; one that is shown, or may be
    // about to be, asks the window manager, which owns the property once it manages it.
    void addStates(QWidget* window, xcb_atom_t first, xcb_atom_t second)
    {
        const auto win = static_cast<xcb_window_t>(window->winId());
        const bool mapped = mapState(win) != XCB_MAP_STATE_UNMAPPED;
        if (!mapped) {
            // Setting the property replaces the whole list, so the states already there are read
            // first and kept. With SKIP_TASKBAR and SKIP_PAGER present, adding ABOVE and
            // XCB_ATOM_NONE writes three atoms: NONE is passed over, and a state already listed is
            // not repeated.
            std::vector<xcb_atom_t> states;
            xcb_ewmh_get_atoms_reply_t reply;
            if (xcb_ewmh_get_wm_state_reply(&ewmh, xcb_ewmh_get_wm_state(&ewmh, win), &reply,
                                            nullptr)) {
                states.assign(reply.atoms, reply.atoms + reply.atoms_len);
                xcb_ewmh_get_atoms_reply_wipe(&reply);
            }
            for (xcb_atom_t state : {first, second}) {
                const bool has = std::find(states.begin(), states.end(), state) != states.end();
                if (state != XCB_ATOM_NONE && !has)
                    states.push_back(state);
            }
            xcb_ewmh_set_wm_state(&ewmh, win, states.size(), states.data());
        }
        // Qt can call a window visible while the server still has it unmapped. Then both ways are
        // used, because the window manager may have read the property before it was changed.
        if (mapped || window->isVisible())
            xcb_ewmh_request_change_wm_state(&ewmh, screen, win, XCB_EWMH_WM_STATE_ADD, first,
                                             second, XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
        xcb_flush(connection);
    }
};

std::unique_ptr<X11Desktop> X11Desktop::connect()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto d = std::make_unique<Private>();
    d->connection = x11->connection();
    d->pendingAtoms = xcb_ewmh_init_atoms(d->connection, &d->ewmh);
    // The first screen's root, in keeping with screen = 0, whose root ready() and
    // isWindowManagerChange() use.
    d->pendingRoot = xcb_get_window_attributes(
        d->connection, xcb_setup_roots_iterator(xcb_get_setup(d->connection)).data->root);
    // Sends the requests now, so that the answers can arrive while the program goes on starting.
    xcb_flush(d->connection);
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(d)));
}

X11Desktop::X11Desktop(std::unique_ptr<Private> p) : d(std::move(p)) {}

X11Desktop::~X11Desktop()
{
    // Collects answers still pending, which also frees their cookies, before the ewmh data is
    // released.
    if (d && d->ready())
        xcb_ewmh_connection_wipe(&d->ewmh);
}

void X11Desktop::flush()
{
    xcb_flush(d->connection);
}

std::uint32_t X11Desktop::serverRelease() const
{
    const xcb_setup_t* setup = xcb_get_setup(d->connection);
    return setup ? setup->release_number : 0;
}

void X11Desktop::setDock(QWidget* window, DockEdge edge, const QRect& place)
{
    if (!d->ready())
        return;
    const auto win = static_cast<xcb_window_t>(window->winId());
    const qreal dpr = window->devicePixelRatioF();
    const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
    const QRect& g = place;
    // Logical to device pixels. Negative results become 0, since as unsigned values they would
    // turn into huge struts.
    auto px = [dpr](int v) {
        return static_cast<uint32_t>(std::max<long>(0, std::lround(v * dpr)));
    };

    xcb_ewmh_wm_strut_partial_t strut{};
    if (edge == DockEdge::Top) {
        // QRect's bottom() and right() are the last pixels inside, so 1 is added before scaling;
        // the strut's end is inclusive too, so 1 comes off afterwards. At a ratio of 2, a bar 1280
        // wide and 40 high at 0,0 gives top = 80 and top_end_x = 1280 * 2 - 1 = 2559.
        strut.top = px(g.bottom() + 1 - screen.top());
        strut.top_start_x = px(g.left());
        strut.top_end_x = px(g.right() + 1) - 1;
    } else {
        strut.bottom = px(screen.bottom() + 1 - g.top());
        strut.bottom_start_x = px(g.left());
        strut.bottom_end_x = px(g.right() + 1) - 1;
    }
    xcb_atom_t dock = d->ewmh._NET_WM_WINDOW_TYPE_DOCK;
    xcb_ewmh_set_wm_window_type(&d->ewmh, win, 1, &dock);
    xcb_ewmh_set_wm_desktop(&d->ewmh, win, 0xFFFFFFFF);
    xcb_ewmh_set_wm_strut_partial(&d->ewmh, win, strut);
    // The older strut has no start and end; it serves window managers that do not read the partial
    // one.
    xcb_ewmh_set_wm_strut(&d->ewmh, win, strut.left, strut.right, strut.top, strut.bottom);
    // Some window managers list docks in their task lists (jwm) unless told not to.
    setSkipTaskbar(window);
}

void X11Desktop::setAbove(QWidget* window)
{
    if (!d->ready())
        return;
    d->addStates(window, d->ewmh._NET_WM_STATE_ABOVE, XCB_ATOM_NONE);
}

void X11Desktop::setSkipTaskbar(QWidget* window)
{
    if (!d->ready())
        return;
    d->addStates(window, d->ewmh._NET_WM_STATE_SKIP_TASKBAR, d->ewmh._NET_WM_STATE_SKIP_PAGER);
}

bool X11Desktop::isViewable(QWidget* window) const
{
    return d->mapState(static_cast<xcb_window_t>(window->winId())) == XCB_MAP_STATE_VIEWABLE;
}

void X11Desktop::mapAt(QWidget* window, const QRect& place)
{
    const auto win = static_cast<xcb_window_t>(window->winId());
    const qreal dpr = window->devicePixelRatioF();
    // The values must stand in the order of the mask bits: x, y, width, height. A negative
    // position survives the cast, as the server reads it back as signed; a size of 0 would be
    // refused, hence at least 1.
    const uint32_t values[] = {
        static_cast<uint32_t>(std::lround(place.x() * dpr)),
        static_cast<uint32_t>(std::lround(place.y() * dpr)),
        static_cast<uint32_t>(std::max(1L, std::lround(place.width() * dpr))),
        static_cast<uint32_t>(std::max(1L, std::lround(place.height() * dpr)))};
    xcb_configure_window(d->connection, win,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT,
                         values);
    xcb_map_window(d->connection, win);
    flush();
}

bool X11Desktop::isWindowManagerChange(const void* event) const
{
    if (!d->ready())
        return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(event);
    // The top bit only marks events sent by another client, so it is masked off before the type is
    // compared.
    if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    // These events arrive because ready() made sure that property changes are selected on the
    // root.
    const auto* p = static_cast<const xcb_property_notify_event_t*>(event);
    return p->window == d->ewmh.screens[d->screen]->root &&
           p->atom == d->ewmh._NET_SUPPORTING_WM_CHECK;
}

void X11Desktop::setName(QWidget* window, const QString& name)
{
    if (!d->ready())
        return;
    const auto win = static_cast<xcb_window_t>(window->winId());
    const QByteArray utf8 = name.toUtf8();
    xcb_ewmh_set_wm_name(&d->ewmh, win, utf8.size(), utf8.constData());
    // The old property holds Latin-1; where the name has no such form, the new one serves.
    const QByteArray latin1 = name.toLatin1();
    // toLatin1() replaces what it cannot express, so only a name that survives the way back is
    // written: "Köln" does, "Łódź" does not and leaves WM_NAME as it was.
    if (QString::fromLatin1(latin1) == name)
        xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, latin1.size(), latin1.constData());
    flush();
}

} // namespace kestrel
