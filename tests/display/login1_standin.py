#!/usr/bin/python3
"""A stand-in for systemd-logind on a private bus: it records the requests it receives in a
log file, one per line, and accepts them; --refuse refuses them, and --hold keeps every
answer back until the stand-in gets SIGUSR1, as a password prompt of the policy agent would.
A request that lets the policy agent prompt is logged with " [prompt allowed]".
    login1_standin.py BUS_ADDRESS LOG_FILE [--refuse] [--hold]"""
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SESSION_PATH = "/org/freedesktop/login1/session/_31"
ANSWERED = dict(async_callbacks=("reply", "error"), message_keyword="message")


class Recorder:
    def __init__(self, log, refuse, hold):
        self.log, self.refuse, self.hold = log, refuse, hold
        self.held = []
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, self.release)

    def __call__(self, line, message, reply, error, *result):
        if message.get_allow_interactive_authorization():
            line += " [prompt allowed]"
        with open(self.log, "a") as f:
            f.write(line + "\n")
        if self.refuse:
            answer = lambda: error(dbus.exceptions.DBusException(
                "Interactive authentication required.",
                name="org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"))
        else:
            answer = lambda: reply(*result)
        if self.hold:
            self.held.append(answer)
        else:
            answer()

    def release(self):
        held, self.held = self.held, []
        for answer in held:
            answer()
        with open(self.log, "a") as f:
            f.write("released\n")
        return True


class Manager(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/org/freedesktop/login1")
        self.record = record

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b", **ANSWERED)
    def Reboot(self, interactive, message, reply, error):
        self.record(f"Reboot {bool(interactive)}", message, reply, error)

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="s", **ANSWERED)
    def TerminateSession(self, session_id, message, reply, error):
        self.record(f"TerminateSession {session_id}", message, reply, error)

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)


class Session(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, SESSION_PATH)
        self.record = record

    @dbus.service.method("org.freedesktop.login1.Session", **ANSWERED)
    def Terminate(self, message, reply, error):
        self.record(f"Terminate {SESSION_PATH}", message, reply, error)


def main():
    address, log = sys.argv[1], sys.argv[2]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    record = Recorder(log, "--refuse" in sys.argv, "--hold" in sys.argv)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    objects = [Manager(bus, record), Session(bus, record)]
    with open(log, "a") as f:
        f.write("ready\n")
    GLib.MainLoop().run()
    del name, objects


if __name__ == "__main__":
    main()
