#!/usr/bin/env python3
"""Program buttons on a real desktop: the icons of their programs, and a click that starts
the program in its folder with its parameters. The buttons are found over the accessibility
bus."""
import os
import subprocess

import desktop
from accessibility import EXPAND, ScreenReaderTest
from desktop import colour_count


class ProgramButtons(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.tmp = self.desk.tmp

    def make_ico(self, colour):
        png = os.path.join(self.tmp, "icon.png")
        ico = os.path.join(self.tmp, "tool.ico")
        subprocess.run(["convert", "-size", "32x32", f"xc:{colour}", "PNG32:" + png], check=True)
        subprocess.run(["icotool", "-c", "-o", ico, png], check=True)
        return ico

    def make_program(self, name, body, theme_colour=None):
        folder = os.path.join(self.tmp, "My Tools")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + body)
        os.chmod(path, 0o755)
        if theme_colour:
            icons = os.path.join(self.desk.env["XDG_DATA_HOME"], "icons", "hicolor", "32x32",
                                 "apps")
            os.makedirs(icons, exist_ok=True)
            subprocess.run(["convert", "-size", "32x32", f"xc:{theme_colour}",
                            "PNG32:" + os.path.join(icons, name + ".png")], check=True)
        return path

    def test_buttons_show_their_programs_icons_and_start_them(self):
        ico = self.make_ico("#FF0000")
        themed = self.make_program("kestrel-probe-tool", "exit 0\n", theme_colour="#0000FF")
        report = self.make_program(
            "report", '{ pwd; for a in "$@"; do echo "$a"; done; } > ran.tmp; mv ran.tmp ran\n')
        _, bar = self.start_bar("[Program Icons]\n"
                                f"Icon_1={ico}|1|RED|\n"
                                f'Icon_2="{themed}"|1|THEMED|\n'
                                f'Icon_3="{report}" -x "two words"|0|REPORT|\n')
        h = self.expand(bar)
        shot = os.path.join(self.tmp, "shot.png")
        insides = {slot: self.inside(self.program_button(slot)) for slot in (1, 2, 3)}

        def icons_shown():
            # The second row may still be drawing when the bar has grown: look again.
            self.desk.run(["import", "-window", "root", shot], check=True)
            counts = [colour_count(shot, insides[slot], colour)
                      for slot, colour in ((1, "#FF0000"), (2, "#0000FF"), (3, "#FF0000"))]
            return counts if counts[0] > 200 and counts[1] > 200 else None

        _, _, red_on_third = self.desk.wait(
            icons_shown, "the icons of the .ico file and of the theme on the first two buttons")
        self.assertEqual(red_on_third, 0, "the third button has neither")

        self.click(self.program_button(3))
        ran = os.path.join(os.path.dirname(report), "ran")
        self.desk.wait(lambda: os.path.exists(ran), "the program to run")
        with open(ran) as f:
            self.assertEqual(f.read().splitlines(), [os.path.dirname(report), "-x", "two words"])
        self.desk.wait(lambda: self.desk.geometry(bar)[3] == h, "the bar to collapse")

    def test_a_program_that_is_gone_is_reported_in_a_window_titled_exactly_so(self):
        _, bar = self.start_bar('[Program Icons]\nIcon_4="/nowhere/tool"|0|GONE|\n')
        self.expand(bar)
        self.click(self.program_button(4))
        message = self.desk.message(" Error Launching")
        self.assertEqual(self.desk.name(message), (" Error Launching",) * 2,
                         "the window manager shows the program's title, nothing added")
        self.desk.press(message, "Return")
        self.desk.wait(lambda: message not in self.desk.windows(), "the message to close")

    def expand(self, bar):
        """Expands the bar; returns its collapsed height."""
        h = self.desk.geometry(bar)[3]
        self.click(self.bar_control(EXPAND))
        self.desk.wait(lambda: self.desk.geometry(bar)[3] > 2 * h, "the bar to expand")
        return h


if __name__ == "__main__":
    desktop.main()
