#!/usr/bin/env python3
"""The whole program's figures beside their targets, in one run on Xvfb with openbox:

- start: the time from the start of the process to the bar being mapped, for the empty bar and
  for the bar with its 21 program buttons filled from the desktop's real programs and Windows
  program and icon files (measure.PROGRAMS), started in turns so that both meet the same load;
- at rest: the CPU time and the context switches of all the program's threads over an idle
  window, in each clock mode, with the 21 buttons filled;
- memory: the proportional memory (PSS) of the idle bar as a new user starts it (no program
  entries; the target) and with its 21 program buttons filled, and the resident memory (RSS)
  before and after every window of the program has been opened and closed again, ten times
  over, by mouse and keyboard as a user would (xdotool, wmctrl), with its anonymous part and
  the pages of files (Qt's code and the fonts read on first use) apart.

    bench/performance.py [--starts N] [--idle SECONDS] [--cycles N]    (build first)

KESTREL=path measures another build. The machine may be busy: the load average is printed
beside the figures, and the start figures are medians."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "tests", "display"))
from desktop import Desktop, across, twips  # noqa: E402

import measure  # noqa: E402
from measure import MB, load_average, median  # noqa: E402

WAIT = 30.0


class Bench:
    def __init__(self, args):
        self.args = args
        self.kestrel = os.environ.get("KESTREL", os.path.join(ROOT, "build", "kestrel"))
        self.desk = Desktop(1024, 768).__enter__()
        self.work = tempfile.mkdtemp(prefix="kestrel-bench-")
        self.mapwait = measure.build_mapwait(self.work)
        measure.adopt_orphans()
        self.proc = None
        self.rows = []
        self.prepare_files()

    def close(self):
        self.stop()
        self.desk.__exit__(None, None, None)
        shutil.rmtree(self.work, ignore_errors=True)

    # What the program finds on the disk.
    def prepare_files(self):
        measure.install_packages()
        missing = measure.missing_programs()
        if missing:
            raise SystemExit(f"missing program files (install them, build the tests): {missing}")
        data = os.path.join(self.desk.env["XDG_DATA_HOME"], "kestrel")
        os.makedirs(data, exist_ok=True)
        record = (b"Ada".ljust(15) + b"Lovelace".ljust(20) + b"1 Main Street".ljust(35)
                  + b"Springfield".ljust(30) + b"IL" + b"62701".ljust(8)
                  + b"555-1234".ljust(20) + b"".ljust(60))
        for name in ("address.yel", "address.whi"):
            with open(os.path.join(data, name), "wb") as f:
                f.write(record * 3)
        with open(os.path.join(data, "scan.inf"), "wb") as f:
            f.write(b"2026-12-01" + b"2026-12-08")

    def settings(self, mode, programs):
        text = f"[Startup]\nTime_Display={mode}\n"
        if programs:
            text += measure.program_entries()
        self.desk.write_settings(text)

    # The program.
    def start(self, mode=3, programs=True):
        """Starts the bar; returns the milliseconds until it was mapped."""
        self.settings(mode, programs)
        with open(os.path.join(self.work, "kestrel.log"), "a") as log:
            docked, _, self.pid, _ = measure.mapped(self.mapwait, [self.kestrel], self.desk.env, log)
        return docked

    def stop(self):
        if getattr(self, "pid", None):
            measure.end(self.pid)
            self.pid = None

    def rollup(self):
        return measure.rollup(self.pid)

    def memory(self):
        """RSS and PSS in bytes."""
        values = self.rollup()
        return values["Rss"], values["Pss"]

    def resident(self):
        """RSS and its anonymous part in bytes."""
        values = self.rollup()
        return values["Rss"], values["Anonymous"]

    def row(self, what, value, target, met, note=""):
        self.rows.append((what, value, target, met, note))
        mark = "n/a" if met is None else ("met" if met else "NOT MET")
        print(f"  {what:<44} {value:>14}   target {target:<16} {mark:<8} {note}", flush=True)

    # Start-up.
    def measure_start(self):
        starts = self.args.starts
        print(f"start: {starts} starts each of the empty bar and the bar with 21 program buttons,"
              f" in turns (load {load_average()})", flush=True)
        self.start(3, True)  # caches warmed, not counted
        self.stop()
        empty, full = [], []
        for i in range(starts):
            for programs, times in ((False, empty), (True, full)) if i % 2 == 0 else \
                    ((True, full), (False, empty)):
                times.append(self.start(3, programs))
                time.sleep(0.5)
                self.stop()
                time.sleep(0.2)
        print(f"    empty bar (ms): {' '.join(f'{t:.1f}' for t in empty)}")
        print(f"    21 buttons (ms): {' '.join(f'{t:.1f}' for t in full)}")
        ratio = median(full) / median(empty)
        self.row("mapped, empty bar (median)", f"{median(empty):.1f} ms", "-", None)
        self.row("mapped, 21 program buttons (median)", f"{median(full):.1f} ms", "-", None)
        self.row("21 buttons / empty bar", f"{ratio:.2f}", "<= 1.20", ratio <= 1.2)

    # At rest.
    def counters(self):
        """CPU nanoseconds and context switches summed over the threads (from /proc)."""
        cpu, voluntary, involuntary = measure.counters(self.pid)
        return cpu, voluntary + involuntary

    def idle(self, seconds):
        """CPU milliseconds and context switches over the idle window, and where they came
        from: perf's counts of every thread when perf can count them, else /proc's."""
        cpu0, sw0 = self.counters()
        perf = shutil.which("perf")
        result = None
        if perf:
            r = subprocess.run([perf, "stat", "-x", ",", "-e", "context-switches,task-clock",
                                "-p", str(self.pid), "--", "sleep", str(seconds)],
                               capture_output=True, text=True)
            values = {}
            for line in r.stderr.splitlines():
                parts = line.split(",")
                if len(parts) > 2 and parts[0] and parts[0][0].isdigit():
                    values[parts[2]] = float(parts[0])
            if "context-switches" in values and "task-clock" in values:
                result = values["task-clock"], values["context-switches"], "perf"
        else:
            time.sleep(seconds)
        cpu1, sw1 = self.counters()
        proc = (cpu1 - cpu0) / 1e6, sw1 - sw0, "/proc"
        return result or proc, proc

    def measure_rest(self):
        seconds = self.args.idle
        for mode, cpu_target in ((3, 30), (1, 10), (2, 10)):
            if mode == 3:
                # The idle bar as a new user starts it (no program entries), and with its 21
                # program buttons filled.
                for programs in (False, True):
                    self.start(mode, programs)
                    time.sleep(5)
                    rss, pss = self.memory()
                    others = other_qt_programs(self.pid)
                    alone = pss + shared_with_other_qt(self.pid, others)
                    note = f"{len(others)} other Qt 6 programs running"
                    if others:
                        note += f"; measured {pss / MB:.1f} MB, shared Qt pages counted whole"
                    what = "with 21 program buttons" if programs else "no program entries"
                    self.row(f"PSS of the idle bar, {what}", f"{alone / MB:.1f} MB",
                             "-" if programs else "<= 26 MB",
                             None if programs else alone <= 26 * MB, note)
                    self.row(f"RSS of the idle bar, {what}", f"{rss / MB:.1f} MB", "-", None)
                    if not programs:
                        self.stop()
                        time.sleep(0.3)
            else:
                self.start(mode, True)
                time.sleep(5)
            load = load_average()
            memory_changes = measure.count_memory_changes_during(seconds, lambda: self.idle(seconds))
            (cpu, switches, source), (pcpu, pswitches, _) = memory_changes[0]
            per_minute = cpu * 60 / seconds
            per_second = switches / seconds
            name = {3: "seconds clock", 1: "minutes clock", 2: "date"}[mode]
            note = (f"{seconds} s idle, load {load}, {source}"
                    f" (/proc: {pswitches / seconds:.2f}/s, {pcpu * 60 / seconds:.1f} ms);"
                    f" the free memory share changed {memory_changes[1]} times")
            self.row(f"wake-ups at rest, {name}", f"{per_second:.2f} /s", "<= 1 /s",
                     per_second <= 1.0, note)
            self.row(f"CPU per idle minute, {name}", f"{per_minute:.1f} ms",
                     f"<= {cpu_target} ms", per_minute <= cpu_target)
            self.stop()
            time.sleep(0.3)

    # Every window, ten times.
    def measure_windows(self):
        cycles = self.args.cycles
        self.start(3, True)
        self.bar = self.desk.bar()
        time.sleep(5)
        rss0, anon0 = self.resident()
        print(f"memory: every window opened and closed {cycles} times (load {load_average()})",
              flush=True)
        after = []
        for i in range(cycles):
            self.every_window()
            time.sleep(1)
            after.append(self.resident())
            print(f"    after cycle {i + 1}: RSS {after[-1][0] / MB:.2f} MB"
                  f" (anonymous {after[-1][1] / MB:.2f} MB)", flush=True)
        time.sleep(5)
        rss1, anon1 = self.resident()
        self.row("RSS before the windows", f"{rss0 / MB:.2f} MB", "-", None)
        self.row(f"RSS after {cycles} cycles of every window", f"{rss1 / MB:.2f} MB",
                 "<= before + 1 MB", rss1 - rss0 <= MB,
                 f"{(rss1 - rss0) / MB:+.2f} MB: {(anon1 - anon0) / MB:+.2f} MB anonymous,"
                 f" {((rss1 - anon1) - (rss0 - anon0)) / MB:+.2f} MB pages of files")
        self.row(f"RSS growth from cycle 1 to cycle {cycles}",
                 f"{(rss1 - after[0][0]) / MB:+.2f} MB", "-", None,
                 "what a leak would add with every opening")
        self.stop()

    # A user.
    def windows(self):
        """The program's viewable windows other than the bar: id -> WM_NAME."""
        found = {}
        for w in self.desk.search("--class", "kestrel"):
            if w != self.bar and self.desk.is_viewable(w) and \
                    "_NET_WM_WINDOW_TYPE_DOCK" not in self.desk.window_type(w):
                found[w] = self.desk.name(w)[1] or ""
        return found

    def new_window(self, before, what, title=None):
        def appeared():
            for w, name in self.windows().items():
                if w not in before and (title is None or name == title):
                    return w
            return None
        return self.desk.wait(appeared, what, WAIT)

    def gone(self, window, what):
        self.desk.wait(lambda: window not in self.windows(), f"{what} to close", WAIT)

    def close_window(self, window, what):
        self.desk.run(["wmctrl", "-i", "-c", hex(window)], check=True)
        self.gone(window, what)

    def key(self, window, key):
        self.desk.run(["xdotool", "windowactivate", "--sync", str(window), "key", key],
                      check=True)

    def click_in(self, window, left, top, width, height, frame, caption):
        x, y, _, _ = self.desk.geometry(window)
        self.desk.click(x + frame + twips(left + width / 2),
                        y + frame + caption + twips(top + height / 2))

    def bar_point(self, design_left, design_top=None):
        x, y, w, h = self.desk.geometry(self.bar)
        px = x + 1 + round(design_left * across(w)) + 6
        py = max(y, 0) + h // 2 if design_top is None else max(y, 0) + 1 + round(
            design_top * across(w))
        return px, py

    def every_window(self):
        caption = self.caption_height()
        before = self.windows()
        # The setup dialog from "?", with the due prompt, its interval dialog and log viewer.
        self.desk.click(*self.bar_point(10815, None))
        setup = self.new_window(before, "the setup dialog", "Utility")
        self.click_in(setup, 105, 1575, 2220, 495, 4, caption)
        prompt = self.new_window(set(before) | {setup}, "the due prompt")
        self.click_in(prompt, 4050, 630, 510, 510, 4, caption)
        interval = self.new_window(set(before) | {setup, prompt}, "the interval dialog")
        self.key(interval, "Escape")
        self.gone(interval, "the interval dialog")
        self.click_in(prompt, 4050, 1470, 510, 510, 4, caption)
        log = self.new_window(set(before) | {setup, prompt}, "the log viewer", "Log")
        self.key(log, "Escape")
        self.gone(log, "the log viewer")
        self.key(prompt, "Escape")
        self.gone(prompt, "the due prompt")
        # "About..." closes the setup dialog and opens the information window.
        self.click_in(setup, 315, 3990, 855, 330, 4, caption)
        about = self.new_window(set(before) | {setup}, "the information window")
        self.gone(setup, "the setup dialog")
        self.close_window(about, "the information window")
        # The address list from its bar button, with the edit window and the dialer.
        self.desk.click(*self.bar_point(6930))
        listing = self.new_window(before, "the address list", "ZuvuRida..")
        self.click_in(listing, 105, 4305, 960, 330, 1, caption)
        edit = self.new_window(set(before) | {listing}, "the edit window",
                               "Insert/Edit Addresses")
        self.close_window(edit, "the edit window")
        self.click_in(listing, 210 + 2730, 1470, 750, 330, 1, caption)
        dialer = self.new_window(set(before) | {listing}, "the dialer")
        self.key(dialer, "Escape")
        self.gone(dialer, "the dialer")
        self.close_window(listing, "the address list")
        # Help from F1 on the bar.
        self.key(self.bar, "F1")
        help_window = self.new_window(before, "the help window", "Kestrel Help")
        self.close_window(help_window, "the help window")
        # The program setup dialog from the popup menu of a program button.
        self.desk.click(*self.bar_point(315 + 480))
        self.desk.wait(lambda: self.desk.geometry(self.bar)[3] > 2 * caption,
                       "the bar to show its program buttons", WAIT)
        px, _ = self.bar_point(525 * 3 + 275)
        _, by, _, _ = self.desk.geometry(self.bar)
        self.desk.run(["xdotool", "mousemove", str(px), str(max(by, 0) + caption + 18),
                       "click", "3"], check=True)
        time.sleep(0.3)
        self.desk.run(["xdotool", "key", "Down", "Down", "Right", "Return"], check=True)
        program_setup = self.new_window(before, "the program setup dialog",
                                        "Setup your Programs")
        self.key(program_setup, "Escape")
        self.gone(program_setup, "the program setup dialog")
        self.desk.wait(lambda: self.desk.geometry(self.bar)[3] <= 2 * caption,
                       "the bar to collapse", WAIT)

    def caption_height(self):
        return self.desk.geometry(self.bar)[3]


def other_qt_programs(pid):
    """Process ids of other programs that map Qt 6."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit() or int(entry) == pid:
            continue
        try:
            with open(f"/proc/{entry}/maps") as f:
                if "libQt6Core.so.6" in f.read():
                    found.append(int(entry))
        except (FileNotFoundError, PermissionError, ProcessLookupError):
            pass
    return found


def mapped_files(pid):
    files = set()
    try:
        with open(f"/proc/{pid}/maps") as f:
            for line in f:
                parts = line.split(None, 5)
                if len(parts) == 6 and parts[5].startswith("/"):
                    files.add(parts[5].strip())
    except (FileNotFoundError, PermissionError, ProcessLookupError):
        pass
    return files


def shared_with_other_qt(pid, others):
    """The bytes PSS would grow by if the other Qt 6 programs were not running: the share of
    the pages of files that only Qt 6 programs map, which we would then hold alone."""
    if not others:
        return 0
    qt_files = set()
    for other in others:
        qt_files |= mapped_files(other)
    others_set = set(others)
    for entry in os.listdir("/proc"):
        if entry.isdigit() and int(entry) != pid and int(entry) not in others_set:
            qt_files -= mapped_files(int(entry))
    extra = 0
    with open(f"/proc/{pid}/smaps") as f:
        current, rss, pss = None, 0, 0
        for line in f:
            if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                if current in qt_files:
                    extra += rss - pss
                parts = line.split(None, 5)
                current = parts[5].strip() if len(parts) == 6 else None
                rss = pss = 0
            elif line.startswith("Rss:"):
                rss = int(line.split()[1]) * 1024
            elif line.startswith("Pss:"):
                pss = int(line.split()[1]) * 1024
        if current in qt_files:
            extra += rss - pss
    return extra


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--starts", type=int, default=7, help="starts of each bar (7)")
    parser.add_argument("--idle", type=int, default=60, help="seconds of each idle window (60)")
    parser.add_argument("--cycles", type=int, default=10, help="cycles of every window (10)")
    parser.add_argument("--only", choices=["start", "rest", "windows"], action="append",
                        help="measure only this part (may be repeated)")
    args = parser.parse_args()
    parts = args.only or ["start", "rest", "windows"]
    bench = Bench(args)
    try:
        print(f"kestrel: {bench.kestrel}; {os.cpu_count()} CPUs, load {load_average()}")
        if "start" in parts:
            bench.measure_start()
        if "rest" in parts:
            bench.measure_rest()
        if "windows" in parts:
            bench.measure_windows()
    finally:
        bench.close()
    print(f"load at the end: {load_average()}")
    failed = [r for r in bench.rows if r[3] is False]
    print("every target met" if not failed else f"{len(failed)} targets not met")


if __name__ == "__main__":
    main()
