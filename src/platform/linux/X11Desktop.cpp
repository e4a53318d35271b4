#include "platform/linux/X11Desktop.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>
#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>

namespace kestrel {

struct X11Desktop::Private
{
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    int screen = 0;
    // The atoms were asked for when connecting; their replies are read at the first use.
    xcb_intern_atom_cookie_t* pending = nullptr;
    bool atoms = false;

    bool ready()
    {
        if (pending) {
            atoms = xcb_ewmh_init_atoms_replies(&ewmh, pending, nullptr) != 0;
            pending = nullptr;
        }
        return atoms;
    }
};

std::unique_ptr<X11Desktop> X11Desktop::connect()
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return nullptr;
    auto d = std::make_unique<Private>();
    d->connection = x11->connection();
    // Only the requests go out now: waiting for the server's answer here would hold up the
    // start for a round trip.
    d->pending = xcb_ewmh_init_atoms(d->connection, &d->ewmh);
    xcb_flush(d->connection);
    return std::unique_ptr<X11Desktop>(new X11Desktop(std::move(d)));
}

X11Desktop::X11Desktop(std::unique_ptr<Private> p) : d(std::move(p)) {}

X11Desktop::~X11Desktop()
{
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

void X11Desktop::setDock(QWidget* window, DockEdge edge)
{
    if (!d->ready())
        return;
    const auto win = static_cast<xcb_window_t>(window->winId());
    const qreal dpr = window->devicePixelRatioF();
    const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
    const QRect g = window->geometry();
    auto px = [dpr](int v) {
        return static_cast<uint32_t>(std::max<long>(0, std::lround(v * dpr)));
    };

    xcb_ewmh_wm_strut_partial_t strut{};
    if (edge == DockEdge::Top) {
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
    xcb_ewmh_set_wm_strut(&d->ewmh, win, strut.left, strut.right, strut.top, strut.bottom);
    flush();
}

void X11Desktop::setAbove(QWidget* window)
{
    if (!d->ready())
        return;
    const auto win = static_cast<xcb_window_t>(window->winId());
    if (window->isVisible()) {
        xcb_ewmh_request_change_wm_state(&d->ewmh, d->screen, win, XCB_EWMH_WM_STATE_ADD,
                                         d->ewmh._NET_WM_STATE_ABOVE, 0,
                                         XCB_EWMH_CLIENT_SOURCE_TYPE_NORMAL);
    } else {
        xcb_atom_t above = d->ewmh._NET_WM_STATE_ABOVE;
        xcb_ewmh_set_wm_state(&d->ewmh, win, 1, &above);
    }
    flush();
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
    if (QString::fromLatin1(latin1) == name)
        xcb_change_property(d->connection, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME,
                            XCB_ATOM_STRING, 8, latin1.size(), latin1.constData());
    flush();
}

} // namespace kestrel
