#!/usr/bin/env python3
"""The setup dialog on a real desktop: the bar's "?" button opens "Utility", and choosing the
24-hour clock with OK changes the bar's clock at once and stores the mode. The controls are
found as a screen reader finds them, over the accessibility bus (AT-SPI), and clicked with
the mouse."""
import os
import re
import subprocess
import sys
import time
import unittest

try:
    import dbus
except ImportError:
    # Debian's own Python has python3-dbus.
    os.execv("/usr/bin/python3", ["/usr/bin/python3"] + sys.argv)

from desktop import Desktop

KESTREL = None
ACCESSIBLE = "org.a11y.atspi.Accessible"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
SCREEN_COORDS = 0


class Accessibility:
    """The accessibility bus of a session bus, and the accessible objects of one program."""

    def __init__(self, session_address):
        session = dbus.bus.BusConnection(session_address)
        address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
            dbus_interface="org.a11y.Bus")
        self.bus = dbus.bus.BusConnection(address)
        self.bus.activate_name_owner("org.a11y.atspi.Registry")

    def children(self, node):
        return [tuple(c) for c in self.bus.get_object(*node).GetChildren(
            dbus_interface=ACCESSIBLE)]

    def name(self, node):
        return str(self.bus.get_object(*node).Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))

    def extents(self, node):
        return tuple(int(v) for v in self.bus.get_object(*node).GetExtents(
            dbus.UInt32(SCREEN_COORDS), dbus_interface=COMPONENT))

    def application(self, name):
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        return next((app for app in self.children(root) if self.name(app) == name), None)

    def descendants(self, node):
        for child in self.children(node):
            yield child
            yield from self.descendants(child)

    def find(self, node, name):
        """The first object below node whose name, blanks around it dropped, is name."""
        return next((d for d in self.descendants(node) if self.name(d).strip() == name), None)


class SetupDialogOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(1024, 768).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)
        self.desk.env["LANG"] = "C.UTF-8"
        self.a11y = Accessibility(self.desk.env["DBUS_SESSION_BUS_ADDRESS"])
        self.desk.write_settings("[Startup]\nTime_Display=1\n")
        env = dict(self.desk.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.kestrel = subprocess.Popen([KESTREL], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.desk.procs.append(self.kestrel)
        self.desk.bar()
        self.app = self.desk.wait(lambda: self.a11y.application("kestrel"), "the bar on the bus")

    def window(self, title):
        return next((w for w in self.a11y.children(self.app) if self.a11y.name(w) == title),
                    None)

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

        self.click(self.a11y.find(bar, "?"))
        dialog = self.desk.wait(lambda: self.window("Utility"), "the setup dialog")
        self.desk.wait(lambda: self.desk.search("--onlyvisible", "--name", "^Utility$"),
                       "the setup dialog on the screen")

        self.click(self.a11y.find(dialog, "24:00:00"))
        self.click(self.a11y.find(dialog, "OK"))
        self.desk.wait(lambda: re.fullmatch(r"\d\d:\d\d:\d\d", self.a11y.name(clock)),
                       "the 24-hour clock on the bar", timeout=1.0)
        self.desk.wait(lambda: not self.desk.search("--onlyvisible", "--name", "^Utility$"),
                       "the dialog to close")
        self.assertIn("Time_Display=3\n", self.settings())
        self.assertIsNone(self.kestrel.poll(), "the program runs on")


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
