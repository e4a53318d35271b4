#!/usr/bin/env python3
"""The bar on a real desktop: Xvfb with openbox, real xterms, a second real copy."""
import subprocess
import sys
import time
import unittest

from desktop import Desktop

KESTREL = None
TWIPS_PER_PIXEL = 15  # Xvfb reports 96 dots per inch


class BarOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(1024, 768).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)
        self.kestrel = self.desk.kestrel(KESTREL)
        self.bar = self.desk.bar()

    def test_bar_is_stretched_across_the_top_as_placed(self):
        x, y, w, h = self.desk.geometry(self.bar)
        # The bar starts one caption-button width from the left, is three such widths
        # narrower than the screen, 20 twips above the screen edge and one caption high.
        self.assertGreater(x, 0)
        self.assertEqual(w, 1024 - 3 * x)
        self.assertEqual(y, round(-20 / TWIPS_PER_PIXEL))
        self.assertGreaterEqual(h, 16)
        self.assertIn("_NET_WM_WINDOW_TYPE_DOCK", self.desk.prop(self.bar, "_NET_WM_WINDOW_TYPE"))
        self.assertIn("_NET_WM_STATE_ABOVE", self.desk.prop(self.bar, "_NET_WM_STATE"))
        self.assertEqual(self.desk.cardinals(self.bar, "_NET_WM_DESKTOP"), [0xFFFFFFFF])
        strut = self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL")
        self.assertEqual(strut[:4], [0, 0, y + h, 0])
        self.assertEqual(strut[8:10], [x, x + w - 1])

    def test_bar_stays_above_an_active_xterm_and_maximised_windows_leave_its_strip(self):
        term = self.desk.xterm()
        self.desk.run(["xdotool", "windowactivate", "--sync", str(term)])
        stack = self.desk.stacking()
        self.assertLess(stack.index(term), stack.index(self.bar), "the bar is above the xterm")
        _, y, _, h = self.desk.geometry(self.bar)
        self.desk.run(["wmctrl", "-i", "-r", hex(term), "-b", "add,maximized_vert,maximized_horz"])
        self.desk.wait(lambda: "MAXIMIZED_VERT" in (self.desk.prop(term, "_NET_WM_STATE") or ""),
                       "the xterm to be maximised")
        time.sleep(0.2)
        _, frame_top, _, frame_h = self.desk.frame_geometry(term)
        self.assertEqual(frame_top, y + h, "the maximised xterm starts right below the bar")
        self.assertEqual(frame_top + frame_h, 768)

    def test_docking_at_the_bottom_moves_the_strut_to_the_bottom_edge(self):
        x, y, w, h = self.desk.geometry(self.bar)
        self.desk.click(x + 5, max(y, 0) + h // 2)  # the move-to-bottom button at the left end
        self.desk.wait(lambda: self.desk.geometry(self.bar)[1] > 700, "the bar to move down")
        x2, y2, w2, h2 = self.desk.geometry(self.bar)
        self.assertEqual((x2, w2, h2), (x, w, h), "docking changes only the vertical position")
        self.assertEqual(y2 + h2, 768 + round(30 / TWIPS_PER_PIXEL),
                         "the lower border lies 30 twips below the screen edge")
        self.desk.wait(lambda: self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL")[3] > 0,
                       "a bottom strut")
        strut = self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL")
        self.assertEqual(strut[:4], [0, 0, 0, 768 - y2])
        self.assertEqual(strut[10:12], [x, x + w - 1])
        term = self.desk.xterm()
        self.desk.run(["wmctrl", "-i", "-r", hex(term), "-b", "add,maximized_vert,maximized_horz"])
        time.sleep(0.5)
        _, top, _, height = self.desk.frame_geometry(term)
        self.assertEqual((top, top + height), (0, y2), "a maximised window ends above the bar")

    def test_a_second_copy_says_so_and_ends_leaving_one_bar(self):
        before = set(self.desk.search("--name", "^Kestrel$"))
        second = self.desk.kestrel(KESTREL)
        message = self.desk.wait(
            lambda: next((w for w in self.desk.search("--onlyvisible", "--name", "^Kestrel$")
                          if w not in before and "_NET_WM_WINDOW_TYPE_DIALOG" in
                          (self.desk.prop(w, "_NET_WM_WINDOW_TYPE") or "")), None),
            "the already-running message")
        self.assertIsNone(second.poll(), "the second copy waits for the message to be read")
        self.desk.run(["xdotool", "windowactivate", "--sync", str(message), "key", "Return"])
        self.assertEqual(second.wait(timeout=10), 1)
        self.assertIsNone(self.kestrel.poll(), "the first copy is untouched")
        # A window search can come back empty while the second copy's windows are going.
        self.desk.wait(lambda: self.desk.docks() == [self.bar], "only one bar to exist")


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
