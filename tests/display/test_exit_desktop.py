#!/usr/bin/env python3
"""The exit button on a real desktop: its requests reach a stand-in for the desktop's session
manager on the session bus when one runs, else a stand-in login manager on a private message
bus that takes the place of the system bus. The exit button is found over the accessibility
bus."""
import os
import signal
import subprocess

import desktop
from accessibility import ScreenReaderTest

# The message bus library gives up on an answer after this long unless told otherwise.
DBUS_DEFAULT_TIMEOUT = 25


class ExitButton(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.address = self.desk.bus_daemon()
        self.log = os.path.join(self.desk.tmp, "login1.log")

    def standin(self, *options):
        argv = [desktop.SYSTEM_PYTHON, os.path.join(desktop.HERE, "login1_standin.py"),
                self.address, self.log, *options]
        self.login1 = subprocess.Popen(argv, env=self.desk.env)
        self.desk.procs.append(self.login1)
        self.desk.wait(lambda: "ready" in self.requests(), "the stand-in login manager")

    def requests(self, log=None):
        try:
            with open(log or self.log) as f:
                return [line.strip() for line in f]
        except FileNotFoundError:
            return []

    def session_manager(self, name):
        """Starts a stand-in for the session manager of the named desktop on the desktop's
        session bus; returns it and its log."""
        log = os.path.join(self.desk.tmp, f"{name}.log")
        argv = [desktop.SYSTEM_PYTHON, os.path.join(desktop.HERE, "session_manager_standin.py"),
                self.desk.env["DBUS_SESSION_BUS_ADDRESS"], log, name]
        manager = subprocess.Popen(argv, env=self.desk.env)
        self.desk.procs.append(manager)
        self.desk.wait(lambda: "ready" in self.requests(log), f"the stand-in of {name}")
        return manager, log

    def start_with(self, exit_option, session_id=None):
        env = dict(self.desk.env, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        if session_id:
            env["XDG_SESSION_ID"] = session_id
        self.desk.write_settings(f"[Startup]\nExit_Option={exit_option}\n")
        proc = self.start(env=env)
        bar = self.desk.bar()
        self.on_the_bus(proc)
        return proc, bar

    def press_exit(self):
        self.click(self.bar_control("Exit"))

    def test_each_exit_setting_makes_its_request_and_ends_the_program(self):
        self.standin()
        for option, session, expected in (("A", None, "Reboot True"),
                                          ("B", None, "Terminate /org/freedesktop/login1/session/_31"),
                                          ("C", "c7", "TerminateSession c7")):
            with self.subTest(option=option):
                proc, bar = self.start_with(option, session)
                self.press_exit()
                request = expected + " [prompt allowed]"
                self.desk.wait(lambda: request in self.requests(), f"the request for {option}")
                self.assertEqual(proc.wait(timeout=desktop.WAIT), 0)
                os.truncate(self.log, 0)

    def test_a_running_session_manager_is_asked_and_the_bar_stays_until_it_ends_the_session(self):
        # It asks every program, this one too, and the user may still cancel at its dialog.
        self.standin()
        for name, option, expected in (("gnome", "C", "Logout 0"),
                                       ("gnome", "A", "Reboot"),
                                       ("mate", "A", "Shutdown"),
                                       ("kde", "B", "promptLogout"),
                                       ("xfce", "C", "Logout True True"),
                                       ("lxqt", "A", "reboot")):
            with self.subTest(desktop=name, option=option):
                manager, log = self.session_manager(name)
                proc = None
                try:
                    proc, bar = self.start_with(option)
                    self.press_exit()
                    self.desk.wait(lambda: expected in self.requests(log),
                                   f"the request of {name}")
                    self.desk.wait(lambda: self.desk.docks() == [bar], "the bar to come back")
                    self.assertIsNone(proc.poll(), "the program goes on")
                    self.assertEqual(self.requests(), ["ready"], "the login manager is not asked")
                    self.assertEqual(self.requests(log), ["ready", expected], "one request")
                finally:
                    for p in (proc, manager):
                        if p:
                            p.terminate()
                            p.wait(timeout=desktop.WAIT)
                    os.remove(log)

    def test_a_lower_case_setting_makes_no_request_and_keeps_the_bar(self):
        self.standin()
        proc, bar = self.start_with("c")
        self.press_exit()
        message = self.desk.message()
        # The message is put up where a request would have been made.
        self.assertEqual(self.requests(), ["ready"])
        self.desk.press(message, "Return")
        self.desk.wait(lambda: self.desk.docks() == [bar], "the bar to come back")
        self.assertEqual(self.requests(), ["ready"], "nor after it")
        self.assertIsNone(proc.poll())

    def test_a_refused_request_brings_the_bar_back_with_a_message(self):
        self.standin("--refuse")
        proc, bar = self.start_with("A")
        self.press_exit()
        message = self.desk.message()
        self.assertIn("Reboot True [prompt allowed]", self.requests())
        self.assertEqual(self.desk.docks(), [], "the bar is away while the message shows")
        self.desk.press(message, "Return")
        self.desk.wait(lambda: self.desk.docks() == [bar], "the bar to come back")
        self.assertIsNone(proc.poll(), "the program goes on")

    def test_the_answer_is_awaited_while_a_password_prompt_may_be_open(self):
        self.standin("--hold")
        proc, bar = self.start_with("A")
        self.press_exit()
        self.desk.wait(lambda: "Reboot True [prompt allowed]" in self.requests(), "the request")
        # Past the message bus's usual limit the program still waits, with the bar away.
        away = lambda: (proc.poll() is None and not self.desk.docks()
                        and not self.desk.windows())
        self.desk.holds(away, "waiting for the answer with the bar away",
                        DBUS_DEFAULT_TIMEOUT + 5)
        self.login1.send_signal(signal.SIGUSR1)  # the password was given
        self.assertEqual(proc.wait(timeout=desktop.WAIT), 0, "the accepted request ends it")
        self.assertIn("released", self.requests())


if __name__ == "__main__":
    desktop.main()
