#!/usr/bin/env python3
"""Setting up a program button on a real desktop: through the popup menu and the program setup
dialog, and by dropping a desktop entry on the button with the X drag-and-drop protocol. Either
way the button shows the program's icon at once and a click starts the program. A box of the
dialog clicked into takes what is typed in the place of its text. The controls are found over
the accessibility bus."""
import os
import subprocess

import desktop
from accessibility import EXPAND, ScreenReaderTest
from desktop import colour_count


class ProgramSetup(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.tmp = self.desk.tmp
        self.tools = os.path.join(self.tmp, "My Tools")
        os.makedirs(self.tools)

    def make_program(self, name, colour):
        """A program that notes its arguments in a file named after it when it runs, with an
        icon of the theme named like it."""
        path = os.path.join(self.tools, name)
        with open(path, "w") as f:
            f.write('#!/bin/sh\n{ for a in "$@"; do echo "$a"; done; } > %s.tmp; mv %s.tmp %s.ran\n'
                    % (name, name, name))
        os.chmod(path, 0o755)
        self.theme_icon(name, colour)
        return path

    def theme_icon(self, name, colour):
        icons = os.path.join(self.desk.env["XDG_DATA_HOME"], "icons", "hicolor", "32x32", "apps")
        os.makedirs(icons, exist_ok=True)
        subprocess.run(["convert", "-size", "32x32", f"xc:{colour}",
                        "PNG32:" + os.path.join(icons, name + ".png")], check=True)

    def colour_count(self, rect, colour):
        shot = os.path.join(self.tmp, "shot.png")
        self.desk.run(["import", "-window", "root", shot], check=True)
        return colour_count(shot, rect, colour)

    def start_with(self, settings, **env):
        _, self.bar = self.start_bar(settings, **env)
        self.h = self.desk.geometry(self.bar)[3]

    def expand(self):
        self.click(self.bar_control(EXPAND))
        self.desk.wait(lambda: self.desk.geometry(self.bar)[3] > 2 * self.h, "the bar to expand")

    def button(self, slot):
        """The inside of the program button of the slot on the screen."""
        return self.inside(self.program_button(slot))

    def key(self, *keys):
        self.desk.run(["xdotool", "key", "--delay", "80"] + list(keys), check=True)

    def settings_entry(self, slot):
        with open(os.path.join(self.desk.env["XDG_CONFIG_HOME"], "Kestrel.ini")) as f:
            for line in f:
                if line.startswith(f"Icon_{slot}="):
                    return line.rstrip("\n").split("=", 1)[1]
        return None

    def drop(self, window, x, y, uri):
        """Drags the URI from outside onto the point of the window and drops it there."""
        return subprocess.run([desktop.helper("xdnd_drop"), str(window), str(x), str(y), uri],
                              env=self.desk.env, capture_output=True, text=True, timeout=120)

    def click_and_wait_for_run(self, slot, name):
        self.click(self.program_button(slot))
        ran = os.path.join(self.tools, name + ".ran")
        self.desk.wait(lambda: os.path.exists(ran), f"{name} to run")
        with open(ran) as f:
            return f.read().splitlines()

    def open_for_editing(self, slot):
        """Opens the program setup dialog for the slot through the popup menu: right-clicks the
        button, then Setup, Icons and its second item, Edit Item; returns its window once it is
        active."""
        button = self.program_button(slot)
        before = set(self.desk.windows())
        shown = lambda: set(self.desk.search("--onlyvisible", "--class", "kestrel"))
        known = shown()
        self.right_click(button)
        self.desk.wait(lambda: shown() - known, "the popup")
        self.key("Down", "Down", "Right", "Down", "Return")
        dialog = self.desk.wait(lambda: next((w for w in self.desk.windows() if w not in before
                                              and self.desk.name(w)[0] == "Setup your Programs"),
                                             None), "the program setup dialog")
        self.desk.wait(lambda: self.desk.active_window() == dialog, "the dialog to be active")
        return dialog

    def test_edit_item_chooses_another_program_in_the_lists(self):
        alpha = self.make_program("alpha", "#FF0000")
        beta = self.make_program("beta", "#0000FF")
        self.start_with(f'[Program Icons]\nIcon_4="{alpha}"|1|ALPHA|\n')
        self.expand()
        self.desk.wait(lambda: self.colour_count(self.button(4), "#FF0000") > 200,
                       "the first program's icon on the button")

        dialog = self.open_for_editing(4)
        # The dialog starts in the title box, filled in for the button; Tab twice reaches the
        # file list, where the next program is picked; back in the title box, Enter adds.
        self.key("Tab", "Tab", "Down", "shift+Tab", "shift+Tab")
        self.desk.run(["xdotool", "type", "--delay", "80", "beta tool"], check=True)
        self.key("Return")
        self.desk.wait(lambda: not self.desk.is_viewable(dialog), "the dialog to close")
        self.desk.wait(lambda: self.desk.geometry(self.bar)[3] == self.h, "the bar to collapse")
        self.assertEqual(self.settings_entry(4), f'"{beta}"|1|BETA TOOL|')

        self.expand()
        self.desk.wait(lambda: self.colour_count(self.button(4), "#0000FF") > 200,
                       "the new program's icon on the button")
        self.assertEqual(self.colour_count(self.button(4), "#FF0000"), 0)
        self.assertEqual(self.click_and_wait_for_run(4, "beta"), [])
        self.assertFalse(os.path.exists(os.path.join(self.tools, "alpha.ran")))

    def test_a_box_clicked_into_takes_what_is_typed_in_the_place_of_its_text(self):
        alpha = self.make_program("alpha", "#FF0000")
        beta = self.make_program("beta", "#0000FF")
        self.start_with(f'[Program Icons]\nIcon_4="{alpha}"|1|\n')
        self.expand()
        dialog = self.open_for_editing(4)
        form = self.window("Setup your Programs")

        def click(name):
            self.click(self.control(form, name))

        # The next program is picked in the file list, which then has the focus; the title and
        # the parameters are typed after a click into each box, in its middle.
        self.key("Tab", "Tab", "Down")
        click("Title")
        self.desk.type("notes")
        click("Parameters")
        self.desk.type("notes.txt")
        click("ADD")
        self.desk.wait(lambda: not self.desk.is_viewable(dialog), "the dialog to close")
        self.assertEqual(self.settings_entry(4), f'"{beta}" notes.txt|1|NOTES|')

    def test_a_desktop_entry_dropped_on_a_button_defines_it(self):
        gamma = self.make_program("gamma", "#00FF00")
        self.theme_icon("gamma-tool", "#00FF00")
        os.remove(os.path.join(self.desk.env["XDG_DATA_HOME"], "icons", "hicolor", "32x32",
                               "apps", "gamma.png"))
        applications = os.path.join(self.desk.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        entry = os.path.join(applications, "gamma.desktop")
        with open(entry, "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Gamma Tool\n"
                    f'Exec="{gamma}" --x "two words" %U\nIcon=gamma-tool\n')
        self.start_with("")
        self.expand()
        result = self.drop(self.bar, *self.point(self.program_button(6)), "file://" + entry)
        self.assertEqual(result.stdout.strip(), "dropped", result.stderr)
        self.desk.wait(lambda: self.settings_entry(6) is not None, "the entry to be written")
        self.assertEqual(self.settings_entry(6), f'"{gamma}" --x "two words"|1|GAMMA TOOL|')
        self.desk.wait(lambda: self.colour_count(self.button(6), "#00FF00") > 200,
                       "the entry's icon on the button")
        self.assertGreater(self.desk.geometry(self.bar)[3], 2 * self.h, "the bar stays expanded")
        self.assertEqual(self.click_and_wait_for_run(6, "gamma"), ["--x", "two words"])

        # A file that is no program is refused: the drag gets no acceptance.
        notes = os.path.join(self.tmp, "notes.txt")
        with open(notes, "w") as f:
            f.write("text\n")
        result = self.drop(self.bar, *self.point(self.program_button(7)), "file://" + notes)
        self.assertEqual(result.stdout.strip(), "refused")
        self.assertIsNone(self.settings_entry(7))


if __name__ == "__main__":
    desktop.main()
