#!/usr/bin/env python3
"""Sessions on a real X display: in a Wayland session with XWayland the bar runs on X11, where it
can dock, and says nothing about it; a wrong command line is refused once Qt has taken its own
options."""
import os
import subprocess

import desktop
from desktop import DesktopTest


class Sessions(DesktopTest):
    def test_a_wayland_session_with_xwayland_docks_the_bar_on_x11(self):
        env = self.desk.env
        # Qt has no Wayland platform here: had the program asked for it, it would not start.
        env.update(WAYLAND_DISPLAY="wayland-kestrel-test", XDG_SESSION_TYPE="wayland",
                   QT_QPA_PLATFORM="wayland")
        errors = os.path.join(self.desk.tmp, "stderr")
        with open(errors, "w") as stderr:
            bar = subprocess.Popen([self.program], env=env, stdout=subprocess.DEVNULL,
                                   stderr=stderr)
        self.desk.procs.append(bar)
        dock = self.desk.bar()
        self.assertTrue(self.desk.cardinals(dock, "_NET_WM_STRUT_PARTIAL"))
        self.assertIsNone(bar.poll())
        with open(errors) as f:
            said = f.read()
        self.assertNotIn("X11", said)
        self.assertNotIn("ayland", said)

    def test_unknown_options_and_arguments_are_refused(self):
        for arguments, message in ((["--frobnicate"], "Unknown option 'frobnicate'."),
                                   (["-style", "Windows", "stray"], "Unexpected argument 'stray'.")):
            result = subprocess.run([self.program] + arguments, env=self.desk.env,
                                    capture_output=True, text=True, timeout=60)
            self.assertEqual(result.returncode, 2, result.stderr)
            self.assertEqual(result.stderr.splitlines(),
                             [f"kestrel: {message}", "Try 'kestrel --help' for the options."])
            self.assertEqual(self.desk.docks(), [], "no bar was shown")


if __name__ == "__main__":
    desktop.main()
