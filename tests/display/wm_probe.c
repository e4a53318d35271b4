/* Waits until the window manager manages a window mapped now, for window managers that do not
 * say when they are ready: maps a small window and waits for the window manager to mark it as
 * managed (WM_STATE NormalState), mapping it again every half second, since a window manager
 * that is still starting may drop a map request for good. The window is destroyed before the
 * program ends: with 0 once it was managed, with 1 after a minute.
 *   wm_probe
 */
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

static xcb_atom_t intern(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t atom = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return atom;
}

static int managed(xcb_connection_t* c, xcb_window_t w, xcb_atom_t wm_state)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, wm_state, wm_state, 0, 2), NULL);
    int normal = r && r->format == 32 && xcb_get_property_value_length(r) >= 4 &&
                 *(uint32_t*)xcb_get_property_value(r) == 1;
    free(r);
    return normal;
}

int main(void)
{
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "wm_probe: no X display\n");
        return 1;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_atom_t wm_state = intern(c, "WM_STATE");
    xcb_window_t w = xcb_generate_id(c);
    uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 8, 8, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 8,
                        "wm_probe");

    const double end = now() + 60;
    int ok = 0;
    while (!ok && now() < end) {
        xcb_unmap_window(c, w);
        xcb_map_window(c, w);
        xcb_flush(c);
        const double retry = now() + 0.5;
        while (!ok && now() < retry) {
            struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&p, 1, (int)((retry - now()) * 1000) + 1);
            xcb_generic_event_t* e;
            while ((e = xcb_poll_for_event(c)))
                free(e);
            if (xcb_connection_has_error(c))
                return 1;
            ok = managed(c, w, wm_state);
        }
    }
    xcb_destroy_window(c, w);
    xcb_flush(c);
    xcb_disconnect(c);
    if (!ok)
        fprintf(stderr, "wm_probe: no window manager took the window within a minute\n");
    return ok ? 0 : 1;
}
