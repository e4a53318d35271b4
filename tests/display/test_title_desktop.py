#!/usr/bin/env python3
"""The title panel and the gauge on a real desktop: Xvfb with openbox, real xterms and another
program's main window with its dialog. The bar is read as a screen reader reads it, over the
accessibility bus (AT-SPI)."""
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
TRANSIENT_PAIR = os.environ.get("KESTREL_TRANSIENT_PAIR")
ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"
DESIGN_WIDTH = 11055  # twips; the controls are scaled with the bar
PANEL_LEFT = 3700     # a point inside the title panel, left of the maintenance buttons


def free_memory_percent():
    fields = {}
    with open("/proc/meminfo") as f:
        for line in f:
            key, value = line.split(":", 1)
            fields[key] = int(value.split()[0])
    return round(100 * fields["MemAvailable"] / fields["MemTotal"])


class Accessibility:
    """The accessibility bus of a session bus, and the accessible objects of one program."""

    def __init__(self, session_address):
        session = dbus.bus.BusConnection(session_address)
        # Asking for the address starts the accessibility bus and its registry.
        address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
            dbus_interface="org.a11y.Bus")
        self.bus = dbus.bus.BusConnection(address)
        # The registry, which programs join, is started on demand.
        self.bus.activate_name_owner("org.a11y.atspi.Registry")

    def children(self, node):
        return [tuple(c) for c in self.bus.get_object(*node).GetChildren(
            dbus_interface=ACCESSIBLE)]

    def name(self, node):
        return str(self.bus.get_object(*node).Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))

    def role(self, node):
        return str(self.bus.get_object(*node).GetRoleName(dbus_interface=ACCESSIBLE))

    def application(self, name):
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        return next((app for app in self.children(root) if self.name(app) == name), None)


class TitlePanelOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(1024, 768).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)
        self.desk.env["LANG"] = "C.UTF-8"
        self.a11y = Accessibility(self.desk.env["DBUS_SESSION_BUS_ADDRESS"])

        env = dict(self.desk.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        self.kestrel = subprocess.Popen([KESTREL], env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.desk.procs.append(self.kestrel)
        self.bar = self.desk.bar()
        app = self.desk.wait(lambda: self.a11y.application("kestrel"), "the bar on the bus")
        window = self.a11y.children(app)[0]
        client = self.a11y.children(window)[0]
        controls = self.a11y.children(client)
        # The title panel is the first panel of the bar; the gauge's label is its only label.
        self.panel_node = next(c for c in controls if self.a11y.role(c) == "filler")
        self.gauge_node = next(g for c in controls if self.a11y.role(c) == "filler"
                               for g in self.a11y.children(c) if self.a11y.role(g) == "label")

    def panel(self):
        return self.a11y.name(self.panel_node)

    def panel_reads(self, text, within):
        """Waits until the panel shows text; returns the seconds that took."""
        start = time.monotonic()
        self.desk.wait(lambda: self.panel() == text, f"the panel to read {text!r}", within)
        return time.monotonic() - start

    def panel_point(self):
        x, y, w, h = self.desk.geometry(self.bar)
        return x + w * PANEL_LEFT // DESIGN_WIDTH, max(y, 0) + h // 2

    def active_window(self):
        value = self.desk.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"])
        match = re.search(r"0x[0-9a-f]+", value)
        return int(match.group(0), 16) if match else 0

    def activate(self, window):
        self.desk.run(["xdotool", "windowactivate", "--sync", str(window)], check=True)

    def test_an_active_xterm_shows_the_first_39_characters_of_its_title(self):
        title = ("Grüße, Привет: " + "0123456789" * 5)[:60]
        self.assertEqual(len(title), 60)
        term = self.desk.xterm(title)
        self.activate(term)
        self.panel_reads(title[:39], within=1.0)

        label = self.desk.wait(lambda: re.fullmatch(r"(\d+)% Free", self.a11y.name(
            self.gauge_node)), "the gauge's figure")
        self.assertLessEqual(abs(int(label.group(1)) - free_memory_percent()), 3,
                             "the gauge shows the free share of memory")

    def test_the_panel_follows_the_title_of_the_active_window_as_it_changes(self):
        term = self.desk.xterm("Before the change")
        self.activate(term)
        self.panel_reads("Before the change", within=1.0)
        self.desk.run(["xdotool", "set_window", "--name", "After the change", str(term)],
                      check=True)
        self.panel_reads("After the change", within=1.0)
        other = self.desk.xterm("Another terminal")
        self.activate(other)
        self.panel_reads("Another terminal", within=1.0)
        self.activate(term)
        self.panel_reads("After the change", within=1.0)

    def test_clicking_the_bar_makes_it_active_and_f1_opens_the_help(self):
        term = self.desk.xterm("A terminal")
        self.activate(term)
        self.panel_reads("A terminal", within=1.0)

        x, y = self.panel_point()
        self.desk.run(["xdotool", "mousemove", str(x), str(y)], check=True)
        moved = time.monotonic()
        self.panel_reads("Press Right Mouse for Menu...", within=1.0)
        self.panel_reads("A terminal", within=6.0)
        self.assertGreaterEqual(time.monotonic() - moved, 2.5,
                                "the help text stays three seconds after the mouse stops")

        # A click without moving: the bar becomes the active window.
        self.desk.run(["xdotool", "click", "1"], check=True)
        self.panel_reads("Kestrel", within=1.0)
        self.assertEqual(self.active_window(), self.bar)

        self.desk.run(["xdotool", "key", "F1"], check=True)
        helper = self.desk.wait(lambda: self.desk.search("--onlyvisible", "--name",
                                                         "^Kestrel Help"), "the help window")
        self.assertEqual(len(helper), 1)
        # Our own windows are named by their own captions.
        self.panel_reads("Kestrel Help", within=1.0)

    def test_a_dialog_shows_the_title_of_the_main_window_it_belongs_to(self):
        self.assertTrue(TRANSIENT_PAIR, "KESTREL_TRANSIENT_PAIR names the helper program")
        self.desk.spawn([TRANSIENT_PAIR, "Main window of the pair", "Dialog of the pair"])
        dialog = self.desk.wait(lambda: (self.desk.search("--onlyvisible", "--name",
                                                          "^Dialog of the pair$") or [0])[0],
                                "the dialog")
        self.activate(dialog)
        self.assertEqual(self.active_window(), dialog)
        self.panel_reads("Main window of the pair", within=1.0)


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
