#!/usr/bin/env python3
"""The alarm on a real desktop: it rings at start-up in the minute it is set for, in front of
an xterm that has the focus, and "Thanks..." sends it away for the rest of the minute."""
import sys
import time
import unittest

from desktop import Desktop

KESTREL = None
TWIPS_PER_PIXEL = 15  # Xvfb reports 96 dots per inch
WIDTH, HEIGHT = 1024, 768


def twips(value):
    return round(value / TWIPS_PER_PIXEL)


class AlarmOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(WIDTH, HEIGHT).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)

    def start_with_alarm_now(self):
        # Far enough from the end of the minute for the whole test to run inside it.
        second = time.localtime().tm_sec
        if second > 40:
            time.sleep(60.5 - second)
        now = time.localtime()
        hhmm = now.tm_hour * 100 + now.tm_min or 2400
        # Seconds on the clock: the alarm check runs every second.
        self.desk.write_settings(f"[Startup]\nAlarmTime={hhmm}\nTime_Display=3\n")
        self.kestrel = self.desk.kestrel(KESTREL)
        self.desk.bar()
        return now.tm_min

    def test_the_alarm_rings_centred_above_the_active_xterm_and_thanks_ends_it(self):
        term = self.desk.xterm()
        self.desk.run(["xdotool", "windowactivate", "--sync", str(term)], check=True)
        self.assertEqual(self.desk.active_window(), term)
        minute = self.start_with_alarm_now()

        alarm = self.desk.wait(lambda: (self.desk.windows() or [None])[0], "the alarm window")
        self.assertIn("_NET_WM_STATE_ABOVE", self.desk.prop(alarm, "_NET_WM_STATE") or "")
        # The xterm takes the focus back and is raised; the alarm stays in front of it.
        self.desk.run(["xdotool", "windowactivate", "--sync", str(term)], check=True)
        self.desk.wait(lambda: self.desk.active_window() == term, "the xterm to be active")
        stack = self.desk.stacking()
        self.assertGreater(stack.index(alarm), stack.index(term), "the alarm is above the xterm")

        fx, fy, fw, fh = self.desk.frame_geometry(alarm)
        self.assertAlmostEqual(fx + fw / 2, WIDTH / 2, delta=8, msg="centred across")
        self.assertAlmostEqual(fy + fh / 2, HEIGHT / 2, delta=8, msg="centred down")

        x, y, _, h = self.desk.geometry(alarm)
        # The window draws its own caption bar and frame: its buttons end 105 twips above the
        # lower edge of its client area, which lies a frame of a few pixels inside the window.
        thanks_x, thanks_y = twips(945 + 1275 / 2), h - twips(105 + 330 / 2) - 2
        self.assertGreater(thanks_y, twips(1470), "the buttons are below the caption bar")
        self.desk.click(x + thanks_x, y + thanks_y)
        self.desk.wait(lambda: not self.desk.windows(), "the alarm window to go")
        # Several passes of the alarm check run while the alarm minute lasts.
        end = time.monotonic() + 3.5
        while time.monotonic() < end:
            self.assertEqual(self.desk.windows(), [], "the alarm does not ring again")
            time.sleep(0.25)
        self.assertEqual(time.localtime().tm_min, minute, "all of it happened in the alarm minute")
        self.assertIsNone(self.kestrel.poll(), "the program runs on")


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
