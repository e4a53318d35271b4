#!/usr/bin/env python3
"""The program as a screen reader meets it on a real desktop, over the accessibility bus
(AT-SPI): option buttons and check boxes tell their kind and whether they are chosen, the icon
previews of the program setup dialog are named after their icons, and the items of the bar's
popup menu run when they are pressed, closing the popup as a click does."""
import os

import desktop
from accessibility import EXPAND, STATE_CHECKED, STATE_SHOWING, ScreenReaderTest

import dbus  # after accessibility, which makes sure the Python running this has it


class ScreenReader(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.desk.env["LANG"] = "C.UTF-8"

    def launch(self, settings):
        self.kestrel, self.bar = self.start_bar(settings)
        return self.bar_node

    def shown(self, title):
        return self.desk.search("--onlyvisible", "--name", f"^{title}$")

    def expand(self):
        self.click(self.bar_control(EXPAND))
        self.desk.wait(lambda: self.desk.geometry(self.bar)[3] > 2 * self.collapsed_height,
                       "the bar to expand")

    def right_click_program_button(self, slot):
        """Opens the bar's popup on a program button; returns the popup as the bus shows it."""
        button = self.program_button(slot)

        def showing():
            # The popup belongs to the hidden window that carries the menu.
            carrier = self.a11y.window(self.app, "Form6")
            return carrier and next((p for p in self.a11y.find_all(carrier, "popup menu")
                                     if STATE_SHOWING in self.a11y.states(p)), None)

        def right_click():
            # A popup opened while the window manager still moves the focus from a window that
            # just closed closes again at once; the hand clicks once more, as a user would.
            self.right_click(button)
            try:
                return self.desk.wait(showing, "the popup to show", 3)
            except AssertionError:
                return None
        return self.desk.wait(right_click, "the popup to show")

    def press_in_popup(self, popup, name):
        # An item of a submenu that is not open is pressed from off the screen.
        item = self.desk.wait(lambda: self.a11y.find_named(popup, name), f"{name!r} in the popup")
        self.assertEqual(self.a11y.role(item), "menu item")
        self.a11y.do_action(item, "Press")

        def closed():
            try:
                return STATE_SHOWING not in self.a11y.states(popup)
            except dbus.DBusException:
                return True  # gone with the program
        self.desk.wait(closed, "the popup to close")

    def test_option_buttons_and_check_boxes_tell_their_kind_and_choice(self):
        bar = self.launch("[Startup]\nExit_Option=B\nTime_Display=1\n")
        self.click(self.control(bar, "?"))
        dialog = self.window("Utility")
        expected = [("Reboots and Starts Win", "radio button", False),
                    ("Restarts Windows", "radio button", True),
                    ("Exits Windows", "radio button", False),
                    ("12:00 PM", "radio button", True),
                    ("DAY MON 31", "radio button", False),
                    ("24:00:00", "radio button", False),
                    ("PM", "check box", False)]
        self.desk.wait(lambda: STATE_CHECKED in self.a11y.states(
            self.control(dialog, "Restarts Windows")), "the dialog to show the stored exit")
        for name, role, checked in expected:
            node = self.control(dialog, name)
            self.assertEqual(self.a11y.role(node), role, name)
            self.assertEqual(STATE_CHECKED in self.a11y.states(node), checked, name)

        # A click chooses, and the choice is heard; a screen reader's Toggle ticks the box.
        self.click(self.control(dialog, "24:00:00"))
        self.desk.wait(lambda: STATE_CHECKED in self.a11y.states(self.control(dialog, "24:00:00")),
                       "the clicked option to be chosen")
        self.assertNotIn(STATE_CHECKED, self.a11y.states(self.control(dialog, "12:00 PM")))
        self.a11y.do_action(self.control(dialog, "PM"), "Toggle")
        self.desk.wait(lambda: STATE_CHECKED in self.a11y.states(self.control(dialog, "PM")),
                       "the PM box ticked")

    def test_popup_items_run_when_pressed_and_the_previews_are_named(self):
        tool = os.path.join(self.desk.tmp, "tool")
        with open(tool, "w") as f:
            f.write("#!/bin/sh\n")
        os.chmod(tool, 0o755)
        self.launch(f"[Program Icons]\nIcon_4={tool}|1|TOOL|\n")
        self.collapsed_height = self.desk.geometry(self.bar)[3]
        self.expand()

        self.press_in_popup(self.right_click_program_button(4), "Setup")
        self.desk.wait(lambda: self.shown("Utility"), "the setup dialog")
        self.a11y.do_action(self.control(self.window("Utility"), "Cancel"), "Press")
        self.desk.wait(lambda: not self.shown("Utility"), "the setup dialog to close")

        self.desk.wait(lambda: self.desk.geometry(self.bar)[3] > 2 * self.collapsed_height,
                       "the bar still expanded")
        self.press_in_popup(self.right_click_program_button(4), "Edit Item")
        self.desk.wait(lambda: self.shown("Setup your Programs"), "the program setup dialog")
        form = self.window("Setup your Programs")
        for n in range(1, 5):
            self.control(form, f"Icon {n}")
        self.a11y.do_action(self.control(form, "Cancel"), "Press")
        self.desk.wait(lambda: not self.shown("Setup your Programs"), "the dialog to close")

        self.expand()
        self.press_in_popup(self.right_click_program_button(4), "Exit")
        self.desk.wait(lambda: self.kestrel.poll() is not None, "the program to end")


if __name__ == "__main__":
    desktop.main()
