#!/usr/bin/env python3
"""The example maintenance tools of examples/, run for real: the backup saves what its set
lists, the disk scan checks the home volume and changes nothing."""
import html
import os
import re
import subprocess
import sys
import tarfile
import tempfile
import unittest

EXAMPLES = None


class ToolExamples(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory(prefix="kestrel-tools-")
        self.addCleanup(self.tmp.cleanup)
        self.home = os.path.join(self.tmp.name, "home")
        self.target = os.path.join(self.tmp.name, "backups")
        os.makedirs(self.home)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": self.home,
                    "KESTREL_BACKUP_DIR": self.target}

    def write(self, path, text):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as f:
            f.write(text)

    def run_tool(self, name, *args):
        return subprocess.run([os.path.join(EXAMPLES, name), *args], env=self.env,
                              cwd=self.tmp.name, capture_output=True, text=True, timeout=60,
                              stdin=subprocess.DEVNULL)

    def test_backup_saves_the_folders_of_its_set(self):
        self.write(os.path.join(self.home, "Letters", "to mum.txt"), "dear mum\n")
        self.write(os.path.join(self.home, "-rf"), "a name that looks like an option\n")
        elsewhere = os.path.join(self.tmp.name, "Shared Photos")
        self.write(os.path.join(elsewhere, "cat.jpg"), "meow\n")
        self.write(os.path.join(self.home, "Private", "diary.txt"), "not in the set\n")
        backup_set = os.path.join(self.tmp.name, "My Set.set")
        self.write(backup_set, f"# what to keep\nLetters\n\n-rf\n{elsewhere}\n")

        r = self.run_tool("mwbackup.exe", backup_set)
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        archives = os.listdir(self.target)
        self.assertEqual(len(archives), 1)
        self.assertRegex(archives[0], r"^My Set-\d{4}-\d{2}-\d{2}-\d{6}\.tar\.gz$")
        with tarfile.open(os.path.join(self.target, archives[0])) as tar:
            names = set(tar.getnames())
            self.assertEqual(tar.extractfile("Letters/to mum.txt").read(), b"dear mum\n")
        self.assertIn("-rf", names)
        self.assertIn(elsewhere.lstrip("/") + "/cat.jpg", names)
        self.assertFalse(any("diary" in n for n in names), names)

    def test_backup_refuses_a_set_that_is_no_file(self):
        for backup_set in ("'User Define Backup'", ""):
            r = self.run_tool("mwbackup.exe", backup_set)
            self.assertEqual(r.returncode, 2, r.stdout)
            self.assertIn("setup dialog", r.stdout)
        empty = os.path.join(self.tmp.name, "empty.set")
        self.write(empty, "# nothing yet\n\n")
        r = self.run_tool("mwbackup.exe", empty)
        self.assertEqual(r.returncode, 2)
        self.assertIn("lists nothing", r.stdout)
        self.assertFalse(os.path.exists(self.target) and os.listdir(self.target))

    def test_backup_of_a_missing_folder_fails_without_an_archive(self):
        backup_set = os.path.join(self.tmp.name, "gone.set")
        self.write(backup_set, "No Such Folder\n")
        r = self.run_tool("mwbackup.exe", backup_set)
        self.assertNotEqual(r.returncode, 0)
        self.assertEqual(os.listdir(self.target), [])

    def test_scan_checks_the_home_volume_and_changes_nothing(self):
        self.write(os.path.join(self.home, "a", "b", "c.txt"), "x\n")
        os.mkfifo(os.path.join(self.home, "a", "pipe"))
        before = sorted(os.walk(self.home))
        r = self.run_tool("scandisk.exe", "/all", "/checkonly")
        self.assertEqual(r.returncode, 0, r.stdout + r.stderr)
        self.assertIn("without changing anything", r.stdout)
        self.assertIn(f"No problems found in {self.home}.", r.stdout)
        self.assertEqual(sorted(os.walk(self.home)), before)

    def test_the_guide_shows_the_scripts_as_they_are(self):
        guide = os.path.join(EXAMPLES, "..", "resources", "help", "maintenance.html")
        with open(guide, encoding="utf-8") as f:
            blocks = [html.unescape(b) for b in re.findall(r"<pre>(.*?)</pre>", f.read(), re.S)]
        for name in ("scandisk.exe", "mwbackup.exe"):
            with open(os.path.join(EXAMPLES, name)) as f:
                self.assertIn(f.read(), blocks, f"{name} in the user's guide")


if __name__ == "__main__":
    EXAMPLES = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
