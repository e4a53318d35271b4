#!/usr/bin/env python3
"""The alarm on a real desktop: it rings in front of an xterm that keeps the keyboard, is
answered by a click or by the keyboard once activated, and a minimised alarm comes back the
next day. The program's clock is set by the test; the alarm's button is found over the
accessibility bus."""
import datetime
import os

import desktop
from accessibility import ScreenReaderTest
from desktop import FakeClock

WIDTH, HEIGHT = 1024, 768
MWM_HINTS_FUNCTIONS, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE = 0x1, 0x8, 0x10
DAY = datetime.date(2026, 12, 7)
OFF_TASK_LISTS = ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER")


def at(day, hour, minute, second):
    return datetime.datetime.combine(DAY + datetime.timedelta(days=day),
                                     datetime.time(hour, minute, second))


class AlarmOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.clock = FakeClock(self.desk.tmp)

    def start_before_the_alarm(self):
        """Starts the program, then sets its clock two seconds before its 07:00 alarm; returns
        the alarm window. However long the start takes, the alarm minute is still ahead."""
        self.clock.set(at(0, 6, 0, 0))
        # Seconds on the clock: the alarm check runs every second.
        self.kestrel, self.bar = self.start_bar("[Startup]\nAlarmTime=700\nTime_Display=3\n",
                                                **self.clock.env())
        self.clock.set(at(0, 6, 59, 58))
        return self.desk.wait(lambda: (self.desk.windows() or [None])[0], "the alarm window")

    def typing_xterm(self):
        """An active xterm that writes what is typed into it to a file."""
        self.typed = os.path.join(self.desk.tmp, "typed")
        term = self.desk.xterm("Editor", ["sh", "-c", f"cat > {self.typed}"])
        self.desk.activate(term)
        return term

    def typed_text(self):
        try:
            with open(self.typed) as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def thanks_point(self, alarm):
        thanks = self.control(self.app, "Thanks...", "push button")
        x, y, w, h = self.desk.geometry(alarm)
        bx, by, bw, bh = self.place(thanks)
        self.assertTrue(x <= bx and bx + bw <= x + w and y <= by and by + bh <= y + h,
                        "the button lies inside the alarm window")
        return self.point(thanks)

    def test_it_rings_above_the_active_xterm_which_keeps_the_keyboard(self):
        term = self.typing_xterm()
        alarm = self.start_before_the_alarm()
        states = self.desk.prop(alarm, "_NET_WM_STATE") or ""
        for state in ("_NET_WM_STATE_ABOVE",) + OFF_TASK_LISTS:
            self.assertIn(state, states)
        self.assertEqual(self.desk.name(alarm), ("", ""), "an empty caption")
        # Without minimise and maximise buttons it asks for neither, and openbox offers no
        # maximising (minimising it offers to every window whatever it asks).
        hints = self.desk.prop(alarm, "_MOTIF_WM_HINTS")
        flags, functions = [int(v, 16) for v in hints.split(",")][:2]
        self.assertTrue(flags & MWM_HINTS_FUNCTIONS)
        self.assertEqual(functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), 0)
        self.assertNotIn("_NET_WM_ACTION_MAXIMIZE",
                         self.desk.prop(alarm, "_NET_WM_ALLOWED_ACTIONS") or "")
        self.desk.wait(lambda: self.desk.is_above(alarm, term), "the alarm above the xterm")
        fx, fy, fw, fh = self.desk.frame_geometry(alarm)
        self.assertAlmostEqual(fx + fw / 2, WIDTH / 2, delta=8, msg="centred across")
        self.assertAlmostEqual(fy + fh / 2, HEIGHT / 2, delta=8, msg="centred down")

        # A space typed into the editor would press "Thanks..." if the alarm had the keyboard.
        self.desk.type("one two three\n")
        self.desk.wait(lambda: self.typed_text() == "one two three\n", "the typing in the xterm")
        self.assertEqual(self.desk.windows(), [alarm], "the alarm is still there")
        self.assertEqual(self.desk.active_window(), term)

        self.desk.click(*self.thanks_point(alarm))
        self.desk.wait(lambda: not self.desk.windows(), "the alarm window to go")
        # Several passes of the alarm check run while the alarm minute lasts.
        self.desk.holds(lambda: not self.desk.windows(), "quiet after thanks", 3.5)
        self.assertIsNone(self.kestrel.poll(), "the program runs on")

    def test_once_activated_the_keyboard_answers_it(self):
        alarm = self.start_before_the_alarm()
        self.desk.press(alarm, "space")  # "Thanks..." has the focus in its window
        self.desk.wait(lambda: not self.desk.windows(), "the alarm window to go")
        self.assertIsNone(self.kestrel.poll())

    def test_a_minimised_alarm_comes_back_the_next_day(self):
        term = self.typing_xterm()
        alarm = self.start_before_the_alarm()
        self.desk.run(["xdotool", "windowminimize", "--sync", str(alarm)], check=True)
        self.desk.wait(lambda: not self.desk.windows(), "the alarm to be minimised")
        self.desk.activate(term)

        self.clock.set(at(1, 6, 59, 58))
        self.desk.wait(lambda: self.desk.windows() == [alarm], "the same alarm window back")
        states = self.desk.prop(alarm, "_NET_WM_STATE") or ""
        self.assertNotIn("_NET_WM_STATE_HIDDEN", states)
        for state in OFF_TASK_LISTS:
            self.assertIn(state, states, "shown afresh, it is still out of the task lists")
        self.desk.wait(lambda: self.desk.is_above(alarm, term), "the alarm above the xterm")
        self.desk.type("still typing\n")
        self.desk.wait(lambda: self.typed_text() == "still typing\n", "the typing in the xterm")
        self.assertEqual(self.desk.windows(), [alarm])


if __name__ == "__main__":
    desktop.main()
