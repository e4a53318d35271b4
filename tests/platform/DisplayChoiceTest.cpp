/*
 * Checks how the program settles on X11 before Qt starts its platform: chooseDisplay weighs a
 * -platform option, Qt's platform setting and the display, and returns a platform to use or an
 * error. The test for a reachable display is passed in as a function, so no X server is needed.
 * qtOptionValue, checked apart, reads an option's value from the arguments.
 */
#include "platform/DisplayChoice.h"

#include <gtest/gtest.h>

using namespace kestrel;

namespace {

TEST(DisplayChoice, X11ThroughXWaylandOrAClearRefusal)
{
    struct Case
    {
        const char* name;
        bool platformOption;
        const char* qpaPlatform;
        const char* display;
        bool reachable;
        // Empty when there is nothing to set, either because the user's choice stays or because
        // there is an error.
        const char* platform;
        const char* error; // the end of the message; empty when the program can run
    };
    // A Wayland setting is overruled with "xcb" when the display answers, but the same word given
    // as an option is kept. An empty display is refused even where the probe would say yes.
    const Case cases[] = {
        {"an X session", false, "", ":0", true, "xcb", ""},
        {"a Wayland session with XWayland", false, "", ":1", true, "xcb", ""},
        {"a Wayland session that asks Qt for Wayland", false, "wayland", ":1", true, "xcb", ""},
        {"a list that tries Wayland first", false, "wayland-egl;xcb", ":1", true, "xcb", ""},
        {"the user's own platform is kept", false, "offscreen", "", false, "", ""},
        {"also when it is X11", false, "xcb", ":0", true, "", ""},
        {"a -platform option is kept", true, "wayland", "", false, "", ""},
        {"Wayland without XWayland", false, "wayland", "", true, "", "but DISPLAY is not set."},
        {"no display at all", false, "", "", false, "", "but DISPLAY is not set."},
        {"a display nobody answers", false, "", ":7", false, "",
         "but cannot open the display \":7\"."},
    };
    for (const Case& c : cases) {
        QString asked;
        const DisplayChoice choice =
            chooseDisplay(c.platformOption, c.qpaPlatform, c.display, [&](const QString& d) {
                asked = d;
                return c.reachable;
            });
        EXPECT_EQ(choice.platform, QString::fromUtf8(c.platform)) << c.name;
        if (*c.error) {
            EXPECT_TRUE(choice.error.startsWith("Kestrel needs an X11 display")) << c.name;
            EXPECT_TRUE(choice.error.endsWith(QString::fromUtf8(c.error))) << c.name;
        } else {
            EXPECT_EQ(choice.error, QString()) << c.name;
        }
        // Where a platform was chosen, the probe must have been asked about the very display
        // given.
        if (*c.platform) {
            EXPECT_EQ(asked, QString::fromUtf8(c.display)) << c.name;
        }
    }
}

TEST(DisplayChoice, QtsOptionsAsQtReadsThem)
{
    EXPECT_EQ(qtOptionValue({"kestrel", "-platform", "offscreen"}, "platform"), "offscreen");
    EXPECT_EQ(qtOptionValue({"kestrel", "-style", "x", "--display", ":3"}, "display"), ":3");
    // The last of several wins.
    EXPECT_EQ(qtOptionValue({"kestrel", "-display", ":1", "-display", ":2"}, "display"), ":2");
    EXPECT_TRUE(qtOptionValue({"kestrel", "-platform"}, "platform").isNull()) << "no value";
    EXPECT_TRUE(qtOptionValue({"-platform", "xcb"}, "platform").isNull()) << "the program's name";
    // The name has to match whole, and the next line shows that three dashes do not count.
    EXPECT_TRUE(qtOptionValue({"kestrel", "-platformtheme", "gtk3"}, "platform").isNull());
    EXPECT_TRUE(qtOptionValue({"kestrel", "---platform", "xcb"}, "platform").isNull());
    // An empty value is still a value; null is kept for an option that is absent or has none.
    EXPECT_FALSE(qtOptionValue({"kestrel", "-platform", ""}, "platform").isNull());
}

} // namespace
