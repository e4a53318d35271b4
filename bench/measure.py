"""What the benchmarks share: the 21 program entries of a bar filled from the desktop's real
programs, the Debian packages those programs come from, starting a program until its window
is mapped (mapwait), and reading a running program's memory, CPU time and wake-ups from
/proc."""
import ctypes
import os
import signal
import statistics
import subprocess
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "build", "tests", "platform", "icons", "fixtures")
MB = 1024 * 1024

# The 21 program entries: programs of the desktop whose icons come through their desktop
# entries from the icon theme (PNG and SVG, sized and scalable) or the pixmaps folder (PNG and
# XPM), programs that have no entry, commands with parameters, and Windows programs and icon
# files of the tests' fixtures.
PROGRAMS = [
    ("/usr/bin/xterm", 1, "XTERM"),  # entry, pixmaps XPM
    ("/usr/bin/uxterm", 1, "UXTERM"),  # entry, pixmaps XPM
    ("/usr/bin/openbox", 1, "OPENBOX"),  # entry, pixmaps PNG
    ("/usr/bin/vim.basic", 1, "VIM"),  # entry for the alternative "vim", theme PNG and SVG
    ("/usr/bin/python3.11", 1, "PYTHON"),  # entry with an icon path, XPM
    ("/usr/bin/display-im6.q16", 1, "DISPLAY"),  # entry, pixmaps XPM
    ("/usr/bin/tint2", 1, "TINT2"),  # entry, theme scalable SVG
    ("/usr/bin/tint2conf", 1, "TINT2CONF"),  # entry, theme scalable SVG
    ("/usr/bin/plank", 1, "PLANK"),  # entry, theme SVG in sized folders
    ("/usr/bin/lxpanel", 1, "LXPANEL"),  # no entry
    ("/usr/bin/xfce4-panel", 1, "XFCE4-PANEL"),  # entry with parameters, theme PNG
    ("/usr/bin/lxqt-panel", 1, "LXQT-PANEL"),  # no entry
    ("/usr/bin/lxqt-leave", 1, "LXQT-LEAVE"),  # entry, an icon of another theme
    ("/usr/bin/lxqt-config-session", 1, "LXQT-SESSION"),  # the same
    ("/usr/bin/xterm -e top", 1, "TOP"),
    ("/usr/bin/python3.11 -i", 1, "PYTHON AGAIN"),
    (f"{FIXTURES}/program64.exe", 1, "WIN64 ONE"),
    (f"{FIXTURES}/program64.exe -x", 2, "WIN64 TWO"),
    (f"{FIXTURES}/library32.dll", 3, "WIN32 THREE"),
    (f"{FIXTURES}/depths.ico", 1, "DEPTHS"),
    (f"{FIXTURES}/sizes.ico", 1, "SIZES"),
]

# Where the programs above come from (the peer tint2 among them).
PACKAGES = ["xterm", "openbox", "vim", "python3.11", "imagemagick-6.q16", "tint2", "plank",
            "lxpanel", "xfce4-panel", "lxqt-panel", "lxqt-session"]


def installed(package):
    r = subprocess.run(["dpkg-query", "-W", "-f=${Status}", package], capture_output=True,
                       text=True)
    return "install ok installed" in r.stdout


def install_packages(packages=PACKAGES):
    """Installs the packages that are missing from Debian, as the test script installs its
    own; returns the packages still missing (no root, no network)."""
    missing = [p for p in packages if not installed(p)]
    if missing:
        print(f"installing {' '.join(missing)}", flush=True)
        sudo = [] if os.geteuid() == 0 else ["sudo", "-n"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        lock = ["-o", "DPkg::Lock::Timeout=900"]
        subprocess.run(sudo + ["apt-get"] + lock + ["update", "-q"], env=env,
                       stdout=subprocess.DEVNULL)
        subprocess.run(sudo + ["apt-get"] + lock + ["install", "-y", "-q",
                                                    "--no-install-recommends"] + missing,
                       env=env, stdout=subprocess.DEVNULL)
    return [p for p in packages if not installed(p)]


def missing_programs():
    return [p for p, _, _ in PROGRAMS if not os.path.exists(p.split(" ")[0])]


def program_entries():
    """The "Program Icons" section that fills the 21 program buttons."""
    return "[Program Icons]\n" + "".join(
        f"Icon_{n}={path}|{icon}|{title}|\n" for n, (path, icon, title) in enumerate(PROGRAMS, 1))


def load_average():
    with open("/proc/loadavg") as f:
        return " ".join(f.read().split()[:3])


def median(values):
    return statistics.median(values) if values else float("nan")


def adopt_orphans():
    """Makes this process the parent of the programs mapwait starts once mapwait has ended,
    so that they can be waited for."""
    PR_SET_CHILD_SUBREAPER = 36
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def build_mapwait(folder):
    path = os.path.join(folder, "mapwait")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "xcb"], check=True,
                           capture_output=True, text=True).stdout.split()
    subprocess.run(["cc", "-O2", "-o", path, os.path.join(ROOT, "bench", "mapwait.c")] + flags,
                   check=True)
    return path


def mapped(mapwait, argv, env, log, any_window=False):
    """Starts the program; returns the milliseconds until its dock window (any window with
    any_window) and until its first window were mapped, its process id, and the milliseconds
    of CPU time it had used when the dock window was mapped."""
    out = subprocess.run([mapwait] + (["--any"] if any_window else []) + argv, env=env,
                         check=True, stdout=subprocess.PIPE, stderr=log, text=True,
                         timeout=90, stdin=subprocess.DEVNULL).stdout.split()
    return float(out[0]), float(out[1]), int(out[2]), float(out[3])


def end(pid):
    """Ends a program that mapwait started and waits until it has gone."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    deadline = time.monotonic() + 10
    while os.path.exists(f"/proc/{pid}"):
        try:
            if os.waitpid(pid, os.WNOHANG)[0] == pid:
                return
        except ChildProcessError:
            pass  # not ours to wait for: its parent reaps it
        if time.monotonic() > deadline:
            os.kill(pid, signal.SIGKILL)
            deadline += 10
        time.sleep(0.02)


def rollup(pid):
    """The program's memory figures from smaps_rollup, in bytes."""
    values = {}
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            key, _, rest = line.partition(":")
            if rest.strip().endswith("kB"):
                values[key] = int(rest.split()[0]) * 1024
    return values


def counters(pid):
    """CPU nanoseconds (schedstat: the run time itself, not 10 ms ticks), voluntary context
    switches (each one a sleep that a wake-up ends) and involuntary ones, summed over the
    program's threads."""
    cpu = voluntary = involuntary = 0
    for t in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{t}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{t}/status") as f:
                fields = dict(line.split(":", 1) for line in f if "ctxt_switches" in line)
        except (FileNotFoundError, ProcessLookupError):
            continue  # a thread that ended meanwhile
        cpu += ns
        voluntary += int(fields["voluntary_ctxt_switches"])
        involuntary += int(fields["nonvoluntary_ctxt_switches"])
    return cpu, voluntary, involuntary


def major_faults(pid):
    """Pages the program had to read back from disk: on a machine short of memory its idle
    figures then measure the paging, not the program."""
    with open(f"/proc/{pid}/stat") as f:
        return int(f.read().rsplit(")", 1)[1].split()[9])


def free_memory_percent():
    fields = {}
    with open("/proc/meminfo") as f:
        for line in f:
            key, value = line.split(":", 1)
            fields[key] = int(value.split()[0])
    total = fields["MemTotal"]
    return (min(fields.get("MemAvailable", fields["MemFree"]), total) * 100 + total // 2) // total


def count_memory_changes_during(seconds, work):
    """Runs work while counting how often the free memory share the gauge shows changed."""
    changes = [0]
    stop = threading.Event()

    def watch():
        last = free_memory_percent()
        while not stop.wait(1.0):
            now = free_memory_percent()
            changes[0] += now != last
            last = now
    watcher = threading.Thread(target=watch)
    watcher.start()
    try:
        result = work()
    finally:
        stop.set()
        watcher.join()
    return result, changes[0]
