#!/usr/bin/env python3
"""The dialer on a real desktop and a real serial line: a click on "Home" in the address list
opens the dialer with the entry's home number, and "Dial" sends the modem the dial command
through COM1, a link to one end of a socat pseudo-terminal pair. The test reads the other end
as the modem would. The port is shared with other serial programs through the lock files in
/run/lock: one another program holds is left to it, and the program's own goes with the port,
also when the session ends. The buttons are found over the accessibility bus."""
import os
import select
import signal
import subprocess
import time

import desktop
from accessibility import STATE_ENABLED, ScreenReaderTest
from desktop import twips

DIAL = b"ATDT555-1234\r"
LIST_TITLE = "ZuvuRida.."


def field(text, width):
    return text.encode("cp1252").ljust(width, b" ")[:width]


def record(first, last, home):
    return (field(first, 15) + field(last, 20) + field("1 Main Street", 35)
            + field("Springfield", 30) + field("IL", 2) + field("62701", 8)
            + field(home, 20) + field("", 20) + field("", 20) + field("", 20))


class DialerOnTheDesktop(ScreenReaderTest):
    def setUp(self):
        super().setUp()
        config = self.desk.env["XDG_CONFIG_HOME"]
        os.makedirs(os.path.join(config, "kestrel"))
        com1 = self.com1 = os.path.join(config, "kestrel", "com1")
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

    def start(self, *args, **kwargs):
        self.kestrel = super().start(*args, **kwargs)
        return self.kestrel

    def read_modem(self, count, timeout=desktop.WAIT):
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

    def mapped(self, what, test):
        """The program's window that passes test, once it is mapped."""
        return self.desk.wait(lambda: next((w for w in self.desk.windows() if test(w)), None),
                              what)

    def open_dialer(self):
        """Opens the address list from the bar and the dialer from its "Home" button; returns
        the list's window, the dialer's window and the dialer on the bus."""
        self.click(self.bar_control("Address book"))
        listing = self.mapped("the address list",
                              lambda w: self.desk.prop(w, "WM_NAME") == f'"{LIST_TITLE}"')
        self.click(self.control(self.window(LIST_TITLE), "Home", "push button"))
        # The dialer has no caption: it is the window with the "Dial" button.
        dialer = self.mapped("the dialer", lambda w: w != listing)
        return listing, dialer, self.window_with("Dial", "push button")

    def press_dial(self, dialer):
        self.click(self.control(dialer, "Dial", "push button"))

    def lock_file(self):
        """The lock file serial programs make for the modem's device."""
        device = os.path.realpath(self.com1)
        name = device[len("/dev/"):] if device.startswith("/dev/") else device
        return os.path.join("/run/lock", "LCK.." + name.replace("/", "_"))

    def test_home_in_the_address_list_dials_the_number_on_the_serial_line(self):
        self.start_bar("[Startup]\nComPort=COM1\n")
        listing, dialer, on_the_bus = self.open_dialer()
        # The dialer: 2325 x 1320 twips, centred, without a caption bar.
        dx, dy, dw, dh = self.desk.geometry(dialer)
        self.assertEqual((dw, dh), (twips(2325), twips(1320)))
        self.assertAlmostEqual(dx + dw / 2, self.width / 2, delta=4, msg="centred across")
        self.assertAlmostEqual(dy + dh / 2, self.height / 2, delta=4, msg="centred down")

        self.press_dial(on_the_bus)
        self.assertEqual(self.read_modem(len(DIAL)), DIAL)
        with open(self.lock_file(), "rb") as f:
            self.assertTrue(f.read().startswith(b"%10d\n" % self.kestrel.pid),
                            "the port is locked in the form serial programs read")

        # "Talk", which the dial makes available, lets go of the modem and closes the dialer;
        # the address list stays.
        talk = self.control(on_the_bus, "Talk", "push button")
        self.desk.wait(lambda: STATE_ENABLED in self.a11y.states(talk), "Talk to be available")
        self.click(talk)
        self.desk.wait(lambda: dialer not in self.desk.windows(), "the dialer to close")
        self.assertIn(listing, self.desk.windows())
        self.assertFalse(os.path.exists(self.lock_file()), "the lock goes with the port")

    def test_a_port_another_program_has_locked_is_left_to_it(self):
        # A serial terminal that holds the modem: its lock names its own process.
        holder = subprocess.Popen(
            ["sh", "-c", 'printf "%10d\\n" $$ > "$1" && exec sleep 600', "sh", self.lock_file()])
        self.addCleanup(holder.wait)
        self.addCleanup(holder.kill)
        self.desk.wait(lambda: os.path.exists(self.lock_file())
                       and os.path.getsize(self.lock_file()) == 11, "the other program's lock")
        self.addCleanup(os.remove, self.lock_file())
        with open(self.lock_file(), "rb") as f:
            theirs = f.read()
        self.assertEqual(theirs, b"%10d\n" % holder.pid)

        self.start_bar("[Startup]\nComPort=COM1\n")
        _, _, dialer = self.open_dialer()
        self.press_dial(dialer)
        self.desk.message("Kestrel")
        self.assertEqual(self.read_modem(1, timeout=1), b"", "nothing reaches the modem")
        with open(self.lock_file(), "rb") as f:
            self.assertEqual(f.read(), theirs, "the other program's lock is left as it was")

    def test_the_end_of_the_session_lets_go_of_the_port(self):
        for signal_name in ("SIGTERM", "SIGHUP"):
            with self.subTest(signal_name):
                self.start_bar("[Startup]\nComPort=COM1\n")
                _, _, dialer = self.open_dialer()
                self.press_dial(dialer)
                self.assertEqual(self.read_modem(len(DIAL)), DIAL)
                self.assertTrue(os.path.exists(self.lock_file()))

                self.kestrel.send_signal(getattr(signal, signal_name))
                self.assertEqual(self.kestrel.wait(timeout=desktop.WAIT), 0,
                                 "the program ends cleanly")
                self.assertFalse(os.path.exists(self.lock_file()), "its lock is removed")
                self.desk.wait(lambda: not self.desk.windows() and not self.desk.docks(),
                               "the program's windows to go")

if __name__ == "__main__":
    desktop.main()
