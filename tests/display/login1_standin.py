#!/usr/bin/python3
"""A stand-in for systemd-logind on a private bus: it records the requests it receives in a
log file, one per line, and accepts them, or refuses them when started with --refuse.
    login1_standin.py BUS_ADDRESS LOG_FILE [--refuse]"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SESSION_PATH = "/org/freedesktop/login1/session/_31"


class Recorder:
    def __init__(self, log, refuse):
        self.log, self.refuse = log, refuse

    def __call__(self, line):
        with open(self.log, "a") as f:
            f.write(line + "\n")
        if self.refuse:
            raise dbus.exceptions.DBusException(
                "Interactive authentication required.",
                name="org.freedesktop.DBus.Error.InteractiveAuthorizationRequired")


class Manager(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/org/freedesktop/login1")
        self.record = record

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="b")
    def Reboot(self, interactive):
        self.record(f"Reboot {bool(interactive)}")

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="s")
    def TerminateSession(self, session_id):
        self.record(f"TerminateSession {session_id}")

    @dbus.service.method("org.freedesktop.login1.Manager", in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        return dbus.ObjectPath(SESSION_PATH)


class Session(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, SESSION_PATH)
        self.record = record

    @dbus.service.method("org.freedesktop.login1.Session")
    def Terminate(self):
        self.record(f"Terminate {SESSION_PATH}")


def main():
    address, log = sys.argv[1], sys.argv[2]
    record = Recorder(log, "--refuse" in sys.argv)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    name = dbus.service.BusName("org.freedesktop.login1", bus)
    objects = [Manager(bus, record), Session(bus, record)]
    with open(log, "a") as f:
        f.write("ready\n")
    GLib.MainLoop().run()
    del name, objects


if __name__ == "__main__":
    main()
