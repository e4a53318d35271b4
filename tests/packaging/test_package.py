#!/usr/bin/env python3
"""The Debian package: built by CPack from the install rules into a scratch folder, unpacked
into a scratch root with dpkg-deb -x, and checked there: its files, the dependencies worked out
from the binary, the program's answer to --version, the validators over the unpacked tree, and
lintian without errors (its warnings and notes are printed)."""
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

BUILD = SOURCE = VERSION = None
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)


def run(argv, **kw):
    return subprocess.run(argv, capture_output=True, text=True, timeout=600, **kw)


def pixels(png):
    """The image's pixels, rows of (r, g, b, a) tuples."""
    raw = subprocess.run(["convert", png, "-depth", "8", "rgba:-"], capture_output=True,
                         check=True, timeout=60).stdout
    size = int(len(raw) ** 0.5 / 2)
    values = [tuple(raw[i:i + 4]) for i in range(0, len(raw), 4)]
    return [values[y * size:(y + 1) * size] for y in range(size)]


def share_of_plain_blocks(rows, block):
    """Of the block x block squares (on the grid from the top left) that show the drawing, the
    share filled with one colour: all of them in an enlargement of a smaller image."""
    plain = drawn = 0
    for y in range(0, len(rows), block):
        for x in range(0, len(rows), block):
            square = {rows[y + j][x + i] for j in range(block) for i in range(block)}
            if any(p[3] for p in square):
                drawn += 1
                plain += len(square) == 1
    return plain / drawn


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.scratch = tempfile.mkdtemp(prefix="kestrel-package-")
        built = run(["cpack", "-G", "DEB", "--config", os.path.join(BUILD, "CPackConfig.cmake"),
                     "-B", os.path.join(cls.scratch, "out")])
        if built.returncode != 0:
            raise AssertionError(f"cpack failed:\n{built.stdout}\n{built.stderr}")
        cls.deb = os.path.join(cls.scratch, "out", f"kestrel_{VERSION}_amd64.deb")
        if not os.path.isfile(cls.deb):
            raise AssertionError(f"no {cls.deb}:\n{built.stdout}")
        cls.root = os.path.join(cls.scratch, "root")
        subprocess.run(["dpkg-deb", "-x", cls.deb, cls.root], check=True)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.scratch, ignore_errors=True)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_the_package_holds_the_program_and_its_desktop_files_only(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = {}
        for line in listing:
            mode, owner, _size, _date, _time, path = line.split(None, 5)
            self.assertEqual(owner, "root/root", line)
            if not mode.startswith("d"):
                files[path] = mode
        expected = {"./usr/bin/kestrel": "-rwxr-xr-x",
                    "./usr/share/applications/kestrel.desktop": "-rw-r--r--",
                    "./usr/share/metainfo/kestrel.metainfo.xml": "-rw-r--r--",
                    "./usr/share/man/man1/kestrel.1.gz": "-rw-r--r--",
                    "./usr/share/doc/kestrel/copyright": "-rw-r--r--",
                    "./usr/share/doc/kestrel/changelog.gz": "-rw-r--r--"}
        for size in ICON_SIZES:
            expected[f"./usr/share/icons/hicolor/{size}x{size}/apps/kestrel.png"] = "-rw-r--r--"
        expected["./usr/share/icons/hicolor/scalable/apps/kestrel.svg"] = "-rw-r--r--"
        self.assertEqual(files, expected)
        self.assertEqual(self.field("Package"), "kestrel")
        self.assertEqual(self.field("Version"), VERSION)
        self.assertEqual(self.field("Architecture"), "amd64")

    def test_the_dependencies_cover_every_library_the_program_needs(self):
        depends = {d.split()[0] for d in self.field("Depends").split(", ")}
        program = os.path.join(self.root, "usr/bin/kestrel")
        dynamic = run(["readelf", "-d", program]).stdout
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[(.+?)\]", dynamic)
        self.assertIn("libQt6Svg.so.6", needed)
        self.assertIn("libxcb-ewmh.so.2", needed)
        # The package of each library on this machine must be named in Depends.
        for library in needed:
            resolved = run(["ldconfig", "-p"]).stdout
            match = re.search(r"^\s+" + re.escape(library) + r" \(libc6,x86-64\) => (\S+)$",
                              resolved, re.M)
            self.assertIsNotNone(match, library)
            real = os.path.realpath(match.group(1))
            owners = run(["dpkg", "-S", real]).stdout or run(["dpkg", "-S", match.group(1)]).stdout
            owner = owners.split(":")[0]
            self.assertIn(owner, depends, f"{library} comes from {owner}")
        self.assertIn("fonts-liberation", self.field("Recommends"))
        # Stripped: no debugging sections, so lintian's unstripped-binary error cannot come up.
        self.assertNotIn(".debug_info", run(["readelf", "-S", program]).stdout)

    def test_the_unpacked_program_answers_without_a_display(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        result = run([os.path.join(self.root, "usr/bin/kestrel"), "--version"], env=env)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout.splitlines()[0], f"Kestrel {VERSION}")

    def test_the_icons_have_the_sizes_of_their_folders(self):
        for size in ICON_SIZES:
            path = os.path.join(self.root, f"usr/share/icons/hicolor/{size}x{size}/apps/kestrel.png")
            with open(path, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", head[16:24]), (size, size))

    def test_the_large_icons_are_drawn_at_their_size(self):
        # Not a small drawing enlarged: that is made of squares of one colour each.
        for size in (128, 256):
            rows = pixels(os.path.join(self.root,
                                       f"usr/share/icons/hicolor/{size}x{size}/apps/kestrel.png"))
            self.assertEqual(len(rows), size)
            for small in (16, 32, 48, 64):
                if size % small == 0:
                    with self.subTest(size=size, drawn_at=small):
                        self.assertLess(share_of_plain_blocks(rows, size // small), 0.9)

    def test_the_desktop_files_validate(self):
        entry = os.path.join(self.root, "usr/share/applications/kestrel.desktop")
        result = run(["desktop-file-validate", entry])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertNotIn("error", result.stdout + result.stderr)
        # The tree as AppStream tools see it: the metadata, its desktop entry and its icon.
        result = run(["appstreamcli", "validate-tree", "--no-net", self.root])
        errors = [line for line in result.stdout.splitlines() if line.lstrip().startswith("E:")]
        self.assertEqual(errors, [], result.stdout)
        print(result.stdout, file=sys.stderr)

    def test_the_manual_page_formats_without_warnings(self):
        page = os.path.join(self.root, "usr/share/man/man1/kestrel.1.gz")
        result = run(["man", "--warnings", "-E", "UTF-8", "-l", page],
                     env=dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8"))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stderr, "")
        for section in ("SYNOPSIS", "OPTIONS", "FILES", "ENVIRONMENT", "--version"):
            self.assertIn(section, result.stdout)

    def test_the_changelog_names_this_version(self):
        changelog = os.path.join(self.root, "usr/share/doc/kestrel/changelog.gz")
        result = run(["dpkg-parsechangelog", "-l", changelog, "-S", "Version"])
        self.assertEqual(result.stdout.strip(), VERSION, result.stderr)

    def test_the_copyright_file_carries_the_licence(self):
        with open(os.path.join(SOURCE, "LICENSE")) as f:
            licence = f.read().split()
        with open(os.path.join(self.root, "usr/share/doc/kestrel/copyright")) as f:
            copyright = f.read()
        self.assertIn("License: Expat", copyright)
        words = [w for w in copyright.split() if w != "."]
        body = licence[licence.index("Permission"):]
        start = words.index("Permission")
        self.assertEqual(words[start:start + len(body)], body)

    def test_lintian_finds_no_errors(self):
        result = run(["lintian", "--display-info", "--no-tag-display-limit", self.deb])
        lines = [line for line in result.stdout.splitlines() if re.match(r"^[EWIPX]: ", line)]
        print("lintian:\n" + "\n".join(lines or ["(nothing)"]), file=sys.stderr)
        self.assertEqual([line for line in lines if line.startswith("E: ")], [])
        self.assertNotIn("lintian: ", result.stderr.replace(
            "running with root privileges is not recommended!", ""))


if __name__ == "__main__":
    BUILD, SOURCE, VERSION = sys.argv.pop(1), sys.argv.pop(1), sys.argv.pop(1)
    unittest.main(verbosity=2)
