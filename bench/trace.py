#!/usr/bin/env python3
"""What each step of the bar's start-up costs: starts the bar again and again in one X session
(Xvfb 1280x800 with openbox) with its start-up trace on (KESTREL_STARTUP_TRACE), empty and
with its 21 program buttons filled from the desktop's real programs, in turns, and prints the
median of each step's milliseconds, the step's median time since the program was loaded, and
when the docked bar was mapped as mapwait saw it (from the start of the process).

    bench/trace.py [--starts N]   (build first)

KESTREL=path measures another build. The machine may be busy: the load average is printed."""
import argparse
import os
import re
import shutil
import sys
import tempfile
import time

import measure
from measure import ROOT, load_average, median

sys.path.insert(0, os.path.join(ROOT, "tests", "display"))
from desktop import Desktop  # noqa: E402

LINE = re.compile(r"^kestrel trace: +([\d.]+) ms +([+-][\d.]+)  (.*)$")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--starts", type=int, default=15, help="counted starts of each (15)")
    args = parser.parse_args()
    kestrel = os.environ.get("KESTREL", os.path.join(ROOT, "build", "kestrel"))
    if measure.missing_programs():
        raise SystemExit(f"missing program files: {measure.missing_programs()}")
    work = tempfile.mkdtemp(prefix="kestrel-trace-")
    mapwait = measure.build_mapwait(work)
    measure.adopt_orphans()
    kinds = {"empty": "[Startup]\nTime_Display=3\n",
             "21 program icons": "[Startup]\nTime_Display=3\n" + measure.program_entries()}
    # step name -> kind -> ([since the step before], [since the start])
    steps = {}
    places = {}  # step name -> its place in each run's trace
    order = []
    docked = {k: [] for k in kinds}
    with Desktop(1280, 800) as desk:
        runtime = tempfile.mkdtemp(prefix="kestrel-trace-", dir="/dev/shm")
        env = dict(desk.env, XDG_RUNTIME_DIR=runtime, KESTREL_STARTUP_TRACE="1")
        load = load_average()
        try:
            for i in range(args.starts + 1):
                for kind, settings in kinds.items():
                    desk.write_settings(settings)
                    path = os.path.join(work, "trace.log")
                    with open(path, "w") as log:
                        ms, _, pid, _ = measure.mapped(mapwait, [kestrel], env, log)
                        time.sleep(1.5)  # the icons and the first beat come in after the dock
                        measure.end(pid)
                    if i == 0:
                        continue  # warm-up
                    docked[kind].append(ms)
                    with open(path) as f:
                        ordinal = 0
                        for line in f:
                            m = LINE.match(line.strip())
                            if not m:
                                continue
                            at, delta, name = float(m[1]), float(m[2]), m[3]
                            if name not in steps:
                                steps[name] = {k: ([], []) for k in kinds}
                                places[name] = []
                                order.append(name)
                            steps[name][kind][0].append(delta)
                            steps[name][kind][1].append(at)
                            places[name].append(ordinal)
                            ordinal += 1
        finally:
            shutil.rmtree(runtime, ignore_errors=True)
    shutil.rmtree(work, ignore_errors=True)
    print(f"start-up steps, ms: medians of {args.starts} starts each in turns after a warm-up"
          f" (load {load} before, {load_average()} after); 'at' counts from the loading of the"
          f" program's libraries")
    print(f"  {'':<34}" + "".join(f"{k:>12}{'at':>8}" for k in kinds))
    # In the order they mostly come; a window's exposure comes wherever the server's answer
    # finds the program, and its figure is the time since whichever step came before it.
    order.sort(key=lambda n: median(places[n]))
    for name in order:
        cells = ""
        for k in kinds:
            delta, at = steps[name][k]
            cells += f"{median(delta):12.2f}{median(at):8.1f}" if delta else f"{'':>20}"
        print(f"  {name:<34}{cells}")
    print(f"  {'docked bar mapped (mapwait)':<34}" +
          "".join(f"{'':>12}{median(docked[k]):8.1f}" for k in kinds))


if __name__ == "__main__":
    main()
