#!/usr/bin/env python3
"""The bar's button artwork on a screen of more dots per inch (Xft.dpi, as desktops set it for
HiDPI screens): the bar grows with the font, and each button's picture grows with its button,
filling it as at 96 dots per inch. The buttons are found over the accessibility bus."""
import os
import subprocess

import desktop
from accessibility import ScreenReaderTest

# The first-row buttons with a picture and no caption, by their accessible names.
PICTURE_BUTTONS = ["Move the bar to the bottom", "Show or hide the program buttons", "Calculator",
                   "Word processor", "Terminal", "Text editor", "File manager", "Address book",
                   "Exit"]
# The colours of the buttons themselves: face, bevel, shadow and outline.
BUTTON_COLOURS = {(192, 192, 192), (255, 255, 255), (128, 128, 128), (0, 0, 0)}


def pixels(shot, x, y, width, height):
    """The screenshot's pixels inside the rectangle, as rows of (r, g, b)."""
    out = subprocess.run(["convert", shot, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [[tuple(out[(j * width + i) * 3:(j * width + i) * 3 + 3]) for i in range(width)]
            for j in range(height)]


def picture_height(rows, left, top, width, height):
    """How many rows of the button's rectangle show some of its picture."""
    drawn = [y for y in range(top, top + height)
             if any(rows[y][x] not in BUTTON_COLOURS for x in range(left, left + width))]
    return max(drawn) - min(drawn) + 1 if drawn else 0


class HiDpi(ScreenReaderTest):
    def measure(self, dpi):
        """Starts the bar with the given Xft.dpi; returns the collapsed bar's height and the
        height of each button's picture."""
        subprocess.run(["xrdb", "-merge"], input=f"Xft.dpi: {dpi}\n", text=True,
                       env=self.desk.env, check=True)
        proc, bar = self.start_bar()
        x, y, w, h = self.desk.geometry(bar)
        top = max(y, 0)
        height = min(y + h, self.desk.height) - top
        shot = os.path.join(self.desk.tmp, f"dpi{dpi}.png")
        # Qt gives the bus its places in device-independent pixels: scaled by the bar's ratio,
        # they are the screen's.
        scale = w / self.a11y.extents(self.bar_node)[2]
        across = {}
        for name in PICTURE_BUTTONS:
            bx, _, bw, _ = self.place(self.bar_control(name))
            across[name] = (round(bx * scale) - x, round((bx + bw) * scale) - x)

        def picture_heights():
            self.desk.run(["import", "-window", "root", shot], check=True)
            rows = pixels(shot, x, top, w, height)
            heights = {}
            for name, (x0, x1) in across.items():
                # Inside the outline and the bevel, and inside the bar.
                x0, x1 = max(x0, 0), min(x1, w)
                heights[name] = picture_height(rows, x0 + 2, 1, x1 - x0 - 4, height - 2)
            # Once the bar has painted itself, every button shows its picture.
            return heights if all(heights.values()) else None

        heights = self.desk.wait(picture_heights, "the bar's pictures")
        proc.terminate()
        proc.wait(timeout=desktop.WAIT)
        return h, heights

    def test_the_pictures_grow_with_the_buttons(self):
        bar96, at96 = self.measure(96)
        bar144, at144 = self.measure(144)
        self.assertGreaterEqual(bar144 / bar96, 1.4, "the bar grows with the font")
        for name in PICTURE_BUTTONS:
            with self.subTest(button=name):
                ratio = at144[name] / at96[name]
                self.assertGreaterEqual(ratio, 1.3, f"{at96[name]} px, then {at144[name]} px")
                self.assertLessEqual(ratio, 1.8, f"{at96[name]} px, then {at144[name]} px")


if __name__ == "__main__":
    desktop.main()
