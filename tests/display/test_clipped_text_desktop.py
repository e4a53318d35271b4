#!/usr/bin/env python3
"""Clipped text on a real desktop: every window of the program, painted by the check program
on Xvfb with openbox in the fonts the program uses there, shows each of its texts whole and
keeps each control inside its container. The check program lists what it finds cut off."""
import os
import subprocess

import desktop
from desktop import DesktopTest

CHECK = os.environ.get("KESTREL_CLIPPED_TEXT_CHECK")


class ClippedTextOnTheDesktop(DesktopTest):
    def test_every_window_shows_its_texts_whole(self):
        self.assertTrue(CHECK, "KESTREL_CLIPPED_TEXT_CHECK names no check program")
        env = dict(self.desk.env, QT_QPA_PLATFORM="xcb", KESTREL_CHECK_PLATFORM="xcb")
        result = subprocess.run([CHECK], env=env, capture_output=True, text=True, timeout=240)
        self.assertEqual(result.returncode, 0,
                         "windows with clipped text:\n" + result.stdout[-20000:] + result.stderr[-4000:])


if __name__ == "__main__":
    desktop.main()
