#!/usr/bin/env python3
"""The bar on a real desktop: Xvfb with openbox, real xterms, a second real copy. Its buttons
are found over the accessibility bus."""

import desktop
from accessibility import ScreenReaderTest
from desktop import twips


class BarOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.kestrel, self.bar = self.start_bar()

    def test_bar_is_stretched_across_the_top_as_placed(self):
        x, y, w, h = self.desk.geometry(self.bar)
        # The bar starts one caption-button width from the left, is three such widths
        # narrower than the screen, 20 twips above the screen edge and one caption high.
        self.assertGreater(x, 0)
        self.assertEqual(w, 1024 - 3 * x)
        self.assertEqual(y, twips(-20))
        self.assertGreaterEqual(h, 16)
        self.assertIn("_NET_WM_WINDOW_TYPE_DOCK", self.desk.window_type(self.bar))
        self.assertIn("_NET_WM_STATE_ABOVE", self.desk.prop(self.bar, "_NET_WM_STATE"))
        self.assertEqual(self.desk.cardinals(self.bar, "_NET_WM_DESKTOP"), [0xFFFFFFFF])
        strut = self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL")
        self.assertEqual(strut[:4], [0, 0, y + h, 0])
        self.assertEqual(strut[8:10], [x, x + w - 1])

    def test_bar_stays_above_an_active_xterm_and_maximised_windows_leave_its_strip(self):
        term = self.desk.xterm()
        self.desk.activate(term)
        self.assertTrue(self.desk.is_above(self.bar, term), "the bar is above the xterm")
        _, y, _, h = self.desk.geometry(self.bar)
        self.desk.run(["wmctrl", "-i", "-r", hex(term), "-b", "add,maximized_vert,maximized_horz"])
        frame = lambda: self.desk.frame_geometry(term)
        self.desk.wait(lambda: frame()[1] == y + h and sum(frame()[1::2]) == 768,
                       "the xterm to fill the screen below the bar")

    def test_docking_at_the_bottom_moves_the_strut_to_the_bottom_edge(self):
        x, y, w, h = self.desk.geometry(self.bar)
        self.click(self.bar_control("Move the bar to the bottom"))
        self.desk.wait(lambda: self.desk.geometry(self.bar)[1] > 700, "the bar to move down")
        x2, y2, w2, h2 = self.desk.geometry(self.bar)
        self.assertEqual((x2, w2, h2), (x, w, h), "docking changes only the vertical position")
        self.assertEqual(y2 + h2, 768 + twips(30),
                         "the lower border lies 30 twips below the screen edge")
        self.desk.wait(lambda: self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL")[3] > 0,
                       "a bottom strut")
        strut = self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL")
        self.assertEqual(strut[:4], [0, 0, 0, 768 - y2])
        self.assertEqual(strut[10:12], [x, x + w - 1])
        term = self.desk.xterm()
        self.desk.run(["wmctrl", "-i", "-r", hex(term), "-b", "add,maximized_vert,maximized_horz"])
        frame = lambda: self.desk.frame_geometry(term)
        self.desk.wait(lambda: (frame()[1], frame()[1] + frame()[3]) == (0, y2),
                       "a maximised window to end above the bar")

    def test_a_second_copy_says_so_and_ends_leaving_one_bar(self):
        before = set(self.desk.search("--name", "^Kestrel$"))
        second = self.start()
        message = self.desk.message("Kestrel", exclude=before)
        self.assertIsNone(second.poll(), "the second copy waits for the message to be read")
        self.desk.press(message, "Return")
        self.assertEqual(second.wait(timeout=desktop.WAIT), 1)
        self.assertIsNone(self.kestrel.poll(), "the first copy is untouched")
        # A window search can come back empty while the second copy's windows are going.
        self.desk.wait(lambda: self.desk.docks() == [self.bar], "only one bar to exist")

    def test_the_splash_shows_centred_without_the_window_managers_frame(self):
        # A second copy keeps its splash up while it tells the user: the one moment it stays.
        before = set(self.desk.search("--name", "^Kestrel$"))
        second = self.start()
        message = self.desk.message("Kestrel", exclude=before)
        splash = next(w for w in self.desk.search("--onlyvisible", "--name", "^Kestrel$")
                      if w not in before and w != message)
        info = self.desk.run(["xwininfo", "-id", str(splash)])
        self.assertIn("Override Redirect State: yes", info)
        x, y, w, h = self.desk.geometry(splash)
        self.assertEqual((w, h), (twips(4275), twips(1830)))
        # Centred in twips, so that half a pixel may go either way.
        self.assertAlmostEqual(x, (1024 - w) / 2, delta=1)
        self.assertAlmostEqual(y, (768 - h) / 2, delta=1)
        self.assertIsNone(self.desk.prop(splash, "_NET_FRAME_EXTENTS"), "no frame of openbox")
        self.desk.press(message, "Return")
        self.assertEqual(second.wait(timeout=desktop.WAIT), 1)


class BarOnAScreenThatChangesSize(ScreenReaderTest):
    width, height = 1280, 800

    def setUp(self):
        super().setUp()
        self.kestrel, self.bar = self.start_bar()

    def placed_for(self, width, at_bottom):
        """Whether the bar has the place, width and strut that the screen width asks for."""
        x, y, w, h = self.desk.geometry(self.bar)
        strut = self.desk.cardinals(self.bar, "_NET_WM_STRUT_PARTIAL") or [0] * 12
        _, screen_height = self.desk.screen_size()
        if (x, w) != (x, width - 3 * x) or x <= 0:
            return False
        if at_bottom:
            return (y + h == screen_height + twips(30)
                    and strut[:4] == [0, 0, 0, screen_height - y] and strut[10:12] == [x, x + w - 1])
        return y == twips(-20) and strut[:4] == [0, 0, y + h, 0] and strut[8:10] == [x, x + w - 1]

    def test_the_bar_follows_the_screen_at_the_top_and_at_the_bottom(self):
        self.assertTrue(self.placed_for(1280, at_bottom=False))
        self.desk.set_screen_size(1024, 768)
        self.desk.wait(lambda: self.placed_for(1024, at_bottom=False),
                       "the bar to be placed for a 1024 pixel screen")
        x, _, w, _ = self.desk.geometry(self.bar)
        self.assertLessEqual(x + w, 1024, "its right end, the setup button, is on the screen")

        self.click(self.bar_control("Move the bar to the bottom"))
        self.desk.wait(lambda: self.placed_for(1024, at_bottom=True), "the bar at the bottom")
        self.desk.set_screen_size(1280, 800)
        self.desk.wait(lambda: self.placed_for(1280, at_bottom=True),
                       "the bar to be docked at the bottom of the grown screen")
        term = self.desk.xterm()
        self.desk.run(["wmctrl", "-i", "-r", hex(term), "-b", "add,maximized_vert,maximized_horz"])
        _, bar_top, _, _ = self.desk.geometry(self.bar)
        frame = lambda: self.desk.frame_geometry(term)
        self.desk.wait(lambda: (frame()[1], frame()[1] + frame()[3]) == (0, bar_top),
                       "a maximised window to fill the grown screen down to the bar")
        self.assertIsNone(self.kestrel.poll())


if __name__ == "__main__":
    desktop.main()
