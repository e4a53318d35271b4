#!/usr/bin/env python3
"""The setup dialog on a real desktop: the bar's "?" button opens "Utility", and choosing the
24-hour clock with OK changes the bar's clock at once and stores the mode. The controls are
found as a screen reader finds them, over the accessibility bus (AT-SPI), and clicked with
the mouse."""
import os
import re
import sys

try:
    import dbus
except ImportError:
    # Debian's own Python has python3-dbus.
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

import desktop
from accessibility import Accessibility
from desktop import DesktopTest


class SetupDialogOnTheDesktop(DesktopTest):
    def setUp(self):
        super().setUp()
        self.desk.env["LANG"] = "C.UTF-8"
        self.a11y = Accessibility(self.desk.env["DBUS_SESSION_BUS_ADDRESS"])
        self.kestrel, _ = self.start_bar("[Startup]\nTime_Display=1\n",
                                         QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.app = self.desk.wait(lambda: self.a11y.application("kestrel"), "the bar on the bus")

    def window(self, title):
        return self.a11y.window(self.app, title)

    def click(self, node):
        x, y, w, h = self.a11y.extents(node)
        self.assertGreater(w, 0, "the control is on the screen")
        self.desk.click(x + w // 2, y + h // 2)

    def settings(self):
        with open(os.path.join(self.desk.env["XDG_CONFIG_HOME"], "Kestrel.ini")) as f:
            return f.read()

    def test_the_question_mark_opens_utility_and_ok_switches_the_clock_to_24_hours(self):
        # The bar, which has no caption, is the program's only window so far.
        bar = self.desk.wait(lambda: (self.a11y.children(self.app) or [None])[0], "the bar")
        clock = self.desk.wait(
            lambda: next((d for d in self.a11y.descendants(bar)
                          if re.fullmatch(r"\d{1,2}:\d\d (Am|Pm)", self.a11y.name(d))), None),
            "the 12-hour clock")

        self.click(self.a11y.find_named(bar, "?"))
        dialog = self.desk.wait(lambda: self.window("Utility"), "the setup dialog")
        self.desk.wait(lambda: self.desk.search("--onlyvisible", "--name", "^Utility$"),
                       "the setup dialog on the screen")

        self.click(self.a11y.find_named(dialog, "24:00:00"))
        self.click(self.a11y.find_named(dialog, "OK"))
        self.desk.wait(lambda: re.fullmatch(r"\d\d:\d\d:\d\d", self.a11y.name(clock)),
                       "the 24-hour clock on the bar", timeout=1.0)
        self.desk.wait(lambda: not self.desk.search("--onlyvisible", "--name", "^Utility$"),
                       "the dialog to close")
        self.assertIn("Time_Display=3\n", self.settings())
        self.assertIsNone(self.kestrel.poll(), "the program runs on")


if __name__ == "__main__":
    desktop.main()
