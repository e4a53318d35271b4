#!/usr/bin/env python3
"""What scripts/start installs (scripts/deps.sh start): everything that building the program and
showing it on a virtual screen run, and none of the tests' toolchain. Dependencies are followed
in the machine's package lists, offline; the tools are those installed here.
    test_start_packages.py SOURCE_DIR"""
import os
import shutil
import subprocess
import sys
import unittest

SOURCE = None

# Run by scripts/start, scripts/build.sh --program, scripts/screenshot.sh and
# scripts/virtual-desktop.sh, or by the build itself.
START_TOOLS = ["cmake", "ninja", "c++", "pkg-config",
               "/usr/lib/qt6/libexec/moc", "/usr/lib/qt6/libexec/rcc", "Xvfb", "openbox",
               "xprop", "xwininfo", "xdotool", "import", "dbus-daemon"]
# Files of the build: the headers and the fonts of the bar's look.
START_FILES = ["/usr/include/xcb/xcb_ewmh.h", "/usr/include/X11/Xlib.h",
               "/usr/include/x86_64-linux-gnu/qt6/QtSerialPort/QSerialPort",
               "/usr/include/x86_64-linux-gnu/qt6/QtSvg/QSvgRenderer",
               "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"]
# Only the tests, the fuzzers and the package's checks use these.
TEST_TOOLS = ["clang++", "lintian", "x86_64-w64-mingw32-windres", "wrestool", "faketime",
              "socat", "xterm", "wmctrl", "desktop-file-validate", "appstreamcli",
              "/usr/include/gtest/gtest.h", "/usr/include/xcb/randr.h"]


def owner(tool):
    path = tool if tool.startswith("/") else shutil.which(tool)
    if not path or not os.path.exists(path):
        raise unittest.SkipTest(f"{tool} is not installed here")
    # Debian's files sit below /usr; the merged /bin and /lib lead there too.
    for candidate in (os.path.realpath(path), path):
        result = subprocess.run(["dpkg", "-S", candidate], capture_output=True, text=True)
        if result.returncode == 0:
            return result.stdout.split(":")[0].strip()
    raise AssertionError(f"no package owns {path}")


def closure(packages):
    """The packages and all that they depend on, every alternative counted."""
    out = subprocess.run(
        ["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests",
         "--no-conflicts", "--no-breaks", "--no-replaces", "--no-enhances", *packages],
        capture_output=True, text=True, check=True).stdout
    return {line.strip() for line in out.splitlines() if not line.startswith(" ")}


class StartPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        listed = subprocess.run([os.path.join(SOURCE, "scripts", "deps.sh"), "--list", "start"],
                                capture_output=True, text=True, check=True).stdout.split()
        cls.installed = closure(listed)

    def test_what_the_start_runs_is_installed(self):
        for tool in START_TOOLS + START_FILES:
            with self.subTest(tool=tool):
                self.assertIn(owner(tool), self.installed)

    def test_the_tests_toolchain_is_not(self):
        for tool in TEST_TOOLS:
            with self.subTest(tool=tool):
                self.assertNotIn(owner(tool), self.installed)


if __name__ == "__main__":
    SOURCE = sys.argv.pop(1)
    unittest.main(verbosity=2)
