#!/usr/bin/env python3
"""The title panel and the gauge on a real desktop: Xvfb with openbox, real xterms and another
program's main window with its dialog. The bar is read as a screen reader reads it, over the
accessibility bus (AT-SPI)."""
import re
import time

import desktop
from accessibility import ScreenReaderTest


def free_memory_percent():
    fields = {}
    with open("/proc/meminfo") as f:
        for line in f:
            key, value = line.split(":", 1)
            fields[key] = int(value.split()[0])
    return 100 * fields["MemAvailable"] / fields["MemTotal"]


class TitlePanelOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.desk.env["LANG"] = "C.UTF-8"
        self.kestrel, self.bar = self.start_bar()
        # The title panel is named by what it reads: "Kestrel" while no other program's window
        # is active. The gauge's figure is the label on the gauge.
        self.panel_node = self.control(self.bar_node, "Kestrel", "filler")
        gauge = self.bar_control("Memory free")
        self.gauge_node = self.desk.wait(lambda: self.a11y.find(gauge, "label"),
                                         "the gauge's label")

    def panel(self):
        return self.a11y.name(self.panel_node)

    def panel_reads(self, text):
        self.desk.wait(lambda: self.panel() == text, f"the panel to read {text!r}")

    def panel_point(self):
        """A point near the left end of the title panel: the maintenance buttons, when they are
        due, lie over its right part."""
        x, y, w, h = self.place(self.panel_node)
        return x + w // 8, max(y, 0) + h // 2

    def move_to(self, x, y):
        self.desk.run(["xdotool", "mousemove", str(x), str(y)], check=True)

    def test_an_active_xterm_shows_the_first_39_characters_of_its_title(self):
        title = ("Grüße, Привет: " + "0123456789" * 5)[:60]
        self.assertEqual(len(title), 60)
        term = self.desk.xterm(title)
        self.desk.activate(term)
        self.panel_reads(title[:39])

    def test_the_gauge_shows_the_free_share_of_memory(self):
        # The gauge reads memory once a second, and memory changes meanwhile: the figure it
        # shows is checked against the range of readings taken while waiting for it.
        readings = []

        def shown_within_readings():
            readings.append(free_memory_percent())
            label = re.fullmatch(r"(\d+)% Free", self.a11y.name(self.gauge_node))
            return label and min(readings) - 1 <= int(label.group(1)) <= max(readings) + 1

        self.desk.wait(shown_within_readings, "the gauge to show the free share of memory")

    def test_the_panel_follows_the_title_of_the_active_window_as_it_changes(self):
        term = self.desk.xterm("Before the change")
        self.desk.activate(term)
        self.panel_reads("Before the change")
        self.desk.run(["xdotool", "set_window", "--name", "After the change", str(term)],
                      check=True)
        self.panel_reads("After the change")
        other = self.desk.xterm("Another terminal")
        self.desk.activate(other)
        self.panel_reads("Another terminal")
        self.desk.activate(term)
        self.panel_reads("After the change")

    def test_the_help_text_stays_three_seconds_after_the_mouse_stops(self):
        term = self.desk.xterm("A terminal")
        self.desk.activate(term)
        self.panel_reads("A terminal")

        # The mouse keeps moving over the panel until the help text is seen, so that a slow
        # machine cannot miss it; the three seconds count from the last move.
        x, y = self.panel_point()
        step = 0
        def help_text_up():
            nonlocal step
            step += 1
            self.move_to(x + step % 2, y)
            return self.panel() == "Press Right Mouse for Menu..."
        self.desk.wait(help_text_up, "the help text")
        self.move_to(x + 2, y)
        moved = time.monotonic()
        self.panel_reads("A terminal")
        self.assertGreaterEqual(time.monotonic() - moved, 2.5,
                                "the help text stays three seconds after the mouse stops")

    def test_clicking_the_bar_makes_it_active_and_f1_opens_the_help(self):
        term = self.desk.xterm("A terminal")
        self.desk.activate(term)
        self.panel_reads("A terminal")
        self.move_to(*self.panel_point())
        self.desk.run(["xdotool", "click", "1"], check=True)
        self.desk.wait(lambda: self.desk.active_window() == self.bar, "the bar to be active")
        self.panel_reads("Kestrel")

        self.desk.run(["xdotool", "key", "F1"], check=True)
        helper = self.desk.wait(lambda: self.desk.search("--onlyvisible", "--name",
                                                         "^Kestrel Help"), "the help window")
        self.assertEqual(len(helper), 1)
        self.assertEqual(self.desk.name(helper[0]), ("Kestrel Help",) * 2,
                         "the window manager shows the program's title, nothing added")
        # Our own windows are named by their own captions.
        self.panel_reads("Kestrel Help")

    def test_a_dialog_shows_the_title_of_the_main_window_it_belongs_to(self):
        self.desk.spawn([desktop.helper("transient_pair"), "Main window of the pair",
                         "Dialog of the pair"])
        dialog = self.desk.wait(lambda: (self.desk.search("--onlyvisible", "--name",
                                                          "^Dialog of the pair$") or [0])[0],
                                "the dialog")
        self.desk.activate(dialog)
        self.panel_reads("Main window of the pair")


if __name__ == "__main__":
    desktop.main()
