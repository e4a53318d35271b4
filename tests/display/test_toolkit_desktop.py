#!/usr/bin/env python3
"""The window toolkit on a real desktop, through the test forms of toolkit_demo: a window
without control box shows a caption bar with nothing in it and no buttons of the window
manager, offers the window manager no minimising or maximising, and still moves and resizes
by its own frame; a message box has room for its title; and a popup menu opens where the
mouse is and runs the item clicked, found over the accessibility bus."""
import os
import queue
import shutil
import subprocess
import threading

import desktop
from accessibility import STATE_SHOWING, ScreenReaderTest

DEMO = os.environ.get("KESTREL_TOOLKIT_DEMO")
NAVY, GREY = (0, 0, 128), (128, 128, 128)
MWM_HINTS_FUNCTIONS, MWM_HINTS_DECORATIONS = 0x1, 0x2
MWM_FUNC_RESIZE, MWM_FUNC_MOVE, MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE, MWM_FUNC_CLOSE = (
    0x2, 0x4, 0x8, 0x10, 0x20)
MINIMISE, MAXIMISE = "_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ"
# Window managers that take the Motif functions in full, to stand in for openbox, which offers
# every window to be minimised whatever it asks, and maximised while it can be resized.
FULL_HINT_WMS = ("icewm", "xfwm4")


class ToolkitOnTheDesktop(ScreenReaderTest):
    def start_demo(self, mode):
        """Starts the demo; returns its windows by name, and keeps what it says later."""
        env = dict(self.desk.env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        demo = self.demo = subprocess.Popen([DEMO, mode], env=env, stdout=subprocess.PIPE,
                                            stderr=subprocess.DEVNULL, text=True)
        self.desk.procs.append(demo)
        self.addCleanup(lambda: (demo.terminate(), demo.wait(5), demo.stdout.close()))
        self.lines = queue.Queue()
        threading.Thread(target=lambda: [self.lines.put(l.strip()) for l in demo.stdout],
                         daemon=True).start()
        windows = {}
        while True:
            line = self.lines.get(timeout=60)
            if line == "ready":
                break
            name, window = line.split()
            windows[name] = int(window, 16)
        for w in windows.values():
            self.desk.wait(lambda: self.desk.is_viewable(w), "the demo's windows to show", 60)
        return windows

    def said(self, prefix, timeout=60):
        """The next line the demo says that starts with prefix; the others are kept."""
        skipped = []
        try:
            while True:
                line = self.lines.get(timeout=timeout)
                if line.startswith(prefix):
                    return line
                skipped.append(line)
        finally:
            self.skipped = getattr(self, "skipped", []) + skipped

    def pixels(self, x, y, width, height=1):
        raw = subprocess.run(["import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}",
                              "-depth", "8", "rgb:-"], env=self.desk.env, capture_output=True,
                             timeout=20, check=True).stdout
        return [tuple(raw[i:i + 3]) for i in range(0, len(raw), 3)]

    def motif_hints(self, window):
        value = self.desk.prop(window, "_MOTIF_WM_HINTS")
        return [int(v, 16) for v in value.split(",")] if value else None

    def allowed(self, window):
        return self.desk.prop(window, "_NET_WM_ALLOWED_ACTIONS") or ""

    def assert_no_minimise_or_maximise_asked(self, window):
        flags, functions = self.motif_hints(window)[:2]
        self.assertTrue(flags & MWM_HINTS_FUNCTIONS, "the window names its functions")
        self.assertEqual(functions & (MWM_FUNC_MINIMIZE | MWM_FUNC_MAXIMIZE), 0,
                         "neither minimising nor maximising")
        self.assertTrue(functions & MWM_FUNC_MOVE and functions & MWM_FUNC_CLOSE)
        return functions

    def replace_window_manager(self):
        """Hands the desktop from openbox to a window manager that takes the Motif functions in
        full, which manages the windows already there anew; False when none is installed."""
        wm = next((w for w in FULL_HINT_WMS if shutil.which(w)), None)
        if not wm:
            return False
        self.desk.start_window_manager(wm, replace=True).wait_ready()
        return True

    def title_white(self, window):
        """The white pixels of the window manager's caption bar over the window: the letters of
        its title, as openbox draws it (its icon and buttons have none)."""
        x, y, w, _ = self.desk.frame_geometry(window)
        top = self.desk.cardinals(window, "_NET_FRAME_EXTENTS")[2]
        shot = os.path.join(self.desk.tmp, "title.png")
        self.desk.run(["import", "-window", "root", shot], check=True)
        return desktop.colour_count(shot, (x, y, w, top), "#FFFFFF")

    def show_message(self, title, text):
        """Shows a message box of the platform; returns its window once it is active."""
        lines = subprocess.Popen([DEMO, "message", title, text], env=self.desk.env,
                                 stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.desk.procs.append(lines)
        self.addCleanup(lines.stdout.close)
        box = int(lines.stdout.readline().split()[1], 16)
        self.assertEqual(lines.stdout.readline().strip(), "ready")
        self.desk.wait(lambda: self.desk.cardinals(box, "_NET_FRAME_EXTENTS"), "the box framed")
        self.desk.wait(lambda: self.desk.active_window() == box, "the box to be active")
        return box, lines

    def test_a_window_without_control_box_has_no_buttons_and_an_empty_caption(self):
        windows = self.start_demo("nobox")
        bare, boxed = windows["NoBox"], windows["Boxed"]

        flags, _, decorations = self.motif_hints(bare)[:3]
        self.assertTrue(flags & MWM_HINTS_DECORATIONS, "the window tells what it wants drawn")
        self.assertEqual(decorations, 0, "and that is nothing: it draws its own caption bar")
        self.assertEqual(self.desk.cardinals(bare, "_NET_FRAME_EXTENTS"), [0, 0, 0, 0])

        # Across the whole caption bar one colour: no buttons, no window menu, no text.
        x, y, w, h = self.desk.geometry(bare)
        frame = 4
        row = self.desk.wait(lambda: (lambda r: r if r[0] in (NAVY, GREY) else None)(
            self.pixels(x + frame, y + frame + 6, w - 2 * frame)), "the caption bar to be drawn", 60)
        self.assertEqual(set(row), {row[0]}, "nothing drawn in the caption bar")
        self.assertNotEqual(self.pixels(x + 1, y + frame + 6, 1)[0], row[0], "it lies in the frame")

        # The caption bar moves the window as the window manager's would, dragged in steps
        # as a hand does; the button goes up once the window has followed.
        grip_x, grip_y = x + w // 2, y + frame + 6
        self.desk.run(["xdotool", "mousemove", str(grip_x), str(grip_y), "mousedown", "1"],
                      check=True)
        for step in range(1, 5):
            self.desk.run(["xdotool", "mousemove", str(grip_x + 30 * step),
                           str(grip_y + 20 * step)], check=True)

        def followed():
            # Moves made before the window manager took the pointer are lost to it; the hand
            # trembles at the end point until the window is there.
            self.desk.run(["xdotool", "mousemove", str(grip_x + 121), str(grip_y + 80),
                           "mousemove", str(grip_x + 120), str(grip_y + 80)], check=True)
            return self.desk.geometry(bare)[:2] == (x + 120, y + 80)
        self.desk.wait(followed, "the window to follow the dragged caption bar", 60)
        self.desk.run(["xdotool", "mouseup", "1"], check=True)

        # The window with a control box gets the window manager's frame and its buttons; the
        # same reading finds them there, so the check above can see buttons where they are.
        self.assertIn("_NET_WM_ACTION_CLOSE", self.desk.prop(boxed, "_NET_WM_ALLOWED_ACTIONS"))
        left, right, top, _ = self.desk.cardinals(boxed, "_NET_FRAME_EXTENTS")
        self.assertGreater(top, 0)
        bx, by, bw, _ = self.desk.geometry(boxed)
        title = self.pixels(bx - left, by - top // 2, bw + left + right)
        self.assertGreater(len(set(title[-3 * top:])), 2, "buttons at the right end")

    def test_a_window_without_minimise_and_maximise_buttons_is_offered_neither(self):
        windows = self.start_demo("nobox")
        bare, boxed = windows["NoBox"], windows["Boxed"]
        functions = self.assert_no_minimise_or_maximise_asked(bare)
        self.assertTrue(functions & MWM_FUNC_RESIZE, "a sizable window can be resized")
        self.assertNotIn(MAXIMISE, self.allowed(bare))
        self.assertIn(MAXIMISE, self.allowed(boxed), "the window with the buttons keeps them")

        # The frame drawn by the window itself still resizes it.
        x, y, w, h = self.desk.geometry(bare)
        corner_x, corner_y = x + w - 2, y + h - 2
        self.desk.run(["xdotool", "mousemove", str(corner_x), str(corner_y), "mousedown", "1"],
                      check=True)
        for step in range(1, 5):
            self.desk.run(["xdotool", "mousemove", str(corner_x + 12 * step),
                           str(corner_y + 10 * step)], check=True)

        def grown():
            self.desk.run(["xdotool", "mousemove", str(corner_x + 61), str(corner_y + 50),
                           "mousemove", str(corner_x + 60), str(corner_y + 50)], check=True)
            return self.desk.geometry(bare)[2:] == (w + 60, h + 50)
        self.desk.wait(grown, "the window to follow its dragged corner", 60)
        self.desk.run(["xdotool", "mouseup", "1"], check=True)

        if not self.replace_window_manager():
            self.skipTest("no window manager that takes the Motif functions in full")
        self.desk.wait(lambda: "_NET_WM_ACTION_CLOSE" in self.allowed(bare),
                       "the new window manager to manage the window", 60)
        self.assertNotIn(MINIMISE, self.allowed(bare))
        self.assertNotIn(MAXIMISE, self.allowed(bare))
        self.desk.wait(lambda: MINIMISE in self.allowed(boxed), "the buttons of the other", 60)
        self.assertIn(MAXIMISE, self.allowed(boxed))

    def test_a_message_box_is_offered_neither_and_has_room_for_its_title(self):
        # A box of a long message shows its whole title: that is what its letters look like.
        wide, lines = self.show_message("Kestrel", "A message long enough for any caption bar")
        whole = self.desk.wait(lambda: self.title_white(wide), "the title to be drawn")
        self.assertGreater(whole, 20)
        self.desk.press(wide, "Return")
        self.assertEqual(lines.stdout.readline().strip(), "answered 0")

        box, lines = self.show_message("Kestrel", "Title to Large")
        self.desk.wait(lambda: self.title_white(box) == whole,
                       "the whole title, not cut short, over the box", 30)
        self.assert_no_minimise_or_maximise_asked(box)
        self.assertNotIn(MAXIMISE, self.allowed(box))
        if self.replace_window_manager():
            self.desk.wait(lambda: "_NET_WM_ACTION_CLOSE" in self.allowed(box),
                           "the new window manager to manage the box", 60)
            self.assertNotIn(MINIMISE, self.allowed(box))
            self.assertNotIn(MAXIMISE, self.allowed(box))

    def test_a_popup_menu_opens_at_the_mouse_and_its_item_runs(self):
        form = self.start_demo("popup")["Popup"]
        x, y, w, h = self.desk.geometry(form)
        mx, my = x + w // 3, y + h // 3
        self.desk.run(["xdotool", "mousemove", str(mx), str(my), "click", "3"], check=True)
        px, py = map(int, self.said("popup").split()[1:])
        self.assertAlmostEqual(px, mx, delta=2, msg="the popup opens at the mouse")
        self.assertAlmostEqual(py, my, delta=2)
        app = self.desk.wait(lambda: self.a11y.application("toolkit_demo", self.demo.pid),
                             "the demo on the accessibility bus")
        popup = self.desk.wait(lambda: next((p for p in self.a11y.find_all(app, "popup menu")
                                             if STATE_SHOWING in self.a11y.states(p)), None),
                               "the popup on the bus")

        # The disabled item does nothing; the next click, on Run, runs Run alone.
        self.click(self.control(popup, "Disabled"))
        self.click(self.control(popup, "Run"))
        self.assertEqual(self.said("clicked"), "clicked Run")
        self.assertEqual(self.said("popup closed"), "popup closed")
        self.assertNotIn("clicked Disabled", self.skipped)
        self.desk.wait(lambda: self.desk.prop(form, "_NET_WM_NAME") == '"ran"',
                       "the item's Click to change the caption", 60)


if __name__ == "__main__":
    desktop.main()
