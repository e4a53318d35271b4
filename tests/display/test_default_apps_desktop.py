#!/usr/bin/env python3
"""The accessory buttons on a real desktop start the user's own default applications: a
mimeapps.list in the user's config folder names the text editor's desktop entry, and the text
editor button starts that entry's program as its Exec line says."""
import os
import sys
import unittest

from desktop import Desktop

KESTREL = None

REPORT = '{ pwd; for a in "$@"; do echo "$a"; done; } > "$0.tmp"; mv "$0.tmp" "$0.ran"\n'


class DefaultApplications(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(1024, 768).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)

    def program(self, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write("#!/bin/sh\n" + REPORT)
        os.chmod(path, 0o755)
        return path

    def test_the_text_editor_button_starts_the_users_default_editor(self):
        env = self.desk.env
        editor = self.program(os.path.join(self.desk.tmp, "My Editor", "editor"))
        # A known editor on the search path, which the button would start without the user's
        # choice.
        known = self.program(os.path.join(self.desk.tmp, "bin", "gnome-text-editor"))
        env["PATH"] = os.path.dirname(known) + ":" + env["PATH"]
        applications = os.path.join(env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications)
        with open(os.path.join(applications, "fixture-editor.desktop"), "w") as f:
            f.write("[Desktop Entry]\nType=Application\nName=Fixture Editor\n"
                    f'Exec="{editor}" --new-window %U\nMimeType=text/plain;\n')
        with open(os.path.join(env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as f:
            f.write("[Default Applications]\ntext/plain=fixture-editor.desktop;\n")

        self.desk.kestrel(KESTREL)
        bar = self.desk.bar()
        x, y, w, h = self.desk.geometry(bar)
        sx = w * 1.0085 / 11115  # pixels per design twip across
        self.desk.click(x + 1 + round((2520 + 435 // 2) * sx), max(y, 0) + h // 2)
        self.desk.wait(lambda: os.path.exists(editor + ".ran") or os.path.exists(known + ".ran"),
                       "a text editor to start", timeout=30)
        self.assertFalse(os.path.exists(known + ".ran"), "the known editor was started")
        with open(editor + ".ran") as f:
            self.assertEqual(f.read().splitlines(), [env["HOME"], "--new-window"])


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
