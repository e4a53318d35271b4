#!/usr/bin/env python3
"""The command line without a display: --help and --version answer and end, an option the
program does not know ends it with status 2 before it looks for a display, and without an X11
display the program says in one line that it needs one and ends with status 1."""
import os
import subprocess
import sys
import unittest

KESTREL = VERSION = None


def environment(**changes):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")}
    env.update(changes)
    return env


def run(arguments, **changes):
    return subprocess.run([KESTREL] + arguments, env=environment(**changes), capture_output=True,
                          text=True, timeout=30)


def unused_display():
    """A display number no X server listens on."""
    for number in range(150, 250):
        if not os.path.exists(f"/tmp/.X11-unix/X{number}") and \
                not os.path.exists(f"/tmp/.X{number}-lock"):
            return f":{number}"
    raise unittest.SkipTest("no free display number")


class CommandLine(unittest.TestCase):
    def test_help_names_the_options(self):
        for option in ("--help", "-h", "--help-all"):
            # A Wayland platform Qt does not have here would end the program if it were loaded.
            result = run([option], QT_QPA_PLATFORM="wayland")
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertIn("Usage: ", result.stdout)
            for name in ("--help", "--version"):
                self.assertIn(name, result.stdout)
            self.assertEqual(result.stderr, "")

    def test_help_all_adds_the_toolkit_options(self):
        short = run(["--help"]).stdout
        result = run(["--help-all"])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertTrue(result.stdout.startswith(short), result.stdout)
        toolkit = result.stdout[len(short):]
        for name in ("-platform", "-display", "-stylesheet"):
            self.assertIn(name, toolkit)
            self.assertNotIn(name + " ", short)

    def test_version_names_kestrel_and_qt(self):
        for option in ("--version", "-v"):
            result = run([option], WAYLAND_DISPLAY="wayland-0", QT_QPA_PLATFORM="wayland")
            self.assertEqual(result.returncode, 0, result.stderr)
            lines = result.stdout.splitlines()
            self.assertEqual(lines[0], f"Kestrel {VERSION}")
            self.assertRegex(lines[1], r"^Qt 6\.\d+\.\d+$")
            self.assertEqual(len(lines), 2)

    def assert_needs_x11(self, result, ending):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stdout, "")
        lines = result.stderr.splitlines()
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith("kestrel: Kestrel needs an X11 display"), lines[0])
        self.assertTrue(lines[0].endswith(ending), lines[0])

    def test_an_unknown_option_or_argument_ends_with_status_2_before_any_display(self):
        for arguments, message in ((["--bogus"], "Unknown option 'bogus'."),
                                   (["-bogus"], "Unknown option 'bogus'."),
                                   (["-style", "Fusion", "--bogus"], "Unknown option 'bogus'."),
                                   (["stray"], "Unexpected argument 'stray'."),
                                   (["-display"], "Missing value after '-display'.")):
            with self.subTest(arguments=arguments):
                result = run(arguments)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertEqual(result.stdout, "")
                self.assertEqual(result.stderr.splitlines(), [
                    f"kestrel: {message}", "Try 'kestrel --help' for the options."])

    def test_the_toolkit_options_are_taken(self):
        # Read, then the program looks for its display as usual.
        for arguments in (["-style", "Fusion"], ["-style=Fusion"], ["--reverse"],
                          ["-qwindowtitle", "Bar", "-name", "bar"]):
            with self.subTest(arguments=arguments):
                self.assert_needs_x11(run(arguments), "but DISPLAY is not set.")

    def test_without_any_display_it_says_it_needs_x11(self):
        self.assert_needs_x11(run([]), "but DISPLAY is not set.")

    def test_wayland_without_xwayland_says_it_needs_x11(self):
        self.assert_needs_x11(run([], WAYLAND_DISPLAY="wayland-0", XDG_SESSION_TYPE="wayland"),
                              "but DISPLAY is not set.")
        self.assert_needs_x11(run([], WAYLAND_DISPLAY="wayland-0", QT_QPA_PLATFORM="wayland"),
                              "but DISPLAY is not set.")

    def test_a_display_nobody_answers(self):
        display = unused_display()
        self.assert_needs_x11(run([], DISPLAY=display),
                              f'but cannot open the display "{display}".')
        self.assert_needs_x11(run(["-display", display]),
                              f'but cannot open the display "{display}".')


if __name__ == "__main__":
    KESTREL, VERSION = sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
