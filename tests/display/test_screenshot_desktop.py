#!/usr/bin/env python3
"""scripts/screenshot.sh, which scripts/start runs without a display: it saves a picture that
shows the bar, or says why there is none and fails."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import desktop

SCRIPT = os.path.join(desktop.HERE, "..", "..", "scripts", "screenshot.sh")
BAR_GREY = "#C0C0C0"


class ScreenshotScript(unittest.TestCase):
    program = None

    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="kestrel-screenshot-")
        self.addCleanup(shutil.rmtree, self.tmp, ignore_errors=True)
        self.shot = os.path.join(self.tmp, "shot.png")

    def run_script(self, program):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["KESTREL"] = program
        r = subprocess.run([SCRIPT, self.shot], env=env, capture_output=True, text=True,
                           timeout=240)
        kept = re.search(r"the run's output is kept in (\S+)", r.stderr)
        if kept:
            self.addCleanup(shutil.rmtree, kept.group(1), ignore_errors=True)
        return r, kept.group(1) if kept else None

    def stand_in(self, text):
        """A program in place of the bar: a shell script."""
        path = os.path.join(self.tmp, "kestrel")
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + text + "\n")
        os.chmod(path, 0o755)
        return path

    def test_the_picture_shows_the_bar_at_the_top_edge(self):
        r, kept = self.run_script(self.program)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(r.stdout.strip(), self.shot)
        self.assertIsNone(kept)
        width = int(subprocess.run(["identify", "-format", "%w", self.shot], capture_output=True,
                                   text=True, check=True).stdout)
        self.assertGreater(desktop.colour_count(self.shot, (0, 0, width, 4), BAR_GREY),
                           width // 2, "the bar's grey across the top rows")

    def test_a_bar_that_never_appears_is_said_and_fails_keeping_the_output(self):
        r, kept = self.run_script(self.stand_in("echo started; exec sleep 300"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("the bar did not appear", r.stderr)
        self.assertIn("started", r.stderr, "the program's output is shown")
        self.assertFalse(os.path.exists(self.shot), "no picture without the bar")
        self.assertIsNotNone(kept, "the run's folder is kept")
        for log in ("kestrel.log", "openbox.log", "xvfb.log"):
            self.assertTrue(os.path.isfile(os.path.join(kept, log)), log)

    def test_a_bar_that_ends_at_once_is_said_and_fails(self):
        r, _ = self.run_script(self.stand_in("echo no display; exit 3"))
        self.assertNotEqual(r.returncode, 0)
        self.assertIn("kestrel ended with status 3 before its bar appeared", r.stderr)
        self.assertIn("no display", r.stderr)
        self.assertFalse(os.path.exists(self.shot))


if __name__ == "__main__":
    ScreenshotScript.program = sys.argv.pop(1)
    unittest.main(verbosity=2)
