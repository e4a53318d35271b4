#!/usr/bin/env python3
"""A program whose only theme icon is an SVG drawing shows that drawing on its program button:
one found by the program's name in the hicolor theme's scalable folder, one named by the Icon
of the program's desktop entry. With the system's data folders Qt's theme lookup may find them
(the theme's index.theme is there); without, the program reads the theme's folders itself. The
buttons are found over the accessibility bus."""
import os

import desktop
from accessibility import EXPAND, ScreenReaderTest
from desktop import colour_count


def drawing(colour):
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="128" height="128" '
            f'viewBox="0 0 128 128"><circle cx="64" cy="64" r="60" fill="{colour}"/></svg>')


class SvgIcons(ScreenReaderTest):
    def make_program(self, name):
        folder = os.path.join(self.desk.tmp, "tools")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, name)
        with open(path, "w") as f:
            f.write("#!/bin/sh\nexit 0\n")
        os.chmod(path, 0o755)
        return path

    def test_program_buttons_show_scalable_theme_icons(self):
        self.check_drawn_icons()

    def test_without_the_themes_index_the_folders_are_read(self):
        empty = os.path.join(self.desk.tmp, "no-system-data")
        os.makedirs(empty)
        self.desk.env["XDG_DATA_DIRS"] = empty
        self.check_drawn_icons()

    def check_drawn_icons(self):
        data = self.desk.env["XDG_DATA_HOME"]
        scalable = os.path.join(data, "icons", "hicolor", "scalable", "apps")
        os.makedirs(scalable)
        by_name = self.make_program("kestrel-svg-probe")
        with open(os.path.join(scalable, "kestrel-svg-probe.svg"), "w") as f:
            f.write(drawing("#0000FF"))
        by_entry = self.make_program("kestrel-svg-entry")
        with open(os.path.join(scalable, "org.example.Drawn.svg"), "w") as f:
            f.write(drawing("#FF00FF"))
        applications = os.path.join(data, "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "org.example.Drawn.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Drawn\n"
                    f"Exec={by_entry} %F\nIcon=org.example.Drawn\n")
        self.desk.write_settings("[Program Icons]\n"
                                 f"Icon_1={by_name}|1|BYNAME|\n"
                                 f"Icon_2={by_entry}|1|BYENTRY|\n")
        _, bar = self.start_bar()
        h = self.desk.geometry(bar)[3]
        self.click(self.bar_control(EXPAND))
        self.desk.wait(lambda: self.desk.geometry(bar)[3] > 2 * h, "the bar to expand")
        shot = os.path.join(self.desk.tmp, "shot.png")
        first, second = self.inside(self.program_button(1)), self.inside(self.program_button(2))

        # The icons are drawn once the bar is on the screen: wait for them to show.
        def drawn():
            self.desk.run(["import", "-window", "root", shot], check=True)
            return (colour_count(shot, first, "#0000FF") > 200
                    and colour_count(shot, second, "#FF00FF") > 200)
        self.desk.wait(drawn, "the drawing named like the program on the first button and the"
                              " one the desktop entry names on the second")
        self.assertEqual(colour_count(shot, first, "#FF00FF"), 0)


if __name__ == "__main__":
    desktop.main()
