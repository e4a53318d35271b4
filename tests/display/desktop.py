"""A real X desktop for tests: Xvfb with openbox, a fresh profile, and helpers that read
what the window manager sees (xprop, xwininfo) and act like a user (xdotool)."""
import os
import re
import shutil
import subprocess
import tempfile
import time


class Desktop:
    def __init__(self, width=1024, height=768):
        self.width, self.height = width, height
        self.procs = []

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="kestrel-desktop-")
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.width}x{self.height}x24", "-nolisten", "tcp"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_fd)
        self.procs.append(xvfb)
        number = b""
        while not number.endswith(b"\n"):
            chunk = os.read(read_fd, 16)
            if not chunk:
                raise RuntimeError("Xvfb did not start")
            number += chunk
        os.close(read_fd)
        self.env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS"):
            self.env.pop(name, None)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        for name, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_RUNTIME_DIR", "run"), ("HOME", "home")):
            path = os.path.join(self.tmp, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[name] = path
        # One session bus for everything on this desktop, ended with it: Qt programs without
        # a bus would start their own that outlive them.
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True, env=self.env)
        self.procs.append(bus)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = bus.stdout.readline().strip()
        self.procs.append(self.spawn(["openbox"]))
        self.wait(lambda: "_NET_SUPPORTING_WM_CHECK(WINDOW)" in self.run(
            ["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]), "openbox to start")
        return self

    def __exit__(self, *exc):
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    p.kill()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def spawn(self, argv, **kw):
        p = subprocess.Popen(argv, env=self.env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, **kw)
        self.procs.append(p)
        return p

    def run(self, argv, check=False):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=20)
        if check and r.returncode != 0:
            raise RuntimeError(f"{argv} failed: {r.stderr}")
        return r.stdout

    def kestrel(self, program):
        return self.spawn([program])

    @staticmethod
    def wait(predicate, what, timeout=10.0):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = predicate()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError(f"timed out waiting for {what}")

    # What the window manager sees.
    def search(self, *args):
        out = self.run(["xdotool", "search"] + list(args))
        return [int(w) for w in out.split()]

    def prop(self, window, name):
        out = self.run(["xprop", "-id", str(window), name])
        if "not found" in out or "no such atom" in out:
            return None
        return out.split("=", 1)[1].strip() if "=" in out else None

    def cardinals(self, window, name):
        value = self.prop(window, name)
        return [int(v) for v in value.split(",")] if value else None

    def geometry(self, window):
        """Absolute position and size of the window itself (not its frame)."""
        out = self.run(["xwininfo", "-id", str(window)])
        get = lambda key: int(re.search(key + r":\s+(-?\d+)", out).group(1))
        return (get("Absolute upper-left X"), get("Absolute upper-left Y"),
                get("Width"), get("Height"))

    def frame_geometry(self, window):
        """Position and size including the window manager's frame."""
        x, y, w, h = self.geometry(window)
        extents = self.cardinals(window, "_NET_FRAME_EXTENTS") or [0, 0, 0, 0]
        left, right, top, bottom = extents
        return x - left, y - top, w + left + right, h + top + bottom

    def is_viewable(self, window):
        return "IsViewable" in self.run(["xwininfo", "-id", str(window)])

    def stacking(self):
        value = self.run(["xprop", "-root", "_NET_CLIENT_LIST_STACKING"])
        return [int(w, 16) for w in re.findall(r"0x[0-9a-f]+", value)]

    def docks(self, wm_class="kestrel"):
        return [w for w in self.search("--class", wm_class)
                if "_NET_WM_WINDOW_TYPE_DOCK" in (self.prop(w, "_NET_WM_WINDOW_TYPE") or "")
                and self.is_viewable(w)]

    def bar(self):
        return self.wait(lambda: (self.docks() or [None])[0], "the bar to be mapped")

    def xterm(self, title="xterm"):
        before = set(self.search("--class", "xterm"))
        self.spawn(["xterm", "-T", title, "-geometry", "80x24+100+200"])
        return self.wait(lambda: next((w for w in self.search("--onlyvisible", "--class", "xterm")
                                       if w not in before), None), "xterm")

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

    def write_settings(self, text):
        """Writes the program's settings file, before the program starts."""
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "Kestrel.ini"), "w") as f:
            f.write(text)

    def active_window(self):
        match = re.search(r"0x[0-9a-f]+", self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        return int(match.group(0), 16) if match else 0

    def windows(self, wm_class="kestrel"):
        """Viewable windows of the class other than docks: the program's windows beside the bar."""
        return [w for w in self.search("--class", wm_class)
                if self.is_viewable(w)
                and "_NET_WM_WINDOW_TYPE_DOCK" not in (self.prop(w, "_NET_WM_WINDOW_TYPE") or "")]
