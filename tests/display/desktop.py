"""A real X desktop for tests: Xvfb with a window manager (openbox unless a test asks for
another), a fresh profile, and helpers that read what the window manager sees (xprop,
xwininfo) and act like a user (xdotool).

The machine running the tests may be busy: every wait is for a condition, with a bound far
above what an idle machine needs, and no check compares readings taken at two moments.

A test script derives its cases from DesktopTest (or from accessibility.ScreenReaderTest, which
finds the program's controls by their accessible names) and ends with desktop.main(); it is
run with the program's path as its first argument."""
import os
import re
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

TWIPS_PER_PIXEL = 15  # Xvfb reports 96 dots per inch
WAIT = 30.0  # seconds: the bound of a wait for something that takes a moment when idle
HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_PYTHON = "/usr/bin/python3"  # Debian's, which has python3-dbus and python3-gi


def twips(value):
    """Twips as pixels, for the places and sizes of windows (their controls are found by name,
    over the accessibility bus: see accessibility.py)."""
    return round(value / TWIPS_PER_PIXEL)


def colour_count(shot, rect, colour):
    """How many pixels of the screenshot inside rect have the colour ("#RRGGBB")."""
    x, y, w, h = rect
    out = subprocess.run(["convert", shot, "-crop", f"{w}x{h}+{x}+{y}", "-format", "%c",
                          "histogram:info:-"], capture_output=True, text=True).stdout
    return sum(int(line.split(":")[0]) for line in out.splitlines()
               if colour.lower() in line.lower())


def helper(name):
    """A helper program built beside the tests (its path is in KESTREL_<NAME>)."""
    path = os.environ.get("KESTREL_" + name.upper())
    if not path:
        raise RuntimeError(f"KESTREL_{name.upper()} does not name the {name} helper")
    return path


class FakeClock:
    """The program's wall clock, set by the test (libfaketime): the test says what time it
    is, and the clock runs on from there. Timers keep the real monotonic clock."""
    LIBRARY = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1"

    def __init__(self, folder):
        self.file = os.path.join(folder, "faketime.rc")

    def set(self, when):
        """Sets the clock to a local datetime."""
        offset = round(time.mktime(when.timetuple()) - time.time())
        with open(self.file + ".new", "w") as f:
            f.write(f"{offset:+d}\n")
        os.replace(self.file + ".new", self.file)

    @staticmethod
    def forget(pid):
        """Removes what the library shares with a process's children: a program ended by a
        signal leaves it behind."""
        for name in (f"faketime_shm_{pid}", f"sem.faketime_sem_{pid}"):
            try:
                os.unlink(os.path.join("/dev/shm", name))
            except FileNotFoundError:
                pass

    def env(self):
        # File times stay true: with faked ones the program would find the shared font
        # caches stale and write them anew, and every other program on the machine then
        # finds them stale in turn.
        # A program built with AddressSanitizer wants its runtime first; it works with this
        # library loaded before it.
        asan = ":".join(filter(None, [os.environ.get("ASAN_OPTIONS"),
                                      "verify_asan_link_order=0"]))
        return {"LD_PRELOAD": self.LIBRARY, "FAKETIME_TIMESTAMP_FILE": self.file,
                "FAKETIME_NO_CACHE": "1", "FAKETIME_DONT_FAKE_MONOTONIC": "1",
                "NO_FAKE_STAT": "1", "ASAN_OPTIONS": asan}


class WindowManager:
    """A window manager started so that the desktop knows when it is ready: one that has only
    just named its check window on the root (_NET_SUPPORTING_WM_CHECK) may still drop a map
    request for good. Each says it in its own way: a command run once it is ready, a signal to
    its parent, or, where it has neither, a window mapped until it is managed (wm_probe). Its
    output goes to a log in the desktop's folder, shown when it fails to start."""

    def __init__(self, desk, name, replace=False):
        self.desk, self.name, self.replace = desk, name, replace
        self.folder = tempfile.mkdtemp(prefix=name + "-", dir=desk.tmp)
        self.ready_file = os.path.join(self.folder, "ready")
        self.log = os.path.join(self.folder, "output.log")
        self.proc = None

    def ready_command(self):
        return "touch " + shlex.quote(self.ready_file)

    def config(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def argv(self):
        """The command line; its readiness is the ready file unless ready() says otherwise."""
        raise NotImplementedError

    def start(self):
        argv = self.argv() + (["--replace"] if self.replace else [])
        with open(self.log, "w") as log:
            self.proc = self.desk.spawn(argv, stdout=log, stderr=subprocess.STDOUT)

    def ready(self):
        return os.path.exists(self.ready_file)

    def wait_ready(self):
        def ready():
            if self.proc.poll() is not None:
                raise AssertionError(f"{self.name} ended at once with status "
                                     f"{self.proc.returncode}; its output:\n{self.output()}")
            return self.ready()
        try:
            self.desk.wait(ready, f"{self.name} to start")
        except AssertionError as e:
            if self.proc.poll() is not None:
                raise
            raise AssertionError(f"{e}; its output:\n{self.output()}") from None

    def output(self):
        with open(self.log, errors="replace") as f:
            return f.read()[-4000:]


class Openbox(WindowManager):
    def argv(self):
        return ["openbox", "--startup", self.ready_command()]


class IceWM(WindowManager):
    """Started with --notify, icewm sends its parent SIGUSR1 once it is ready."""
    notified = False

    def start(self):
        IceWM.notified = False
        signal.signal(signal.SIGUSR1, lambda *_: setattr(IceWM, "notified", True))
        self.desk.env["ICEWM_PRIVCFG"] = self.folder
        super().start()

    def argv(self):
        return ["icewm", "--notify"]

    def ready(self):
        return IceWM.notified


class ProbedWindowManager(WindowManager):
    """One that tells nobody: it is ready once it manages a window mapped now."""

    def start(self):
        super().start()
        self.probe = self.desk.spawn([helper("wm_probe")])

    def ready(self):
        return self.probe.poll() == 0


class Xfwm4(ProbedWindowManager):
    """Without its compositor, xfwm4 draws straight on the screen as Xvfb needs."""

    def argv(self):
        return ["xfwm4", "--compositor=off", "--sm-client-disable"]


class Fluxbox(ProbedWindowManager):
    """Without a background command, which would put up a message box on a fresh profile."""

    def argv(self):
        rc = self.config("init", "session.screen0.rootCommand:\n"
                                 "session.screen0.toolbar.visible: true\n"
                                 f"session.appsFile: {self.folder}/apps\n"
                                 f"session.keyFile: {self.folder}/keys\n"
                                 f"session.styleOverlay: {self.folder}/overlay\n")
        return ["fluxbox", "-rc", rc]


class Jwm(WindowManager):
    """jwm runs its StartupCommand when it is ready. Its tray holds a task list only, whose
    buttons are magenta on black: TASK_BUTTON pixels in the tray are windows it lists."""
    TRAY_HEIGHT = 24
    TASK_BUTTON = "#FF00FF"

    def argv(self):
        rc = self.config("jwmrc", f"""<?xml version="1.0"?>
<JWM>
  <Tray x="0" y="-1" height="{self.TRAY_HEIGHT}" autohide="off"><TaskList maxwidth="256"/></Tray>
  <TrayStyle><Background>#000000</Background><Foreground>#FFFFFF</Foreground></TrayStyle>
  <TaskListStyle list="all">
    <Foreground>#FFFFFF</Foreground><Background>{self.TASK_BUTTON}</Background>
    <Active><Foreground>#FFFFFF</Foreground><Background>{self.TASK_BUTTON}</Background></Active>
  </TaskListStyle>
  <StartupCommand>{self.ready_command()}</StartupCommand>
</JWM>
""")
        return ["jwm", "-f", rc]


class I3(WindowManager):
    """i3 runs its exec lines once it is ready; this configuration starts no bar of its own."""

    def argv(self):
        config = self.config("config", "# i3 config file (v4)\n"
                                       f"exec {self.ready_command()}\n")
        return ["i3", "-c", config]


WINDOW_MANAGERS = {"openbox": Openbox, "icewm": IceWM, "xfwm4": Xfwm4, "fluxbox": Fluxbox,
                   "jwm": Jwm, "i3": I3}


class Desktop:
    def __init__(self, width=1024, height=768, window_manager="openbox"):
        self.width, self.height = width, height
        self.window_manager_name = window_manager
        self.procs = []
        self.screen_sizer = None

    def __enter__(self):
        self.tmp = tempfile.mkdtemp(prefix="kestrel-desktop-")
        try:
            self.start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def start(self):
        # Without -noreset the server starts afresh whenever its last client has gone, and
        # refuses connections meanwhile: a test that ends every program and starts new ones
        # would find no display.
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
             f"{self.width}x{self.height}x24", "-nolisten", "tcp", "-noreset"],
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
        for name in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS",
                     "DBUS_SYSTEM_BUS_ADDRESS", "XDG_SESSION_ID", "SESSION_MANAGER"):
            self.env.pop(name, None)
        self.env["DISPLAY"] = ":" + number.decode().strip()
        for name, sub in (("XDG_CONFIG_HOME", "config"), ("XDG_DATA_HOME", "data"),
                          ("XDG_RUNTIME_DIR", "run"), ("HOME", "home")):
            path = os.path.join(self.tmp, sub)
            os.makedirs(path, mode=0o700, exist_ok=True)
            self.env[name] = path
        # One session bus for everything on this desktop, ended with it: Qt programs without
        # a bus would start their own that outlive them.
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self.bus_daemon()
        self.window_manager = None
        if self.window_manager_name:
            self.window_manager = self.start_window_manager(self.window_manager_name)
            self.window_manager.wait_ready()

    def start_window_manager(self, name, replace=False):
        """Starts a window manager (one of WINDOW_MANAGERS) without waiting for it; with
        replace, it takes over from the one running (openbox, icewm, xfwm4 and i3 can)."""
        wm = WINDOW_MANAGERS[name](self, name, replace)
        wm.start()
        return wm

    def __exit__(self, *exc):
        if self.screen_sizer:
            self.screen_sizer.stdin.close()
            self.screen_sizer.stdout.close()
        for p in reversed(self.procs):
            if p.poll() is None:
                p.terminate()
                try:
                    p.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    p.kill()
                    p.wait()
        shutil.rmtree(self.tmp, ignore_errors=True)

    def bus_daemon(self):
        """Starts a message bus that ends with the desktop; returns its address."""
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True, env=self.env)
        self.procs.append(bus)
        address = bus.stdout.readline().strip()
        bus.stdout.close()
        return address

    def spawn(self, argv, env=None, **kw):
        kw.setdefault("stdout", subprocess.DEVNULL)
        kw.setdefault("stderr", subprocess.DEVNULL)
        p = subprocess.Popen(argv, env=env or self.env, **kw)
        self.procs.append(p)
        return p

    def run(self, argv, check=False):
        r = subprocess.run(argv, env=self.env, capture_output=True, text=True, timeout=60)
        if check and r.returncode != 0:
            raise RuntimeError(f"{argv} failed: {r.stderr}")
        return r.stdout

    @staticmethod
    def wait(predicate, what, timeout=WAIT):
        end = time.monotonic() + timeout
        while True:
            value = predicate()
            if value:
                return value
            if time.monotonic() > end:
                raise AssertionError(f"timed out waiting for {what}")
            time.sleep(0.05)

    @staticmethod
    def holds(predicate, what, seconds):
        """Checks that predicate stays true for the given time."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if not predicate():
                raise AssertionError(f"no longer {what}")
            time.sleep(0.05)

    # The program.
    def write_settings(self, text):
        """Writes the program's settings file, before the program starts."""
        with open(os.path.join(self.env["XDG_CONFIG_HOME"], "Kestrel.ini"), "w") as f:
            f.write(text)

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

    def root_cardinals(self, name):
        out = self.run(["xprop", "-root", name])
        value = out.split("=", 1)[1].strip() if "=" in out else None
        return [int(v) for v in value.split(",")] if value else None

    def name(self, window):
        """The window's _NET_WM_NAME and WM_NAME, as the window manager shows them."""
        out = self.run(["xprop", "-id", str(window), "-notype", "_NET_WM_NAME", "WM_NAME"])
        # xprop writes an empty text without quotes.
        names = {key: value[1:-1] if value.startswith('"') else value
                 for key, value in re.findall(r"^(\w+) = ?(.*)$", out, re.M)}
        return names.get("_NET_WM_NAME"), names.get("WM_NAME")

    def window_type(self, window):
        return self.prop(window, "_NET_WM_WINDOW_TYPE") or ""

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

    def is_above(self, upper, lower):
        stack = self.stacking()
        return upper in stack and lower in stack and stack.index(upper) > stack.index(lower)

    def active_window(self):
        match = re.search(r"0x[0-9a-f]+", self.run(["xprop", "-root", "_NET_ACTIVE_WINDOW"]))
        return int(match.group(0), 16) if match else 0

    def screen_size(self):
        match = re.search(r"current (\d+) x (\d+)", self.run(["xrandr"]))
        return int(match.group(1)), int(match.group(2))

    def set_screen_size(self, width, height):
        """Changes the size of the screen through RandR, as a change of monitor does."""
        if self.screen_sizer is None:
            self.screen_sizer = subprocess.Popen([helper("screen_size")], env=self.env,
                                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                                 text=True)
            self.procs.append(self.screen_sizer)
        self.screen_sizer.stdin.write(f"{width} {height}\n")
        self.screen_sizer.stdin.flush()
        answer = self.screen_sizer.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError(f"the screen cannot be {width}x{height}: {answer}")
        self.wait(lambda: self.screen_size() == (width, height), f"a {width}x{height} screen")

    # The program's windows.
    def docks(self, wm_class="kestrel"):
        return [w for w in self.search("--class", wm_class)
                if "_NET_WM_WINDOW_TYPE_DOCK" in self.window_type(w) and self.is_viewable(w)]

    def bar(self):
        try:
            return self.wait(lambda: (self.docks() or [None])[0], "the bar to be mapped")
        except AssertionError as e:
            seen = [(w, self.window_type(w), self.is_viewable(w))
                    for w in self.search("--class", "kestrel")]
            raise AssertionError(f"{e}; the program's windows: {seen}") from None

    def windows(self, wm_class="kestrel"):
        """Viewable windows of the class other than docks: the program's windows beside the bar."""
        return [w for w in self.search("--class", wm_class)
                if self.is_viewable(w) and "_NET_WM_WINDOW_TYPE_DOCK" not in self.window_type(w)]

    def message(self, title="Kestrel", exclude=()):
        """Waits for a message box of the program with that exact title."""
        return self.wait(
            lambda: next((w for w in self.search("--onlyvisible", "--name", f"^{re.escape(title)}$")
                          if w not in exclude and "_NET_WM_WINDOW_TYPE_DIALOG" in
                          self.window_type(w)), None),
            f"a message titled {title!r}")

    # A user.
    def xterm(self, title="xterm", command=None):
        before = set(self.search("--class", "xterm"))
        argv = ["xterm", "-T", title, "-geometry", "80x24+100+200"]
        self.spawn(argv + (["-e"] + command if command else []))
        return self.wait(lambda: next((w for w in self.search("--onlyvisible", "--class", "xterm")
                                       if w not in before), None), "xterm")

    def activate(self, window):
        self.run(["xdotool", "windowactivate", "--sync", str(window)], check=True)
        self.wait(lambda: self.active_window() == window, "the window to be active")

    def click(self, x, y):
        self.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)

    def press(self, window, key):
        """Makes the window active and presses a key in it."""
        self.activate(window)
        self.run(["xdotool", "key", key], check=True)

    def type(self, text):
        """Types into whatever window has the keyboard."""
        self.run(["xdotool", "type", "--delay", "20", text], check=True)


class DesktopTest(unittest.TestCase):
    """A fresh desktop for each case, and the program to run on it."""
    program = None  # the program's path, set by main()
    width, height = 1024, 768
    window_manager = "openbox"

    def setUp(self):
        self.desk = Desktop(self.width, self.height, self.window_manager).__enter__()
        self.addCleanup(self.desk.__exit__, None, None, None)

    def start(self, settings=None, env=None, **extra_env):
        """Starts the program, with a settings file when given; returns its process."""
        if settings is not None:
            self.desk.write_settings(settings)
        env = dict(env or self.desk.env, **extra_env)
        proc = self.desk.spawn([self.program], env=env)
        if env.get("LD_PRELOAD") == FakeClock.LIBRARY:
            self.addCleanup(FakeClock.forget, proc.pid)
        return proc

    def start_bar(self, settings=None, **extra_env):
        """Starts the program and waits for its bar; returns the process and the bar."""
        proc = self.start(settings, **extra_env)
        return proc, self.desk.bar()


def main():
    DesktopTest.program = sys.argv.pop(1)
    unittest.main(module="__main__", verbosity=2)
