/* Shows a main window and a dialog that is transient for it, as another program's pair of
 * windows on the desktop, and stays until it is ended.
 *   transient_pair MAIN_TITLE DIALOG_TITLE
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/xcb.h>

/* Builds two top-level windows through one helper that sets title, class and focus hints, then
   ties the second to the first with WM_TRANSIENT_FOR and a dialog window type. Both are mapped
   after their properties are set, so a window manager that reads them at map time sees the
   finished pair. The process then sits in the event loop, which keeps the connection, and with it
   the windows, alive. */
static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static xcb_window_t make_window(xcb_connection_t* c, xcb_screen_t* s, int x, int y, int w, int h,
                                const char* title)
{
    xcb_window_t win = xcb_generate_id(c);
    uint32_t values[] = {s->white_pixel};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, win, s->root, x, y, w, h, 1,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        strlen(title), title);
    /* WM_NAME above is typed as Latin-1 text, this one as UTF-8; setting both serves window
       managers that read just one of them. */
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, atom(c, "_NET_WM_NAME"),
                        atom(c, "UTF8_STRING"), 8, strlen(title), title);
    /* Two NUL-terminated strings, instance then class: 14 + 1 + 13 + 1 = 29 bytes. sizeof counts
       both NULs, where strlen would stop at the first. */
    static const char wm_class[] = "transient_pair\0TransientPair";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                        sizeof wm_class, wm_class);
    /* WM_HINTS with the input flag: the window takes the keyboard focus when activated. */
    uint32_t hints[9] = {1, 1};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9,
                        hints);
    return win;
}

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: %s MAIN_TITLE DIALOG_TITLE\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t main_window = make_window(c, s, 200, 250, 400, 300, argv[1]);
    xcb_window_t dialog = make_window(c, s, 300, 320, 200, 120, argv[2]);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, XCB_ATOM_WM_TRANSIENT_FOR,
                        XCB_ATOM_WINDOW, 32, 1, &main_window);
    xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, dialog, atom(c, "_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &type);
    xcb_map_window(c, main_window);
    xcb_map_window(c, dialog);
    xcb_flush(c);
    xcb_generic_event_t* e;
    /* Blocks between events and gives NULL once the connection breaks, so losing the server is
       what ends the loop. */
    while ((e = xcb_wait_for_event(c)))
        free(e);
    xcb_disconnect(c);
    return 0;
}
