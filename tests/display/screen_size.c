/* Changes the size of the X screen through RandR, as plugging in another monitor or
 * `xrandr -s` would: for each line "WIDTH HEIGHT" read from standard input, the first
 * output's CRTC gets a mode of that size (made and added to the output when it has none) and
 * the screen is resized with it; "ok" or an error is printed back. Xvfb allows sizes up to
 * the one it was started with, and it drops a made mode, and the size that uses it, when the
 * client that made it disconnects: so this program stays until its input ends.
 *   screen_size < commands
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <xcb/randr.h>
#include <xcb/xcb.h>

static xcb_connection_t* c;
static xcb_screen_t* screen;

static xcb_randr_mode_t find_mode(xcb_randr_get_screen_resources_current_reply_t* res,
                                  uint16_t width, uint16_t height)
{
    xcb_randr_mode_info_t* modes = xcb_randr_get_screen_resources_current_modes(res);
    int n = xcb_randr_get_screen_resources_current_modes_length(res);
    for (int i = 0; i < n; ++i)
        if (modes[i].width == width && modes[i].height == height)
            return modes[i].id;
    return XCB_NONE;
}

static xcb_randr_mode_t make_mode(xcb_randr_output_t output, uint16_t width, uint16_t height)
{
    char name[32];
    snprintf(name, sizeof name, "%ux%u", width, height);
    xcb_randr_mode_info_t info;
    memset(&info, 0, sizeof info);
    info.width = info.htotal = width;
    info.height = info.vtotal = height;
    info.dot_clock = (uint32_t)width * height * 60;
    info.name_len = (uint16_t)strlen(name);
    xcb_randr_create_mode_reply_t* made = xcb_randr_create_mode_reply(
        c, xcb_randr_create_mode(c, screen->root, info, info.name_len, name), NULL);
    if (!made)
        return XCB_NONE;
    xcb_randr_mode_t mode = made->mode;
    free(made);
    xcb_generic_error_t* e =
        xcb_request_check(c, xcb_randr_add_output_mode_checked(c, output, mode));
    if (e) {
        free(e);
        return XCB_NONE;
    }
    return mode;
}

static const char* set_size(uint16_t width, uint16_t height)
{
    const char* result = "ok";
    xcb_randr_get_screen_resources_current_reply_t* res =
        xcb_randr_get_screen_resources_current_reply(
            c, xcb_randr_get_screen_resources_current(c, screen->root), NULL);
    if (!res || xcb_randr_get_screen_resources_current_outputs_length(res) < 1) {
        free(res);
        return "no RandR output";
    }
    xcb_randr_output_t output = xcb_randr_get_screen_resources_current_outputs(res)[0];
    xcb_randr_get_output_info_reply_t* out = xcb_randr_get_output_info_reply(
        c, xcb_randr_get_output_info(c, output, res->config_timestamp), NULL);
    xcb_randr_mode_t mode = find_mode(res, width, height);
    if (mode == XCB_NONE)
        mode = make_mode(output, width, height);
    if (!out || out->crtc == XCB_NONE) {
        result = "the output has no CRTC";
    } else if (mode == XCB_NONE) {
        result = "the mode could not be made";
    } else {
        /* The screen is never smaller than the CRTC: grow it first, or shrink it last.
         * Millimetres keep the dots per inch. */
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, screen->root), NULL);
        const uint32_t mm_w =
            (uint32_t)width * screen->width_in_millimeters / screen->width_in_pixels;
        const uint32_t mm_h =
            (uint32_t)height * screen->height_in_millimeters / screen->height_in_pixels;
        const int growing = !g || width > g->width || height > g->height;
        free(g);
        if (growing)
            free(xcb_request_check(
                c, xcb_randr_set_screen_size_checked(c, screen->root, width, height, mm_w, mm_h)));
        xcb_randr_set_crtc_config_reply_t* set = xcb_randr_set_crtc_config_reply(
            c,
            xcb_randr_set_crtc_config(c, out->crtc, XCB_CURRENT_TIME, res->config_timestamp, 0, 0,
                                      mode, XCB_RANDR_ROTATION_ROTATE_0, 1, &output),
            NULL);
        if (!set || set->status != XCB_RANDR_SET_CONFIG_SUCCESS)
            result = "the CRTC refused the mode";
        free(set);
        xcb_generic_error_t* e = xcb_request_check(
            c, xcb_randr_set_screen_size_checked(c, screen->root, width, height, mm_w, mm_h));
        if (e)
            result = "the screen refused the size";
        free(e);
    }
    free(out);
    free(res);
    return result;
}

int main(void)
{
    c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "screen_size: no X server\n");
        return 1;
    }
    screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    unsigned width, height;
    while (scanf("%u %u", &width, &height) == 2) {
        printf("%s\n", set_size((uint16_t)width, (uint16_t)height));
        fflush(stdout);
    }
    xcb_disconnect(c);
    return 0;
}
