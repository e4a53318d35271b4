#!/usr/bin/env python3
"""The exit button on a real desktop: its requests reach a stand-in login manager on a
private message bus that takes the place of the system bus."""
import os
import subprocess
import sys
import time
import unittest

from desktop import Desktop

KESTREL = None
HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, which has python3-dbus and python3-gi


class ExitButton(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(1024, 768).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True, env=self.desk.env)
        self.desk.procs.append(bus)
        self.address = bus.stdout.readline().strip()
        self.log = os.path.join(self.desk.tmp, "login1.log")

    def standin(self, refuse=False):
        argv = [SYSTEM_PYTHON, os.path.join(HERE, "login1_standin.py"), self.address, self.log]
        self.desk.procs.append(subprocess.Popen(argv + (["--refuse"] if refuse else []),
                                                env=self.desk.env))
        self.desk.wait(lambda: "ready" in self.requests(), "the stand-in login manager")

    def requests(self):
        try:
            with open(self.log) as f:
                return [line.strip() for line in f]
        except FileNotFoundError:
            return []

    def start(self, exit_option, session_id=None):
        with open(os.path.join(self.desk.env["XDG_CONFIG_HOME"], "Kestrel.ini"), "w") as f:
            f.write(f"[Startup]\nExit_Option={exit_option}\n")
        env = dict(self.desk.env, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        env.pop("XDG_SESSION_ID", None)
        if session_id:
            env["XDG_SESSION_ID"] = session_id
        proc = subprocess.Popen([KESTREL], env=env,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desk.procs.append(proc)
        return proc, self.desk.bar()

    def click_exit(self, bar):
        x, y, w, h = self.desk.geometry(bar)
        # The exit button's left edge on the design bar is 10290 of 11115 twips.
        left = round(10290 * w * 1.0085 / 11115)
        self.desk.click(x + 1 + left + 6, max(y, 0) + h // 2)

    def message(self):
        return self.desk.wait(
            lambda: next((w for w in self.desk.search("--onlyvisible", "--name", "^Kestrel$")
                          if "_NET_WM_WINDOW_TYPE_DIALOG" in
                          (self.desk.prop(w, "_NET_WM_WINDOW_TYPE") or "")), None),
            "a message")

    def test_each_exit_setting_makes_its_request_and_ends_the_program(self):
        self.standin()
        for option, session, expected in (("A", None, "Reboot True"),
                                          ("B", None, "Terminate /org/freedesktop/login1/session/_31"),
                                          ("C", "c7", "TerminateSession c7")):
            with self.subTest(option=option):
                proc, bar = self.start(option, session)
                self.click_exit(bar)
                self.desk.wait(lambda: expected in self.requests(), f"the request for {option}")
                self.assertEqual(proc.wait(timeout=10), 0)
                os.truncate(self.log, 0)

    def test_a_lower_case_setting_makes_no_request_and_keeps_the_bar(self):
        self.standin()
        proc, bar = self.start("c")
        self.click_exit(bar)
        message = self.message()
        time.sleep(0.5)
        self.assertEqual(self.requests(), ["ready"])
        self.desk.run(["xdotool", "windowactivate", "--sync", str(message), "key", "Return"])
        self.desk.wait(lambda: self.desk.docks() == [bar], "the bar to come back")
        self.assertIsNone(proc.poll())

    def test_a_refused_request_brings_the_bar_back_with_a_message(self):
        self.standin(refuse=True)
        proc, bar = self.start("A")
        self.click_exit(bar)
        message = self.message()
        self.assertIn("Reboot True", self.requests())
        self.assertEqual(self.desk.docks(), [], "the bar is away while the message shows")
        self.desk.run(["xdotool", "windowactivate", "--sync", str(message), "key", "Return"])
        self.desk.wait(lambda: self.desk.docks() == [bar], "the bar to come back")
        self.assertIsNone(proc.poll(), "the program goes on")


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
