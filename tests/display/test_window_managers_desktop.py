#!/usr/bin/env python3
"""The bar under several window managers: a dock on every desktop that reserves its strip,
stays at its edge and keeps out of task lists. And the bar that starts in the same instant as
its window manager, that is there before it, or that sees it replaced. The bar's button is
found over the accessibility bus."""
import os
import subprocess
import sys

import desktop
from accessibility import ScreenReaderTest
from desktop import DesktopTest, twips

WIDTH, HEIGHT = 1024, 768
TOP = twips(-20)  # the bar's top edge lies 20 twips above the screen's
OFF_TASK_LISTS = ("_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER")


class DockedBar:
    """What the bar must be under any window manager, as the window manager shows it."""
    # i3 puts every dock into a dock area of its own: the full width of the screen at its edge.
    own_dock_area = False

    def problems(self, bar, at_bottom=False):
        """What is wrong with the docked bar now; empty when nothing is."""
        desk = self.desk
        found = []
        if not desk.is_viewable(bar):
            return ["the bar is not on the screen"]
        if "_NET_WM_WINDOW_TYPE_DOCK" not in desk.window_type(bar):
            found.append(f"its type is {desk.window_type(bar)!r}")
        x, y, w, h = desk.geometry(bar)
        strut = desk.cardinals(bar, "_NET_WM_STRUT_PARTIAL") or [0] * 12
        # The strip it reserves is that of its own place: one caption-button width (b) from
        # the left, 3 b narrower than the screen, 20 twips beyond the screen's edge.
        if at_bottom:
            top = HEIGHT + twips(30) - h
            wanted = [0, 0, 0, HEIGHT - top]
            b, end = strut[10:12]
        else:
            top = TOP
            wanted = [0, 0, top + h, 0]
            b, end = strut[8:10]
        if strut[:4] != wanted or b <= 0 or end != b + WIDTH - 3 * b - 1:
            found.append(f"its strut is {strut}")
        place = (0, y, WIDTH, h) if self.own_dock_area else (b, top, WIDTH - 3 * b, h)
        if (x, y, w, h) != place or (self.own_dock_area and (y + h != HEIGHT if at_bottom
                                                             else y != 0)):
            found.append(f"it is at {(x, y, w, h)}")
        area = desk.root_cardinals("_NET_WORKAREA")
        if area:  # i3 sets none
            for ax, ay, aw, ah in zip(*[iter(area)] * 4):
                if (ay + ah > top) if at_bottom else (ay < top + h):
                    found.append(f"the work area {ax, ay, aw, ah} holds it")
                    break
        states = desk.prop(bar, "_NET_WM_STATE") or ""
        missing = [s for s in OFF_TASK_LISTS if s not in states]
        if missing:
            found.append(f"its states {states!r} lack {missing}")
        return found

    def wait_docked(self, bar, at_bottom=False, what="the bar docked"):
        last = []

        def docked():
            last[:] = self.problems(bar, at_bottom)
            return not last
        try:
            self.desk.wait(docked, what)
        except AssertionError as e:
            raise AssertionError(f"{e} under {self.desk.window_manager_name}: "
                                 + "; ".join(last)) from None


class BarUnderAWindowManager(DockedBar):
    def setUp(self):
        super().setUp()
        self.kestrel, self.bar = self.start_bar()

    def test_a_dock_at_its_edge_with_its_strut_out_of_task_lists(self):
        self.wait_docked(self.bar)
        self.assertIsNone(self.kestrel.poll())

    def test_at_the_bottom_edge_too(self):
        self.wait_docked(self.bar)
        self.click(self.bar_control("Move the bar to the bottom"))
        self.wait_docked(self.bar, at_bottom=True, what="the bar docked at the bottom")


def under(name, **attributes):
    """The tests above under the window manager of that name."""
    return type(f"BarUnder{name.capitalize()}", (BarUnderAWindowManager, ScreenReaderTest),
                dict(window_manager=name, width=WIDTH, height=HEIGHT, **attributes))


BarUnderOpenbox = under("openbox")
BarUnderIcewm = under("icewm")
BarUnderXfwm4 = under("xfwm4")
BarUnderFluxbox = under("fluxbox")
BarUnderI3 = under("i3", own_dock_area=True)


class BarUnderJwm(BarUnderAWindowManager, ScreenReaderTest):
    window_manager = "jwm"
    width, height = WIDTH, HEIGHT

    def task_buttons(self):
        """Pixels of task buttons in jwm's tray, at the bottom of the screen."""
        shot = f"{self.desk.tmp}/shot.png"
        self.desk.run(["import", "-window", "root", shot], check=True)
        tray = desktop.Jwm.TRAY_HEIGHT
        return desktop.colour_count(shot, (0, HEIGHT - tray, WIDTH, tray),
                                    desktop.Jwm.TASK_BUTTON)

    def test_its_task_list_shows_other_windows_but_not_the_bar(self):
        # An xterm's button shows that the list is drawn with the bar managed; once the xterm
        # has gone, nothing is left in it.
        term = self.desk.xterm()
        self.desk.wait(self.task_buttons, "the task list to show the xterm")
        self.desk.run(["xdotool", "windowkill", str(term)], check=True)
        self.desk.wait(lambda: self.task_buttons() == 0,
                       "the task list to be empty once the xterm has gone")


class BarStartingWithItsWindowManager(DockedBar, DesktopTest):
    """A session that starts the bar and the window manager together: a window manager that
    has only just started may drop the bar's map request (openbox does, for good)."""
    window_manager = None
    width, height = WIDTH, HEIGHT
    ROUNDS = 20

    def start_logged(self, round):
        self.log = f"{self.desk.tmp}/kestrel-{round}.log"
        with open(self.log, "w") as log:
            return self.desk.spawn([self.program], stdout=log, stderr=subprocess.STDOUT)

    def bar_window(self, kestrel):
        """The bar's window, mapped or not."""
        def window():
            return next((w for w in self.desk.search("--class", "kestrel")
                         if "_NET_WM_WINDOW_TYPE_DOCK" in self.desk.window_type(w)), None)
        try:
            return self.desk.wait(window, "the bar's window")
        except AssertionError as e:
            seen = [(w, self.desk.name(w), self.desk.is_viewable(w))
                    for w in self.desk.search("--class", "kestrel")]
            with open(self.log, errors="replace") as f:
                output = f.read()[-2000:]
            state = "runs" if kestrel.poll() is None else f"ended with {kestrel.returncode}"
            raise AssertionError(f"{e}; the program {state} with the windows {seen} and wrote:\n"
                                 + output) from None

    def end(self, proc):
        proc.terminate()
        proc.wait(timeout=desktop.WAIT)

    def load(self):
        """Busy programs, as when a session starts many at once: the window manager takes
        longer to start, and the bar's map request more often comes while it does."""
        for _ in range(max(2, (os.cpu_count() or 4) // 4)):
            self.desk.spawn(["nice", "-n", "5", sys.executable, "-c", "while True: pass"])

    def test_the_bar_is_docked_whichever_comes_first(self):
        self.load()
        for round in range(self.ROUNDS):
            with self.subTest(round=round):
                # Both are started before either is waited for; every other round the bar is
                # first.
                if round % 2:
                    kestrel = self.start_logged(round)
                    wm = self.desk.start_window_manager("openbox")
                else:
                    wm = self.desk.start_window_manager("openbox")
                    kestrel = self.start_logged(round)
                self.desk.window_manager_name = "openbox"
                bar = self.bar_window(kestrel)
                try:
                    self.wait_docked(bar, what=f"the bar docked in round {round}")
                finally:
                    self.end(kestrel)
                    self.end(wm.proc)

    def test_a_window_manager_that_comes_later_or_replaces_another(self):
        kestrel = self.start()
        bar = self.desk.bar()  # no window manager: mapped at once
        for name, replace in (("openbox", False), ("icewm", True), ("openbox", True)):
            self.desk.window_manager_name = name
            self.desk.start_window_manager(name, replace).wait_ready()
            self.wait_docked(bar, what=f"the bar docked under {name}")
        self.assertIsNone(kestrel.poll())


if __name__ == "__main__":
    desktop.main()
