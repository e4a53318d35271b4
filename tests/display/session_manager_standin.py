#!/usr/bin/python3
"""A stand-in for a desktop's session manager on a session bus: it takes the desktop's bus
names, records each request it receives in a log file, one per line ("Logout 0"), and accepts
it. MATE's manager serves GNOME's interface without its Reboot.
    session_manager_standin.py BUS_ADDRESS LOG_FILE gnome|mate|kde|xfce|lxqt"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Recorder:
    def __init__(self, log):
        self.log = log

    def __call__(self, *words):
        with open(self.log, "a") as f:
            f.write(" ".join(str(w) for w in words) + "\n")


def gnome(bus, record, with_reboot):
    class Manager(dbus.service.Object):
        @dbus.service.method("org.gnome.SessionManager", in_signature="u")
        def Logout(self, mode):
            record("Logout", int(mode))

        @dbus.service.method("org.gnome.SessionManager")
        def Shutdown(self):
            record("Shutdown")

    if with_reboot:
        class Manager(Manager):  # noqa: F811 - GNOME's has Reboot, MATE's does not
            @dbus.service.method("org.gnome.SessionManager")
            def Reboot(self):
                record("Reboot")

    return [Manager(bus, "/org/gnome/SessionManager")], ["org.gnome.SessionManager"]


def kde(bus, record):
    class Server(dbus.service.Object):
        @dbus.service.method("org.kde.KSMServerInterface", in_signature="iii")
        def logout(self, confirm, kind, mode):
            record("ksmserver.logout", int(confirm), int(kind), int(mode))

    class Prompt(dbus.service.Object):
        @dbus.service.method("org.kde.LogoutPrompt")
        def promptLogout(self):
            record("promptLogout")

        @dbus.service.method("org.kde.LogoutPrompt")
        def promptReboot(self):
            record("promptReboot")

    return ([Server(bus, "/KSMServer"), Prompt(bus, "/LogoutPrompt")],
            ["org.kde.ksmserver", "org.kde.LogoutPrompt"])


def xfce(bus, record):
    class Manager(dbus.service.Object):
        @dbus.service.method("org.xfce.Session.Manager", in_signature="bb")
        def Logout(self, show_dialog, allow_save):
            record("Logout", bool(show_dialog), bool(allow_save))

    return [Manager(bus, "/org/xfce/SessionManager")], ["org.xfce.SessionManager"]


def lxqt(bus, record):
    class Session(dbus.service.Object):
        @dbus.service.method("org.lxqt.session")
        def logout(self):
            record("logout")

        @dbus.service.method("org.lxqt.session")
        def reboot(self):
            record("reboot")

    return [Session(bus, "/LXQtSession")], ["org.lxqt.session"]


def main():
    address, log, desktop = sys.argv[1:4]
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    record = Recorder(log)
    bus = dbus.bus.BusConnection(address)
    objects, names = {
        "gnome": lambda: gnome(bus, record, True),
        "mate": lambda: gnome(bus, record, False),
        "kde": lambda: kde(bus, record),
        "xfce": lambda: xfce(bus, record),
        "lxqt": lambda: lxqt(bus, record),
    }[desktop]()
    held = [dbus.service.BusName(name, bus) for name in names]
    record("ready")
    GLib.MainLoop().run()
    del held, objects


if __name__ == "__main__":
    main()
