#!/usr/bin/env python3
"""The window toolkit on a real desktop, through the test forms of toolkit_demo: a window
without control box shows a caption bar with nothing in it and no buttons of the window
manager, and a popup menu opens where the mouse is and runs the item clicked."""
import os
import queue
import subprocess
import sys
import threading
import unittest

import desktop
from desktop import DesktopTest

DEMO = os.environ.get("KESTREL_TOOLKIT_DEMO")
NAVY, GREY = (0, 0, 128), (128, 128, 128)
MWM_HINTS_DECORATIONS = 0x2


class ToolkitOnTheDesktop(DesktopTest):
    def start_demo(self, mode):
        """Starts the demo; returns its windows by name, and keeps what it says later."""
        demo = subprocess.Popen([DEMO, mode], env=self.desk.env, stdout=subprocess.PIPE,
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

    def test_a_popup_menu_opens_at_the_mouse_and_its_item_runs(self):
        form = self.start_demo("popup")["Popup"]
        x, y, w, h = self.desk.geometry(form)
        mx, my = x + w // 3, y + h // 3
        self.desk.run(["xdotool", "mousemove", str(mx), str(my), "click", "3"], check=True)
        px, py = map(int, self.said("popup").split()[1:])
        self.assertAlmostEqual(px, mx, delta=2, msg="the popup opens at the mouse")
        self.assertAlmostEqual(py, my, delta=2)
        items = {}
        for _ in range(3):
            _, name, ix, iy = self.said("item").split()
            items[name] = (int(ix), int(iy))

        # The disabled item does nothing; the next click, on Run, runs Run alone.
        self.desk.click(*items["Disabled"])
        self.desk.click(*items["Run"])
        self.assertEqual(self.said("clicked"), "clicked Run")
        self.assertEqual(self.said("popup closed"), "popup closed")
        self.assertNotIn("clicked Disabled", self.skipped)
        self.desk.wait(lambda: self.desk.prop(form, "_NET_WM_NAME") == '"ran"',
                       "the item's Click to change the caption", 60)


if __name__ == "__main__":
    desktop.main()
