#!/usr/bin/env python3
"""vantor -A on a full 200-line net.log, side by side with the floor of any such run: a process
that only copies net.log to another file (starting a process and touching two files). Prints the
median wall times over repeated runs, their ratio, and the peak resident memory of vantor and of
netcollect.

    bench/vantor_bench.py --vantor build/analyser/vantor --netcollect build/collector/netcollect
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def call_line(rng, day, second):
    minutes = rng.uniform(0.2, 14.0)
    cps = rng.choice([0, 240, 960, 1420, 2280])
    return "11/%02d/94 %02d:%02d:%02d %-2s %5d  %6dK  %6dK  %4d     %4.1f      %s" % (
        day, second // 3600, second // 60 % 60, second % 60, rng.choice(["To", "Fm"]),
        rng.randint(1, 9999), rng.randint(0, 999999), rng.randint(0, 999999), cps, minutes,
        rng.choice(["StarNet", "OrionLink", "PolarMail", "BlueHarbourNet"]))


def make_net_log(path, lines=200):
    rng = random.Random(200)
    with open(path, "wb") as out:
        for i in range(lines):
            out.write((call_line(rng, 1 + i // 40, i * 400 % 86400) + "\r\n").encode())


def timed(argv, cwd):
    start = time.perf_counter()
    status = subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL).returncode
    elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), status))
    return elapsed


def peak_rss_kib(argv, cwd):
    """Peak resident memory of one run, by GNU time (Debian's package time), which forks from a
    small process, so the figure is the program's own."""
    gnu_time = shutil.which("time", path="/usr/bin:/bin")
    if not gnu_time:
        return None
    result = subprocess.run([gnu_time, "-f", "%M"] + argv, cwd=cwd, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, text=True)
    return int(result.stderr.strip().splitlines()[-1])


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--vantor", required=True)
    parser.add_argument("--netcollect", required=True)
    parser.add_argument("--repeat", type=int, default=51, help="runs per measurement (51)")
    args = parser.parse_args()
    vantor = os.path.abspath(args.vantor)
    netcollect = os.path.abspath(args.netcollect)

    with tempfile.TemporaryDirectory(prefix="vantor-bench-") as work:
        make_net_log(os.path.join(work, "net.log"))
        copy_times, run_times = [], []
        for _ in range(args.repeat):
            copy_times.append(timed(["cp", "net.log", "copy.log"], work))
            run_times.append(timed([vantor, "-A"], work))
        copy, run = statistics.median(copy_times), statistics.median(run_times)
        print("vantor -A, 200-line net.log: %.2f ms; copy of net.log: %.2f ms; ratio %.2f "
              "(medians of %d runs)" % (run * 1e3, copy * 1e3, run / copy, args.repeat))

        print("peak resident memory (KiB, None without /usr/bin/time): vantor -A %s, cp %s" % (
            peak_rss_kib([vantor, "-A"], work), peak_rss_kib(["cp", "net.log", "copy.log"], work)))
        # netcollect next to a daily log of the same 200 calls, every one of them new.
        with open(os.path.join(work, "net.log"), "rb") as src:
            daily = b"".join(b"=" + line for line in src.read().splitlines(keepends=True))
        for name in ("netdat2.log", "netdat1.log", "netdat0.log"):
            with open(os.path.join(work, name), "wb") as out:
                out.write(daily if name == "netdat2.log" else b"")
        print("peak resident memory (KiB): netcollect with 200 new calls %s" %
              peak_rss_kib([netcollect], work))


if __name__ == "__main__":
    main()
