#!/usr/bin/env python3
"""The disk scan on a real desktop: due at start-up, its bar button shows; the button opens the
due prompt, "UPDATE" and OK in the question start the scan tool of the program directory with
its arguments in that directory, the day goes into the log and the button goes. The buttons
are found over the accessibility bus."""
import datetime
import os
import subprocess

import desktop
from accessibility import ScreenReaderTest


class MaintenanceOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.data = os.path.join(self.desk.env["XDG_DATA_HOME"], "kestrel")
        os.makedirs(self.data, exist_ok=True)

    def shot(self):
        path = os.path.join(self.desk.tmp, "shot.png")
        self.desk.run(["import", "-window", "root", path], check=True)
        return path

    def pixels(self, rect, colour):
        """Where the screen shows colour inside rect, as (x, y) pairs."""
        x, y, w, h = rect
        out = subprocess.run(["convert", self.shot(), "-crop", f"{w}x{h}+{x}+{y}", "+repage",
                              "txt:-"], capture_output=True, text=True).stdout
        found = []
        for line in out.splitlines()[1:]:
            where, _, rest = line.partition(":")
            if colour.lower() in rest.lower():
                px, py = (int(v) for v in where.split(","))
                found.append((x + px, y + py))
        return found

    def test_a_due_scan_runs_from_its_button_and_is_logged(self):
        tool = os.path.join(self.data, "scandisk.exe")
        with open(tool, "w") as f:
            f.write('#!/bin/sh\n{ pwd; for a in "$@"; do echo "$a"; done; } > ran.tmp\n'
                    "mv ran.tmp ran\n")
        os.chmod(tool, 0o755)
        self.desk.write_settings("[Startup]\nScan_Interval=7\n")
        before = datetime.date.today()
        self.start_bar()

        scan = self.bar_control("Scan")
        # Its inside, a few pixels in from its edges, shows "Scan" in yellow.
        x, y, w, h = self.place(scan)
        button = (x + 3, max(y, 0) + 2, w - 6, h - 4)
        self.desk.wait(lambda: self.pixels(button, "#FFFF00"), "the Scan button on the screen")
        self.click(scan)

        self.desk.wait(
            lambda: (self.desk.search("--onlyvisible", "--name", r"^Scan Now\?$") or [None])[0],
            "the due prompt")
        update = self.control(self.window("Scan Now?"), "UPDATE", "push button")
        # "UPDATE" in red: the prompt has painted its button.
        self.desk.wait(lambda: self.pixels(self.place(update), "#FF0000"), "the UPDATE button")
        self.click(update)

        question = self.desk.wait(
            lambda: (self.desk.search("--onlyvisible", "--name", "^ Scandrive$") or [None])[0],
            "the disk scan's question")
        self.desk.run(["xdotool", "windowactivate", "--sync", str(question), "key", "Return"])

        ran = os.path.join(self.data, "ran")
        self.desk.wait(lambda: os.path.exists(ran), "the scan tool to run")
        with open(ran) as f:
            self.assertEqual(f.read().splitlines(), [self.data, "/all", "/checkonly"])
        with open(os.path.join(self.data, "scan.inf"), "rb") as f:
            logged = f.read()
        days = {before.isoformat(), datetime.date.today().isoformat()}
        self.assertIn(logged.decode("ascii"), days, "today's date is the log's one record")
        self.desk.wait(lambda: not self.desk.search("--onlyvisible", "--name", r"^Scan Now\?$"),
                       "the prompt to close")
        self.desk.wait(lambda: not self.pixels(button, "#FFFF00"), "the Scan button to hide")


if __name__ == "__main__":
    desktop.main()
