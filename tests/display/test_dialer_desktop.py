#!/usr/bin/env python3
"""The dialer on a real desktop and a real serial line: a click on "Home" in the address list
opens the dialer with the entry's home number, and "Dial" sends the modem the dial command
through COM1, a link to one end of a socat pseudo-terminal pair. The test reads the other end
as the modem would."""
import os
import select
import subprocess
import sys
import time
import unittest

from desktop import Desktop

KESTREL = None
TWIPS_PER_PIXEL = 15  # Xvfb reports 96 dots per inch
WIDTH, HEIGHT = 1024, 768
DIAL = b"ATDT555-1234\r"


def px(twips):
    return round(twips / TWIPS_PER_PIXEL)


def field(text, width):
    return text.encode("cp1252").ljust(width, b" ")[:width]


def record(first, last, home):
    return (field(first, 15) + field(last, 20) + field("1 Main Street", 35)
            + field("Springfield", 30) + field("IL", 2) + field("62701", 8)
            + field(home, 20) + field("", 20) + field("", 20) + field("", 20))


class DialerOnTheDesktop(unittest.TestCase):
    def setUp(self):
        self.desk = Desktop(WIDTH, HEIGHT).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)
        config = self.desk.env["XDG_CONFIG_HOME"]
        os.makedirs(os.path.join(config, "kestrel"))
        self.com1 = os.path.join(config, "kestrel", "com1")
        self.modem = os.path.join(self.desk.tmp, "modem")
        socat = subprocess.Popen(
            ["socat", f"pty,raw,echo=0,link={self.com1}", f"pty,raw,echo=0,link={self.modem}"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.desk.procs.append(socat)
        self.desk.wait(lambda: os.path.exists(self.com1) and os.path.exists(self.modem),
                       "socat's pseudo-terminals")
        self.reader = os.open(self.modem, os.O_RDONLY | os.O_NOCTTY | os.O_NONBLOCK)
        self.addCleanup(os.close, self.reader)

        self.desk.write_settings("[Startup]\nComPort=COM1\n")
        data = os.path.join(self.desk.env["XDG_DATA_HOME"], "kestrel")
        os.makedirs(data)
        book = record("Ada", "Lovelace", "555-1234")
        for name in ("address.yel", "address.whi"):
            with open(os.path.join(data, name), "wb") as f:
                f.write(book)

    def read_modem(self, count, timeout=15.0):
        got = b""
        end = time.monotonic() + timeout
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
                              what, timeout=20)

    def test_home_in_the_address_list_dials_the_number_on_the_serial_line(self):
        self.desk.kestrel(KESTREL)
        bar = self.desk.bar()
        x, y, w, h = self.desk.geometry(bar)
        # The bar is one caption high: its height is the caption bar's that the address list
        # draws for itself.
        caption = h
        sx = w * 1.0085 / 11115  # pixels per design twip across the bar
        self.desk.click(x + 1 + round((6930 + 540 / 2) * sx), max(y, 0) + h // 2)

        # The address list draws its own caption bar in a one-pixel frame.
        listing = self.window("the address list",
                              lambda w: self.desk.prop(w, "WM_NAME") == '"ZuvuRida.."')
        lx, ly, _, _ = self.desk.geometry(listing)
        # "Home" lies on the picture panel at (2730, 1470), the panel at (210, 0).
        self.desk.click(lx + 1 + px(210 + 2730 + 750 / 2), ly + 1 + caption + px(1470 + 330 / 2))

        # The dialer: 2325 x 1320 twips, no caption bar, a one-pixel frame.
        dialer = self.window("the dialer", lambda w: w != listing)
        dx, dy, dw, dh = self.desk.geometry(dialer)
        self.assertEqual((dw, dh), (px(2325), px(1320)))
        self.assertAlmostEqual(dx + dw / 2, WIDTH / 2, delta=4, msg="centred across")
        self.assertAlmostEqual(dy + dh / 2, HEIGHT / 2, delta=4, msg="centred down")

        self.desk.click(dx + 1 + px(105 + 2115 / 2), dy + 1 + px(525 + 330 / 2))
        self.assertEqual(self.read_modem(len(DIAL)), DIAL)

        # "Talk" lets go of the modem and closes the dialer; the address list stays.
        self.desk.click(dx + 1 + px(210 + 960 / 2), dy + 1 + px(945 + 240 / 2))
        self.desk.wait(lambda: dialer not in self.desk.windows(), "the dialer to close")
        self.assertIn(listing, self.desk.windows())


if __name__ == "__main__":
    KESTREL = sys.argv.pop(1)
    unittest.main(verbosity=2)
