"""The accessibility bus (AT-SPI) of a desktop's session bus, read as a screen reader reads it.
The desktop tests find the program's windows and controls here, by their accessible names, and
click a control where the bus says it is. Needs python3-dbus: a script that imports this under
another Python is run again under Debian's own, which has it."""
import os
import sys

import desktop

try:
    import dbus
except ImportError:
    os.execv(desktop.SYSTEM_PYTHON, [desktop.SYSTEM_PYTHON] + sys.argv)

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
SCREEN_COORDS = 0
# States of AT-SPI's state set, by their bit.
STATE_CHECKED, STATE_ENABLED, STATE_SHOWING = 4, 8, 25
# The accessible name of the bar's button that shows and hides its program buttons.
EXPAND = "Show or hide the program buttons"


class Accessibility:
    """The accessibility bus of a session bus, and the accessible objects of one program."""

    def __init__(self, session_address):
        session = dbus.bus.BusConnection(session_address)
        # Asking for the address starts the accessibility bus.
        address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(
            dbus_interface="org.a11y.Bus")
        self.bus = dbus.bus.BusConnection(address)
        # The registry, which programs join, is started on demand.
        self.bus.activate_name_owner("org.a11y.atspi.Registry")

    def children(self, node):
        return [tuple(c) for c in self.bus.get_object(*node).GetChildren(
            dbus_interface=ACCESSIBLE)]

    def name(self, node):
        return str(self.bus.get_object(*node).Get(ACCESSIBLE, "Name", dbus_interface=PROPERTIES))

    def role(self, node):
        return str(self.bus.get_object(*node).GetRoleName(dbus_interface=ACCESSIBLE))

    def states(self, node):
        """The object's states, as the numbers of their bits."""
        low, high = self.bus.get_object(*node).GetState(dbus_interface=ACCESSIBLE)
        bits = int(low) | int(high) << 32
        return {bit for bit in range(64) if bits >> bit & 1}

    def actions(self, node):
        """The names of the object's actions ("Press", "Toggle", ...)."""
        return [str(a[0]) for a in self.bus.get_object(*node).GetActions(dbus_interface=ACTION)]

    def do_action(self, node, name):
        """Runs the object's action of that name, as a screen reader does."""
        names = [a.lower() for a in self.actions(node)]
        if name.lower() not in names:
            raise AssertionError(f"no action {name!r} among {names}")
        return bool(self.bus.get_object(*node).DoAction(dbus.Int32(names.index(name.lower())),
                                                         dbus_interface=ACTION))

    def extents(self, node):
        """Position and size on the screen."""
        return tuple(int(v) for v in self.bus.get_object(*node).GetExtents(
            dbus.UInt32(SCREEN_COORDS), dbus_interface=COMPONENT))

    def application(self, name, pid=None):
        """The program of that name on the bus; with pid, the one that process runs (an ended
        copy may still be listed for a moment)."""
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        for app in self.children(root):
            try:
                if self.name(app) == name and (pid is None or self.pid(app) == pid):
                    return app
            except dbus.DBusException:
                continue  # a program that has just gone
        return None

    def pid(self, node):
        """The process that serves the object."""
        daemon = self.bus.get_object("org.freedesktop.DBus", "/org/freedesktop/DBus")
        return int(daemon.GetConnectionUnixProcessID(node[0], dbus_interface="org.freedesktop.DBus"))

    def window(self, app, title):
        return next((w for w in self.children(app) if self.name(w) == title), None)

    def descendants(self, node):
        for child in self.children(node):
            yield child
            yield from self.descendants(child)

    def find_named(self, node, name):
        """The first object below node whose name, blanks around it dropped, is name."""
        return next((d for d in self.descendants(node) if self.name(d).strip() == name), None)

    def find(self, node, role, name=None):
        """The first object below node with the role (and the name, when given)."""
        for child in self.children(node):
            try:
                if self.role(child) == role and (name is None or self.name(child) == name):
                    return child
                found = self.find(child, role, name)
            except dbus.DBusException:
                continue
            if found:
                return found
        return None

    def find_all(self, node, role):
        """Every object below node with the role."""
        found = []
        for child in self.children(node):
            try:
                if self.role(child) == role:
                    found.append(child)
                found += self.find_all(child, role)
            except dbus.DBusException:
                continue
        return found


class ScreenReaderTest(desktop.DesktopTest):
    """A desktop test that runs the program with its accessibility on and finds its windows and
    controls as a screen reader does: by their accessible names (a control's caption, or the
    description of a button that shows only a picture). A point to click or to drop on is the
    middle of the place the bus gives for the control, so a control that moves takes the test's
    click with it."""

    def setUp(self):
        super().setUp()
        self.a11y = Accessibility(self.desk.env["DBUS_SESSION_BUS_ADDRESS"])

    def start(self, settings=None, env=None, **extra_env):
        extra_env.setdefault("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1")
        return super().start(settings, env, **extra_env)

    def start_bar(self, settings=None, **extra_env):
        """Starts the program and waits for its bar, on the screen and on the bus; returns the
        process and the bar's X window. The program is then self.app on the bus, and its bar
        self.bar_node."""
        proc, bar = super().start_bar(settings, **extra_env)
        self.on_the_bus(proc)
        return proc, bar

    def on_the_bus(self, proc):
        """Waits for the program that proc runs and for its bar on the bus."""
        self.app = self.desk.wait(lambda: self.a11y.application("kestrel", proc.pid),
                                  "the program on the accessibility bus")
        self.bar_node = self.desk.wait(self.find_bar, "the bar on the accessibility bus")
        return self.bar_node

    def find_bar(self):
        # The bar has no caption: it is the window with the button that expands it.
        return self.first_window(lambda w: self.a11y.find_named(w, EXPAND))

    def first_window(self, test):
        """The program's first window on the bus that passes test, or None."""
        try:
            windows = self.a11y.children(self.app)
        except dbus.DBusException:
            return None
        for window in windows:
            try:
                if test(window):
                    return window
            except dbus.DBusException:
                continue  # a window that went while it was read: the splash, or a message
        return None

    def window(self, title):
        """The program's window of that caption, once it is on the bus."""
        return self.desk.wait(lambda: self.first_window(lambda w: self.a11y.name(w) == title),
                              f"{title!r} on the bus")

    def window_with(self, name, role=None):
        """The program's window that shows a control of that accessible name (and role), for a
        window without a caption."""
        return self.desk.wait(lambda: self.first_window(lambda w: self.showing(w, name, role)),
                              f"the window with {name!r} on the bus")

    def showing(self, node, name, role=None):
        """The control below node of that accessible name (and role) that is on the screen, or
        None."""
        try:
            return next((d for d in self.a11y.descendants(node)
                         if self.a11y.name(d).strip() == name
                         and (role is None or self.a11y.role(d) == role)
                         and STATE_SHOWING in self.a11y.states(d)), None)
        except dbus.DBusException:
            return None  # a window that changed while it was read: read it again

    def control(self, node, name, role=None):
        """Waits for the control below node of that accessible name (and role) to show."""
        return self.desk.wait(lambda: self.showing(node, name, role), f"{name!r} on the bus")

    def bar_control(self, name):
        return self.control(self.bar_node, name)

    def program_button(self, slot):
        """The bar's program button of the slot, 1 to 21."""
        return self.bar_control(f"Program button {slot}")

    def place(self, node):
        """Where the control lies on the screen: x, y, width, height."""
        x, y, w, h = self.a11y.extents(node)
        self.assertGreater(w, 0, f"{self.a11y.name(node)!r} is on the screen")
        self.assertGreater(h, 0, f"{self.a11y.name(node)!r} is on the screen")
        return x, y, w, h

    def inside(self, node, inset=4):
        """The inside of the control on the screen, a few pixels in from its edges."""
        x, y, w, h = self.place(node)
        return x + inset, y + inset, w - 2 * inset, h - 2 * inset

    def point(self, node):
        """The middle of the control on the screen."""
        x, y, w, h = self.place(node)
        return x + w // 2, y + h // 2

    def click(self, node):
        self.desk.click(*self.point(node))

    def right_click(self, node):
        x, y = self.point(node)
        self.desk.run(["xdotool", "mousemove", str(x), str(y), "click", "3"], check=True)
