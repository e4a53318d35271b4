#!/usr/bin/env python3
"""The setup dialog on a real desktop: the bar's "?" button opens "Utility", and choosing the
24-hour clock with OK changes the bar's clock at once and stores the mode; a click into the
time box overtypes it from its first digit; a refused time and a save that fails keep what the
user chose, and a failed save is told once, whether its message is answered with the mouse,
with Return or by a screen reader. The controls are found as a screen reader finds them, over
the accessibility bus (AT-SPI), and clicked with the mouse."""
import os
import re
import subprocess

import desktop
from accessibility import STATE_CHECKED, ScreenReaderTest


class SetupDialogOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.desk.env["LANG"] = "C.UTF-8"

    def launch(self, settings):
        self.kestrel, _ = self.start_bar(settings)
        return self.bar_node

    def open_dialog(self, bar):
        self.click(self.control(bar, "?"))
        dialog = self.window("Utility")
        self.desk.wait(lambda: self.dialog_shown(), "the setup dialog on the screen")
        return dialog

    def dialog_shown(self):
        return self.desk.search("--onlyvisible", "--name", "^Utility$")

    def messages(self, title):
        """The message boxes of that title on the screen."""
        return [w for w in self.desk.search("--onlyvisible", "--name", f"^{re.escape(title)}$")
                if "_NET_WM_WINDOW_TYPE_DIALOG" in self.desk.window_type(w)]

    def message_on_the_bus(self, title):
        """The message box of that title as a screen reader sees it (the setup dialog may have
        the same title, but it is no alert)."""
        return next((w for w in self.a11y.children(self.app) if self.a11y.name(w) == title
                     and self.a11y.role(w) in ("alert", "alert message", "dialog")), None)

    def answer(self, box, title, way):
        """Answers the message box with its OK, in one of the ways a user can."""
        if way == "Return":
            self.desk.press(box, "Return")
            return
        told = self.desk.wait(lambda: self.message_on_the_bus(title), "the message on the bus")
        ok = self.control(told, "OK")
        if way == "mouse":
            self.click(ok)
        else:
            self.a11y.do_action(ok, "Press")

    def checked(self, dialog, name):
        return STATE_CHECKED in self.a11y.states(self.a11y.find_named(dialog, name))

    def settings(self):
        with open(os.path.join(self.desk.env["XDG_CONFIG_HOME"], "Kestrel.ini")) as f:
            return f.read()

    def lock_settings_folder(self):
        """Makes the folder of the settings file refuse new files, so that no save can succeed;
        returns the function that undoes it."""
        folder = self.desk.env["XDG_CONFIG_HOME"]
        if os.geteuid() == 0:
            # Root writes into any folder but an immutable one.
            if subprocess.run(["chattr", "+i", folder], capture_output=True).returncode != 0:
                self.skipTest("the folder cannot be made immutable here")
            unlock = lambda: subprocess.run(["chattr", "-i", folder], check=True)
        else:
            os.chmod(folder, 0o500)
            unlock = lambda: os.chmod(folder, 0o700)
        self.addCleanup(unlock)
        return unlock

    def test_the_question_mark_opens_utility_and_ok_switches_the_clock_to_24_hours(self):
        bar = self.launch("[Startup]\nTime_Display=1\n")
        clock = self.desk.wait(
            lambda: next((d for d in self.a11y.descendants(bar)
                          if re.fullmatch(r"\d{1,2}:\d\d (Am|Pm)", self.a11y.name(d))), None),
            "the 12-hour clock")

        dialog = self.open_dialog(bar)
        self.click(self.control(dialog, "24:00:00"))
        self.click(self.control(dialog, "OK"))
        self.desk.wait(lambda: re.fullmatch(r"\d\d:\d\d:\d\d", self.a11y.name(clock)),
                       "the 24-hour clock on the bar", timeout=1.0)
        self.desk.wait(lambda: not self.dialog_shown(), "the dialog to close")
        self.assertIn("Time_Display=3\n", self.settings())
        self.assertIsNone(self.kestrel.poll(), "the program runs on")

    def test_a_click_into_the_time_box_overtypes_it_from_its_first_digit(self):
        bar = self.launch("[Startup]\nAlarmTime=2400\n")
        dialog = self.open_dialog(bar)
        box = self.control(dialog, "24:00", "text")
        self.click(box)
        self.desk.type("0845")
        self.click(self.control(dialog, "OK"))
        self.desk.wait(lambda: not self.dialog_shown(), "the dialog to close")
        self.assertIn("AlarmTime=845\n", self.settings())

    def test_a_refused_time_keeps_the_other_choices(self):
        bar = self.launch("[Startup]\nExit_Option=C\nTime_Display=1\nAlarmTime=730\n")
        dialog = self.open_dialog(bar)
        self.click(self.control(dialog, "Reboots and Starts Win"))
        self.click(self.control(dialog, "24:00:00"))
        self.click(self.control(dialog, "07:30", "text"))
        self.desk.type("9999")
        self.click(self.control(dialog, "OK"))
        box = self.desk.message("Utility")
        self.answer(box, "Utility", "mouse")
        self.desk.wait(lambda: not self.messages("Utility"), "the message to go")

        self.desk.wait(lambda: self.checked(dialog, "Reboots and Starts Win"),
                       "the exit choice kept")
        self.assertTrue(self.checked(dialog, "24:00:00"), "and the clock choice")
        # The time box has the focus again, its first digit chosen: the time is typed anew.
        self.desk.type("0845")
        self.click(self.control(dialog, "OK"))
        self.desk.wait(lambda: not self.dialog_shown(), "the dialog to close")
        text = self.settings()
        for line in ("Exit_Option=A\n", "Time_Display=3\n", "AlarmTime=845\n"):
            self.assertIn(line, text)

    def test_a_failed_save_is_told_once_however_its_message_is_answered(self):
        before = "[Startup]\nExit_Option=C\nTime_Display=1\n"
        bar = self.launch(before)
        # Each way chooses an exit of its own, so that the save at its end shows the choice
        # was kept rather than read again from the file.
        for way, choice, letter in (("mouse", "Restarts Windows", "B"),
                                    ("Return", "Reboots and Starts Win", "A"),
                                    ("Press", "Restarts Windows", "B")):
            with self.subTest(way=way):
                dialog = self.open_dialog(bar)
                unlock = self.lock_settings_folder()
                self.click(self.control(dialog, choice))
                self.click(self.control(dialog, "OK"))
                box = self.desk.message("Kestrel")
                told = self.desk.wait(lambda: self.message_on_the_bus("Kestrel"),
                                      "the message on the bus")
                text = " ".join(self.a11y.name(n) for n in self.a11y.descendants(told))
                for key in ("Exit_Option", "Time_Display", "AlarmTime", "ComPort"):
                    self.assertIn(key, text)
                self.answer(box, "Kestrel", way)
                self.desk.wait(lambda: not self.messages("Kestrel"), "the message to go")
                self.desk.holds(lambda: not self.messages("Kestrel") and self.dialog_shown(),
                                "one message and the dialog open", 2.0)
                self.assertTrue(self.checked(dialog, choice), "the choice is kept")
                self.assertEqual(self.settings(), before, "the file is as it was")

                unlock()
                self.click(self.control(dialog, "OK"))
                self.desk.wait(lambda: not self.dialog_shown(), "the dialog to close")
                self.assertIn(f"Exit_Option={letter}\n", self.settings())
                before = self.settings()
        self.assertIsNone(self.kestrel.poll(), "the program runs on")


if __name__ == "__main__":
    desktop.main()
