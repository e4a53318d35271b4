#!/usr/bin/env python3
"""The bar's button artwork on a screen of more dots per inch (Xft.dpi, as desktops set it for
HiDPI screens): the bar grows with the font, and each button's picture grows with its button,
filling it as at 96 dots per inch."""
import os
import subprocess

import desktop
from desktop import DesktopTest

# First-row buttons with a picture and no caption: (index, design left, design width), twips.
PICTURE_BUTTONS = [(11, 0, 330), (10, 315, 960), (4, 1260, 435), (5, 1680, 435),
                   (7, 2100, 435), (14, 2520, 435), (6, 2940, 435), (12, 6930, 540),
                   (1, 10290, 540)]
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


class HiDpi(DesktopTest):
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

        def picture_heights():
            self.desk.run(["import", "-window", "root", shot], check=True)
            rows = pixels(shot, x, top, w, height)
            heights = {}
            for index, left, width in PICTURE_BUTTONS:
                x0 = 1 + round(left * desktop.across(w))
                x1 = 1 + round((left + width) * desktop.across(w))
                # Inside the outline and the bevel.
                heights[index] = picture_height(rows, x0 + 2, 1, x1 - x0 - 4, height - 2)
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
        for index, _, _ in PICTURE_BUTTONS:
            with self.subTest(button=index):
                ratio = at144[index] / at96[index]
                self.assertGreaterEqual(ratio, 1.3, f"{at96[index]} px, then {at144[index]} px")
                self.assertLessEqual(ratio, 1.8, f"{at96[index]} px, then {at144[index]} px")


if __name__ == "__main__":
    desktop.main()
