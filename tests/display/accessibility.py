"""The accessibility bus (AT-SPI) of a desktop's session bus, read as a screen reader reads it.
The desktop tests find the program's windows and controls here. Needs python3-dbus (the test
scripts run under Debian's own Python, which has it)."""
import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
ACTION = "org.a11y.atspi.Action"
COMPONENT = "org.a11y.atspi.Component"
PROPERTIES = "org.freedesktop.DBus.Properties"
SCREEN_COORDS = 0
# States of AT-SPI's state set, by their bit.
STATE_CHECKED, STATE_SHOWING = 4, 25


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

    def application(self, name):
        root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        return next((app for app in self.children(root) if self.name(app) == name), None)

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
