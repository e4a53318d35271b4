/* Drops a list of URIs on a window with the X drag-and-drop protocol (XDND), as a file manager
 * does: it offers text/uri-list, moves over the point, drops when the target accepts, hands
 * over the data when asked and waits for the target to finish.
 *   xdnd_drop WINDOW ROOT_X ROOT_Y URI...
 * Prints what happened; exits 0 when the target took the drop, 1 when it refused it or did not
 * answer, 2 on a usage error.
 */
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <xcb/xcb.h>

/* Plays the source side of one drag. main builds the URI list, reads the target's XdndAware
   property, takes the XDND selection with an unmapped window and sends enter, position and drop
   through send_message. Between these steps wait_for pumps events: it has answer_request serve
   selection requests and returns when the awaited reply from the target arrives. The connection,
   both windows, the atoms and the list are file-wide state, so main must fill them before the
   helpers run. */
static xcb_connection_t* c;
static xcb_window_t source, target;
static xcb_atom_t XdndAware, XdndSelection, XdndEnter, XdndPosition, XdndStatus, XdndDrop,
    XdndFinished, XdndLeave, XdndActionCopy, UriList;
static char* data;

static xcb_atom_t atom(const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

/* Word 0 of the payload is the source window; d1 to d4 fill words 1 to 4, whose meaning depends on
   the type. The flush is needed because polling for events does not send queued requests. */
static void send_message(xcb_atom_t type, uint32_t d1, uint32_t d2, uint32_t d3, uint32_t d4)
{
    xcb_client_message_event_t e;
    memset(&e, 0, sizeof e);
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = target;
    e.type = type;
    e.data.data32[0] = source;
    e.data.data32[1] = d1;
    e.data.data32[2] = d2;
    e.data.data32[3] = d3;
    e.data.data32[4] = d4;
    xcb_send_event(c, 0, target, XCB_EVENT_MASK_NO_EVENT, (const char*)&e);
    xcb_flush(c);
}

/* Gives the target the data it asks for: the URI list, nothing else. */
static void answer_request(const xcb_selection_request_event_t* r)
{
    xcb_selection_notify_event_t n;
    memset(&n, 0, sizeof n);
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r->time;
    n.requestor = r->requestor;
    n.selection = r->selection;
    n.target = r->target;
    /* None tells the requestor that it gets nothing; it stays so unless the request matches below. */
    n.property = XCB_ATOM_NONE;
    if (r->selection == XdndSelection && r->target == UriList) {
        /* Old requestors may give no property; the target atom then names it, as ICCCM lays down. */
        n.property = r->property != XCB_ATOM_NONE ? r->property : r->target;
        /* The data must be on the requestor's window before the notify goes out, since that event
           tells it to read. */
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, r->requestor, n.property, UriList, 8,
                            strlen(data), data);
    }
    xcb_send_event(c, 0, r->requestor, XCB_EVENT_MASK_NO_EVENT, (const char*)&n);
    xcb_flush(c);
}

static double now(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* Serves data requests until a message of the type comes from the target; 0 on timeout. */
static int wait_for(xcb_atom_t type, uint32_t* flags, double seconds)
{
    const double end = now() + seconds;
    for (;;) {
        xcb_generic_event_t* e;
        while ((e = xcb_poll_for_event(c))) {
            /* The top bit marks events made with SendEvent, as the target's messages are: 33 |
               0x80 = 161 would not compare equal to XCB_CLIENT_MESSAGE. */
            const uint8_t kind = e->response_type & 0x7f;
            if (kind == XCB_SELECTION_REQUEST) {
                answer_request((xcb_selection_request_event_t*)e);
            } else if (kind == XCB_CLIENT_MESSAGE) {
                xcb_client_message_event_t* m = (xcb_client_message_event_t*)e;
                /* Other client messages are dropped, so a late XdndStatus does not end the wait
                   for XdndFinished. */
                if (m->type == type && m->data.data32[0] == target) {
                    *flags = m->data.data32[1];
                    free(e);
                    return 1;
                }
            }
            free(e);
        }
        if (xcb_connection_has_error(c))
            return 0;
        const double left = end - now();
        if (left <= 0)
            return 0;
        struct pollfd p = {xcb_get_file_descriptor(c), POLLIN, 0};
        /* The added millisecond rounds up: 0.0004 s left gives 0 + 1 = 1 ms, not a zero timeout
           that would spin. */
        poll(&p, 1, (int)(left * 1000) + 1);
    }
}

int main(int argc, char** argv)
{
    if (argc < 5) {
        fprintf(stderr, "usage: %s WINDOW ROOT_X ROOT_Y URI...\n", argv[0]);
        return 2;
    }
    target = (xcb_window_t)strtoul(argv[1], NULL, 0);
    const uint32_t x = (uint32_t)atoi(argv[2]), y = (uint32_t)atoi(argv[3]);
    /* One byte for the closing NUL, then two more per URI for its CR LF: URIs of 10 and 12 bytes
       need 1 + 12 + 14 = 27. */
    size_t size = 1;
    for (int i = 4; i < argc; ++i)
        size += strlen(argv[i]) + 2;
    data = calloc(size, 1);
    for (int i = 4; i < argc; ++i) {
        strcat(data, argv[i]);
        strcat(data, "\r\n");
    }

    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    XdndAware = atom("XdndAware");
    XdndSelection = atom("XdndSelection");
    XdndEnter = atom("XdndEnter");
    XdndPosition = atom("XdndPosition");
    XdndStatus = atom("XdndStatus");
    XdndDrop = atom("XdndDrop");
    XdndFinished = atom("XdndFinished");
    XdndLeave = atom("XdndLeave");
    XdndActionCopy = atom("XdndActionCopy");
    UriList = atom("text/uri-list");

    /* The target says which protocol version it speaks. */
    xcb_get_property_reply_t* aware = xcb_get_property_reply(
        c, xcb_get_property(c, 0, target, XdndAware, XCB_ATOM_ATOM, 0, 1), NULL);
    if (!aware || xcb_get_property_value_length(aware) < 4) {
        printf("the window takes no drops\n");
        return 1;
    }
    uint32_t version = *(uint32_t*)xcb_get_property_value(aware);
    free(aware);
    if (version > 5)
        version = 5;

    source = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, source, s->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, s->root_visual, 0, NULL);
    /* Ownership comes before the enter message, so a target that asks for the data during the drag
       finds an owner. */
    xcb_set_selection_owner(c, source, XdndSelection, XCB_CURRENT_TIME);
    /* The version sits in the top byte: 5 << 24 = 0x05000000. Bit 0 stays clear, which says that
       the message itself lists the types offered. */
    send_message(XdndEnter, version << 24, UriList, 0, 0);
    /* Point 300, 200 packs to 0x012C00C8; the mask keeps a negative y from spilling into the half
       that holds x. */
    send_message(XdndPosition, 0, x << 16 | (y & 0xffff), XCB_CURRENT_TIME, XdndActionCopy);

    uint32_t flags = 0;
    if (!wait_for(XdndStatus, &flags, 20)) {
        printf("no answer to the position\n");
        return 1;
    }
    if (!(flags & 1)) {
        send_message(XdndLeave, 0, 0, 0, 0);
        printf("refused\n");
        return 1;
    }
    send_message(XdndDrop, 0, XCB_CURRENT_TIME, 0, 0);
    if (!wait_for(XdndFinished, &flags, 30)) {
        printf("the drop was not finished\n");
        return 1;
    }
    /* Bit 0 reports success from version 5 on; with an older target the arrival of XdndFinished
       has to do. */
    if (version >= 5 && !(flags & 1)) {
        printf("dropped, but not taken\n");
        return 1;
    }
    printf("dropped\n");
    xcb_disconnect(c);
    return 0;
}
