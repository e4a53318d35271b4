#!/usr/bin/env python3
"""The bar beside its peers, in one X session (Xvfb 1280x800 with openbox), each started in
turns: the bar (empty, and with 21 program buttons filled from the desktop's real programs;
seconds and minutes clock), tint2 (its default panel, and the same with a seconds clock) and a
bare Qt 6 window of our own (one window, a clock label changed every second). Each figure is
printed with its ratio to tint2 and to the bare window:

- start: from the start of the process until its first window of type DOCK is mapped (the bar
  maps its splash first; the bare window's only window counts), min/median/max over the starts
  after one warm-up start of each; for the bar also when its splash was mapped, and the gap
  from the splash to the docked bar;
- memory a few seconds after the start: Private_Dirty and PSS from /proc/PID/smaps_rollup;
- at rest: the CPU time per minute, summed over all threads from /proc/PID/task/*/schedstat
  (the run time itself, not 10 ms ticks), and the wake-ups a second (voluntary context
  switches of all threads) over the idle window.

    bench/peers.py [--starts N] [--idle SECONDS] [--only start|rest]   (build first)

Installs tint2 and the packages of the 21 programs from Debian when they are missing (as
root, or through sudo). KESTREL=path measures another build. The machine may be busy: the
load average is printed beside the figures; the ratios are what counts."""
import argparse
import os
import shutil
import sys
import tempfile
import time

import measure
from measure import MB, ROOT, load_average, median

sys.path.insert(0, os.path.join(ROOT, "tests", "display"))
from desktop import Desktop  # noqa: E402

TINT2RC = "/etc/xdg/tint2/tint2rc"
BARE = "bare Qt window, 1 s clock"


class Subject:
    def __init__(self, name, argv, settings=None, any_window=False, reference=None):
        self.name, self.argv, self.settings = name, argv, settings
        self.any_window = any_window  # no dock window: its first window counts
        self.reference = reference  # the tint2 it is compared with
        self.docked, self.first, self.cpu_docked = [], [], []


class Peers:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="kestrel-peers-")
        self.log = open(os.path.join(self.work, "programs.log"), "w")
        self.mapwait = measure.build_mapwait(self.work)
        measure.adopt_orphans()
        self.pid = None
        self.subjects = {}
        self.add_subjects()
        self.desk = Desktop(1280, 800).__enter__()
        # A login session's runtime folder is a tmpfs: the bar's instance lock is written and
        # synced there, which on a disk shared with busy builds takes a while.
        if os.path.isdir("/dev/shm"):
            self.runtime = tempfile.mkdtemp(prefix="kestrel-peers-", dir="/dev/shm")
            self.desk.env["XDG_RUNTIME_DIR"] = self.runtime

    def close(self):
        if self.pid:
            measure.end(self.pid)
        self.desk.__exit__(None, None, None)
        if getattr(self, "runtime", None):
            shutil.rmtree(self.runtime, ignore_errors=True)
        self.log.close()
        shutil.rmtree(self.work, ignore_errors=True)

    def add_subjects(self):
        kestrel = os.environ.get("KESTREL", os.path.join(ROOT, "build", "kestrel"))
        if not os.access(kestrel, os.X_OK):
            raise SystemExit(f"{kestrel} is not built: scripts/build.sh")
        tint2 = shutil.which("tint2")
        if tint2 and os.path.exists(TINT2RC):
            with open(TINT2RC) as f:
                rc = f.read()
            for name, text in (("default", rc),
                               ("seconds", rc.replace("time1_format = %H:%M\n",
                                                      "time1_format = %H:%M:%S\n"))):
                with open(os.path.join(self.work, f"tint2-{name}.rc"), "w") as f:
                    f.write(text)
            self.add("tint2", [tint2, "-c", os.path.join(self.work, "tint2-default.rc")])
            self.add("tint2, seconds clock",
                     [tint2, "-c", os.path.join(self.work, "tint2-seconds.rc")])
        else:
            print("tint2 is not installed: its columns stay empty")
        bare = os.path.join(ROOT, "build", "bench", "bench_bare_window")
        if os.access(bare, os.X_OK):
            self.add(BARE, [bare], any_window=True)
        else:
            print(f"{bare} is not built (scripts/build.sh): its columns stay empty")
        seconds = "[Startup]\nTime_Display=3\n"
        minutes = "[Startup]\nTime_Display=1\n"
        self.add("bar, empty", [kestrel], seconds, reference="tint2")
        self.add("bar, 21 program icons", [kestrel], seconds + measure.program_entries(),
                 reference="tint2")
        self.add("bar, seconds clock", [kestrel], seconds + measure.program_entries(),
                 reference="tint2, seconds clock")
        self.add("bar, minutes clock", [kestrel], minutes + measure.program_entries(),
                 reference="tint2")

    def add(self, name, argv, settings=None, any_window=False, reference=None):
        self.subjects[name] = Subject(name, argv, settings, any_window, reference)

    def present(self, *names):
        return [self.subjects[n] for n in names if n in self.subjects]

    # One program at a time.
    def start(self, subject):
        if subject.settings is not None:
            self.desk.write_settings(subject.settings)
        docked, first, self.pid, cpu = measure.mapped(self.mapwait, subject.argv, self.desk.env,
                                                      self.log, subject.any_window)
        return docked, first, cpu

    def stop(self):
        measure.end(self.pid)
        self.pid = None
        time.sleep(0.3)

    def ratio(self, value, name, figure):
        """value against the figure of the subject called name, as a column."""
        other = self.subjects.get(name)
        base = figure(other) if other else None
        return f"{value / base:10.2f}" if base else f"{'n/a':>10}"

    @staticmethod
    def header(title, columns):
        print(f"\n{title}\n  {'':<30}" + "".join(f"{c:>10}" for c in columns), flush=True)

    # Start-up.
    def measure_start(self):
        subjects = self.present("bar, empty", "bar, 21 program icons", "tint2", BARE)
        for s in subjects:  # caches warmed, not counted
            self.start(s)
            self.stop()
        load = load_average()
        for i in range(self.args.starts):
            turn = subjects[i % len(subjects):] + subjects[:i % len(subjects)]
            for s in turn:
                docked, first, cpu = self.start(s)
                s.docked.append(docked)
                s.first.append(first)
                s.cpu_docked.append(cpu)
                time.sleep(0.5)
                self.stop()
        self.header(f"start to the docked window, ms: {self.args.starts} starts each in turns"
                    f" after a warm-up (load {load} before, {load_average()} after)",
                    ["min", "median", "max", "÷ tint2", "÷ bare"])

        def row(name, values, figure=lambda o: median(o.docked)):
            m = median(values)
            print(f"  {name:<30}{min(values):10.1f}{m:10.1f}{max(values):10.1f}"
                  f"{self.ratio(m, 'tint2', figure)}{self.ratio(m, BARE, figure)}")
        for s in subjects:
            row(s.name, s.docked)
        bars = self.present("bar, empty", "bar, 21 program icons")
        for s in bars:
            row(f"{s.name}: splash", s.first)
            gaps = [d - f for d, f in zip(s.docked, s.first)]
            print(f"  {'  splash to docked bar':<30}{min(gaps):10.1f}{median(gaps):10.1f}"
                  f"{max(gaps):10.1f}")
        if len(bars) == 2:
            print(f"  21 program icons ÷ empty bar (medians): "
                  f"{median(bars[1].docked) / median(bars[0].docked):.2f}")
        # What a busy machine stretches least: the CPU time the program had used by then.
        self.header("CPU time until the docked window was mapped, ms (all threads)",
                    ["min", "median", "max", "÷ tint2", "÷ bare"])
        for s in subjects:
            row(s.name, s.cpu_docked, lambda o: median(o.cpu_docked))
        if len(bars) == 2:
            print(f"  21 program icons ÷ empty bar (medians): "
                  f"{median(bars[1].cpu_docked) / median(bars[0].cpu_docked):.2f}")

    # At rest.
    def measure_rest(self):
        seconds = self.args.idle
        rows = []
        for name in ("bar, empty", "bar, seconds clock", "bar, minutes clock", "tint2",
                     "tint2, seconds clock", BARE):
            s = self.subjects.get(name)
            if not s:
                continue
            self.start(s)
            time.sleep(self.args.settle)
            memory = measure.rollup(self.pid)
            s.private_dirty, s.pss = memory["Private_Dirty"], memory["Pss"]
            if name != "bar, empty":  # at rest it is the bar with program icons
                s.load = load_average()
                faults0 = measure.major_faults(self.pid)
                cpu0, wakes0, _ = measure.counters(self.pid)
                _, s.gauge = measure.count_memory_changes_during(seconds,
                                                                 lambda: time.sleep(seconds))
                cpu1, wakes1, _ = measure.counters(self.pid)
                s.faults = measure.major_faults(self.pid) - faults0
                s.cpu = (cpu1 - cpu0) / 1e6 * 60 / seconds
                s.wakes = (wakes1 - wakes0) / seconds
                rows.append(s)
            self.stop()
        self.header(f"memory {self.args.settle} s after the start, MB (load {load_average()})",
                    ["Priv_Dirty", "÷ tint2", "÷ bare", "PSS", "÷ tint2", "÷ bare"])
        for s in self.present("bar, empty", "bar, seconds clock", "tint2", BARE):
            name = "bar, 21 program icons" if s.name == "bar, seconds clock" else s.name
            print(f"  {name:<30}{s.private_dirty / MB:10.2f}"
                  f"{self.ratio(s.private_dirty, 'tint2', lambda o: o.private_dirty)}"
                  f"{self.ratio(s.private_dirty, BARE, lambda o: o.private_dirty)}"
                  f"{s.pss / MB:10.2f}{self.ratio(s.pss, 'tint2', lambda o: o.pss)}"
                  f"{self.ratio(s.pss, BARE, lambda o: o.pss)}")
        self.header(f"at rest over {seconds} s each (the bar with its 21 program icons;"
                    " ÷ tint2 is against tint2 with the same clock)",
                    ["CPU ms/min", "÷ tint2", "÷ bare", "wakes/s", "÷ tint2", "÷ bare",
                     "paged in", "gauge"])
        for s in rows:
            reference = s.reference or s.name
            print(f"  {s.name:<30}{s.cpu:10.1f}{self.ratio(s.cpu, reference, lambda o: o.cpu)}"
                  f"{self.ratio(s.cpu, BARE, lambda o: o.cpu)}{s.wakes:10.2f}"
                  f"{self.ratio(s.wakes, reference, lambda o: o.wakes)}"
                  f"{self.ratio(s.wakes, BARE, lambda o: o.wakes)}{s.faults:10d}{s.gauge:10d}"
                  f"   load {s.load}")
        if any(s.faults for s in rows):
            print("  (paged in: pages read back after the machine, short of memory, took them;"
                  " such a row measures the paging, not the program)")
        print("  (gauge: how often the free memory share changed, each a repaint of the bar's"
              " gauge that the others do not have)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--starts", type=int, default=7, help="counted starts of each (7)")
    parser.add_argument("--idle", type=int, default=60, help="seconds of each idle window (60)")
    parser.add_argument("--settle", type=int, default=5,
                        help="seconds from the start to the memory reading (5)")
    parser.add_argument("--only", choices=["start", "rest"], action="append",
                        help="measure only this part (may be repeated)")
    args = parser.parse_args()
    missing = measure.install_packages()
    if missing:
        print(f"not installed: {' '.join(missing)}")
    if measure.missing_programs():
        raise SystemExit(f"missing program files (install them, build the tests):"
                         f" {measure.missing_programs()}")
    peers = Peers(args)
    try:
        print(f"Xvfb 1280x800 with openbox; {os.cpu_count()} CPUs; load {load_average()}")
        for s in peers.subjects.values():
            print(f"  {s.name:<30}{' '.join(s.argv)}")
        parts = args.only or ["start", "rest"]
        if "start" in parts:
            peers.measure_start()
        if "rest" in parts:
            peers.measure_rest()
    finally:
        peers.close()
    print(f"\nload at the end: {load_average()}")


if __name__ == "__main__":
    main()
