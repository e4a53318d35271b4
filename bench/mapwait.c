/* Starts a program and prints how many milliseconds pass until it maps a dock window and
 * until the first window of the session is mapped (a splash comes before the bar), the
 * program's process id, and the CPU time its threads had used when the dock window was mapped
 * (which a busy machine stretches far less than the time on the clock). With --any the first
 * window mapped is the one waited for (a program that has no dock window), so both times are
 * the same. The program's own output goes to /dev/null. Used by startup.sh, performance.py
 * and peers.py.
 *   mapwait [--any] COMMAND [ARG...]   prints "DOCK_MS FIRST_MS PID CPU_MS"
 * Gives up after 60 seconds, ending the program, with status 1.
 */
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

static xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
    free(r);
    return a;
}

static int is_dock(xcb_connection_t* c, xcb_window_t w, xcb_atom_t type, xcb_atom_t dock)
{
    xcb_get_property_reply_t* r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 16), NULL);
    int found = 0;
    if (r) {
        xcb_atom_t* atoms = xcb_get_property_value(r);
        int n = xcb_get_property_value_length(r) / 4;
        for (int i = 0; i < n; ++i)
            found |= atoms[i] == dock;
        free(r);
    }
    return found;
}

/* The window manager may have framed the window: look at the frame's children too. */
static int holds_dock(xcb_connection_t* c, xcb_window_t w, xcb_atom_t type, xcb_atom_t dock,
                      int depth)
{
    if (is_dock(c, w, type, dock))
        return 1;
    if (depth == 0)
        return 0;
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(c, xcb_query_tree(c, w), NULL);
    int found = 0;
    if (t) {
        xcb_window_t* kids = xcb_query_tree_children(t);
        for (int i = 0; i < xcb_query_tree_children_length(t) && !found; ++i)
            found = holds_dock(c, kids[i], type, dock, depth - 1);
        free(t);
    }
    return found;
}

/* The run time of all the process's threads (schedstat's first field, in nanoseconds). */
static double cpu_ms(pid_t pid)
{
    char path[64];
    snprintf(path, sizeof path, "/proc/%d/task", (int)pid);
    DIR* tasks = opendir(path);
    if (!tasks)
        return -1;
    double ns = 0;
    struct dirent* t;
    while ((t = readdir(tasks))) {
        if (t->d_name[0] == '.')
            continue;
        char file[512];
        snprintf(file, sizeof file, "%s/%s/schedstat", path, t->d_name);
        FILE* f = fopen(file, "r");
        unsigned long long run;
        if (f && fscanf(f, "%llu", &run) == 1)
            ns += run;
        if (f)
            fclose(f);
    }
    closedir(tasks);
    return ns / 1e6;
}

static double now_ms(void)
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(int argc, char** argv)
{
    int any = argc > 1 && strcmp(argv[1], "--any") == 0;
    char** command = argv + 1 + any;
    if (!command[0]) {
        fprintf(stderr, "usage: mapwait [--any] COMMAND [ARG...]\n");
        return 2;
    }
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "mapwait: no X display\n");
        return 2;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_atom_t type = atom(c, "_NET_WM_WINDOW_TYPE");
    xcb_atom_t dock = atom(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_flush(c);

    double start = now_ms();
    pid_t pid = fork();
    if (pid == 0) {
        /* Our output is the caller's pipe: the program writes elsewhere. */
        int null = open("/dev/null", O_WRONLY);
        if (null >= 0)
            dup2(null, STDOUT_FILENO);
        execvp(command[0], command);
        perror("mapwait: exec");
        _exit(127);
    }
    double first = -1;
    struct pollfd fd = {xcb_get_file_descriptor(c), POLLIN, 0};
    for (;;) {
        xcb_generic_event_t* e;
        while ((e = xcb_poll_for_event(c))) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                double at = now_ms() - start;
                /* Read before the round trips that tell a dock: the program goes on meanwhile. */
                double cpu = cpu_ms(pid);
                xcb_window_t w = ((xcb_map_notify_event_t*)e)->window;
                if (first < 0)
                    first = at;
                if (any || holds_dock(c, w, type, dock, 2)) {
                    printf("%.1f %.1f %d %.1f\n", at, first, (int)pid, cpu);
                    fflush(stdout);
                    free(e);
                    return 0;
                }
            }
            free(e);
        }
        if (xcb_connection_has_error(c))
            break;
        double left = 60e3 - (now_ms() - start);
        if (left <= 0) {
            fprintf(stderr, "mapwait: %s mapped no %s window in 60 s\n", command[0],
                    any ? "" : "dock");
            break;
        }
        poll(&fd, 1, (int)left + 1);
    }
    kill(pid, SIGKILL);
    return 1;
}
