#!/usr/bin/env python3
"""The disk scan on a real desktop: due at start-up, its bar button shows; the button opens the
due prompt, "UPDATE" and OK in the question start the scan tool of the program directory with
its arguments in that directory, the day goes into the log and the button goes."""
import datetime
import os
import subprocess

import desktop
from desktop import DesktopTest


class MaintenanceOnTheDesktop(DesktopTest):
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

    def scan_button(self, bar):
        """The inside of the bar's Scan button, a few pixels in from its edges."""
        x, y, w, h = self.desk.geometry(bar)
        sx = desktop.across(w)
        left, width = round(5460 * sx), round(540 * sx)
        return x + 1 + left + 3, max(y, 0) + 2, width - 6, h - 4

    def test_a_due_scan_runs_from_its_button_and_is_logged(self):
        tool = os.path.join(self.data, "scandisk.exe")
        with open(tool, "w") as f:
            f.write('#!/bin/sh\n{ pwd; for a in "$@"; do echo "$a"; done; } > ran.tmp\n'
                    "mv ran.tmp ran\n")
        os.chmod(tool, 0o755)
        self.desk.write_settings("[Startup]\nScan_Interval=7\n")
        before = datetime.date.today()
        self.start()
        bar = self.desk.bar()

        button = self.scan_button(bar)
        # "Scan" in yellow: the button is showing.
        yellow = self.desk.wait(lambda: self.pixels(button, "#FFFF00"), "the Scan button")
        cx = sum(p[0] for p in yellow) // len(yellow)
        cy = sum(p[1] for p in yellow) // len(yellow)
        self.desk.click(cx, cy)

        prompt = self.desk.wait(
            lambda: (self.desk.search("--onlyvisible", "--name", r"^Scan Now\?$") or [None])[0],
            "the due prompt")
        px, py, pw, ph = self.desk.geometry(prompt)
        # "UPDATE" is the red caption in the lower left of the prompt.
        red = self.desk.wait(lambda: self.pixels((px, py + ph // 2, pw // 2, ph // 2), "#FF0000"),
                             "the UPDATE button")
        self.desk.click(sum(p[0] for p in red) // len(red), sum(p[1] for p in red) // len(red))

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
