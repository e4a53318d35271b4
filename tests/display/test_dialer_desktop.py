#!/usr/bin/env python3
"""The dialer on a real desktop and a real serial line: a click on "Home" in the address list
opens the dialer with the entry's home number, and "Dial" sends the modem the dial command
through COM1, a link to one end of a socat pseudo-terminal pair. The test reads the other end
as the modem would."""
import os
import select
import subprocess
import time

import desktop
from desktop import DesktopTest, twips

DIAL = b"ATDT555-1234\r"
LIST_CAPTION = '"ZuvuRida.."'


def field(text, width):
    return text.encode("cp1252").ljust(width, b" ")[:width]


def record(first, last, home):
    return (field(first, 15) + field(last, 20) + field("1 Main Street", 35)
            + field("Springfield", 30) + field("IL", 2) + field("62701", 8)
            + field(home, 20) + field("", 20) + field("", 20) + field("", 20))


class DialerOnTheDesktop(DesktopTest):
    def setUp(self):
        super().setUp()
        config = self.desk.env["XDG_CONFIG_HOME"]
        os.makedirs(os.path.join(config, "kestrel"))
        com1 = os.path.join(config, "kestrel", "com1")
        modem = os.path.join(self.desk.tmp, "modem")
        self.desk.spawn(["socat", f"pty,raw,echo=0,link={com1}", f"pty,raw,echo=0,link={modem}"])
        self.desk.wait(lambda: os.path.exists(com1) and os.path.exists(modem),
                       "socat's pseudo-terminals")
        self.reader = os.open(modem, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, self.reader)

        data = os.path.join(self.desk.env["XDG_DATA_HOME"], "kestrel")
        os.makedirs(data)
        for name in ("address.yel", "address.whi"):
            with open(os.path.join(data, name), "wb") as f:
                f.write(record("Ada", "Lovelace", "555-1234"))

    def read_modem(self, count):
        got = b""
        end = time.monotonic() + desktop.WAIT
        while len(got) < count and time.monotonic() < end:
            ready, _, _ = select.select([self.reader], [], [], max(0.0, end - time.monotonic()))
            if ready:
                try:
                    got += os.read(self.reader, 4096)
                except BlockingIOError:
                    pass
        return got

    def window(self, what, test):
        """The program's window that passes test, once it is mapped."""
        return self.desk.wait(lambda: next((w for w in self.desk.windows() if test(w)), None),
                              what)

    def test_home_in_the_address_list_dials_the_number_on_the_serial_line(self):
        _, bar = self.start_bar("[Startup]\nComPort=COM1\n")
        # The bar is one caption high, as high as the caption bar the address list draws.
        caption = self.desk.geometry(bar)[3]
        self.click_bar(bar, 6930, inset=20)

        # The address list draws its caption bar inside a frame of one pixel; "Home" lies on
        # the picture panel at (2730, 1470), the panel at (210, 0).
        listing = self.window("the address list",
                              lambda w: self.desk.prop(w, "WM_NAME") == LIST_CAPTION)
        lx, ly, _, _ = self.desk.geometry(listing)
        self.desk.click(lx + 1 + twips(210 + 2730 + 750 / 2),
                        ly + 1 + caption + twips(1470 + 330 / 2))

        # The dialer: 2325 x 1320 twips, centred, without a caption bar, in a one-pixel frame.
        dialer = self.window("the dialer", lambda w: w != listing)
        dx, dy, dw, dh = self.desk.geometry(dialer)
        self.assertEqual((dw, dh), (twips(2325), twips(1320)))
        self.assertAlmostEqual(dx + dw / 2, self.width / 2, delta=4, msg="centred across")
        self.assertAlmostEqual(dy + dh / 2, self.height / 2, delta=4, msg="centred down")

        self.desk.click(dx + 1 + twips(105 + 2115 / 2), dy + 1 + twips(525 + 330 / 2))
        self.assertEqual(self.read_modem(len(DIAL)), DIAL)

        # "Talk" lets go of the modem and closes the dialer; the address list stays.
        self.desk.click(dx + 1 + twips(210 + 960 / 2), dy + 1 + twips(945 + 240 / 2))
        self.desk.wait(lambda: dialer not in self.desk.windows(), "the dialer to close")
        self.assertIn(listing, self.desk.windows())


if __name__ == "__main__":
    desktop.main()
