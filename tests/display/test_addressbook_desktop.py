#!/usr/bin/env python3
"""The address book on a real desktop: the bar's address-book button opens the list, "Add New"
opens the edit window, an entry typed there and saved with "Yellow Pages" shows in the list,
which has switched to the Yellow Pages, and the book file holds one record of 190 bytes. The
windows are found as a screen reader finds them, over the accessibility bus, and used with
the mouse and the keyboard."""
import os

import desktop
from accessibility import ScreenReaderTest


class AddressBookOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        self.desk.env["LANG"] = "C.UTF-8"
        self.kestrel, self.bar = self.start_bar()
        self.books = os.path.join(self.desk.env["XDG_DATA_HOME"], "kestrel")

    def open_window(self, title):
        window = self.window(title)
        self.desk.wait(lambda: self.desk.search("--onlyvisible", "--name", title),
                       f"{title} to be mapped")
        return window

    def type_keys(self, *keys):
        for key in keys:
            if key.startswith("<") and key.endswith(">"):
                self.desk.run(["xdotool", "key", "--clearmodifiers", key[1:-1]], check=True)
            else:
                self.desk.run(["xdotool", "type", "--delay", "20", key], check=True)

    def test_an_entry_typed_in_and_saved_into_the_yellow_pages(self):
        self.click(self.bar_control("Address book"))
        listing = self.open_window("ZuvuRida..")
        self.desk.wait(lambda: self.a11y.find(listing, "push button", "Yellow Pages"),
                       "the book switch showing the White Pages")
        self.assertIsNotNone(self.a11y.find(listing, "list item", " No Records "))

        self.click(self.control(listing, "Add New", "push button"))
        edit = self.open_window("Insert/Edit Addresses")
        self.click(self.control(edit, "First Name", "text"))
        # Enter walks from box to box; State and Zip come out in capitals.
        self.type_keys("Ada", "<Return>", "Lovelace", "<Return>", "12 Analytical Way",
                       "<Return>", "London", "<Return>", "uk", "<Return>", "w1a 1aa", "<Return>",
                       "020-7946-0001")
        self.click(self.control(edit, "Yellow Pages", "push button"))

        book = os.path.join(self.books, "address.yel")
        self.desk.wait(lambda: os.path.exists(book) and os.path.getsize(book) == 190,
                       "one record in the Yellow Pages")
        with open(book, "rb") as f:
            record = f.read()
        self.assertEqual(record[0:15], b"Ada".ljust(15))
        self.assertEqual(record[15:35], b"Lovelace".ljust(20))
        self.assertEqual(record[35:70], b"12 Analytical Way".ljust(35))
        self.assertEqual(record[70:100], b"London".ljust(30))
        self.assertEqual(record[100:102], b"UK")
        self.assertEqual(record[102:110], b"W1A 1AA".ljust(8))
        self.assertEqual(record[110:130], b"020-7946-0001".ljust(20))
        self.assertEqual(record[130:190], b" " * 60)
        # The list opened the White Pages, which made them, empty; nothing went into them.
        self.assertEqual(os.path.getsize(os.path.join(self.books, "address.whi")), 0)

        self.desk.wait(lambda: not self.desk.search("--onlyvisible", "--name", "Insert/Edit"),
                       "the edit window to close")
        # The list shows the Yellow Pages now, with the new entry picked.
        self.desk.wait(lambda: self.a11y.find(listing, "push button", "White Pages"),
                       "the list to switch to the Yellow Pages")
        entry = self.desk.wait(
            lambda: next((item for item in self.a11y.find_all(listing, "list item")
                          if self.a11y.name(item).startswith("Ada")), None),
            "the entry in the list")
        self.assertIn("Lovelace", self.a11y.name(entry))
        self.assertTrue(self.a11y.name(entry).endswith("|1"))
        self.desk.wait(lambda: self.a11y.find(listing, "label", "020-7946-0001"),
                       "the home number on the panel")


if __name__ == "__main__":
    desktop.main()
