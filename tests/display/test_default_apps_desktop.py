#!/usr/bin/env python3
"""The accessory buttons on a real desktop start the user's own default applications: a
mimeapps.list in the user's config folder names the text editor's desktop entry, and the text
editor button, found over the accessibility bus, starts that entry's program as its Exec line
says."""
import os

import desktop
from accessibility import ScreenReaderTest

REPORT = '{ pwd; for a in "$@"; do echo "$a"; done; } > "$0.tmp"; mv "$0.tmp" "$0.ran"\n'


class DefaultApplications(ScreenReaderTest):
    def make_program(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + REPORT)
        os.chmod(path, 0o755)
        return path

    def test_the_text_editor_button_starts_the_users_default_editor(self):
        env = self.desk.env
        editor = self.make_program(os.path.join(self.desk.tmp, "My Editor", "editor"))
        # A known editor on the search path, which the button would start without the user's
        # choice.
        known = self.make_program(os.path.join(self.desk.tmp, "bin", "gnome-text-editor"))
        env["PATH"] = os.path.dirname(known) + ":" + env["PATH"]
        applications = os.path.join(env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "fixture-editor.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Fixture Editor\n"
                    f'Exec="{editor}" --new-window %U\nMimeType=text/plain;\n')
        with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=fixture-editor.desktop;\n")

        self.start_bar()
        self.click(self.bar_control("Text editor"))
        self.desk.wait(lambda: os.path.exists(editor + ".ran") or os.path.exists(known + ".ran"),
                       "a text editor to start")
        self.assertFalse(os.path.exists(known + ".ran"), "the known editor was started")
        with open(editor + ".ran") as f:
            self.assertEqual(f.read().splitlines(), [env["HOME"], "--new-window"])


if __name__ == "__main__":
    desktop.main()
