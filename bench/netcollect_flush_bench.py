#!/usr/bin/env python3
"""The cost of netcollect's flush to stable storage, against `cat` into a new file and `sync`.

A daily log netdat2.log of the given size (256 MiB) is generated with a call record line on every
line, and empty netdat1.log and netdat0.log beside it. Each repetition runs, one after the other:

  cat            cat netdat2.log > copy.log, a new file, not flushed
  cat + sync     the same followed by `sync copy.log`: a new file written and flushed to disk
  all new        netcollect with no netlog.vtb, so that every line is appended to a new file,
                 which it flushes to disk (and its directory entry) before it exits
  none new       netcollect next to a netlog.vtb of one record newer than every call: nothing is
                 appended and nothing is flushed

With --before, a netcollect built from the sources before it flushed its appends runs beside
each netcollect run, so the two tables show what the flush adds and that a run with nothing new
costs what it did. The data a run without the flush leaves in the page cache is flushed after
it, outside the measured time, so that no run pays for the one before.

All generated data lives in a temporary directory that is removed at the end.

  bench/netcollect_flush_bench.py --netcollect build/collector/netcollect
  bench/netcollect_flush_bench.py --netcollect build/collector/netcollect --before old/netcollect
"""

import argparse
import os
import random
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import netcollect_bench as nb  # noqa: E402


def calls_chunk():
    """About 1 MiB of call record lines only; the log repeats it."""
    rng = random.Random(1994)
    lines = []
    size = 0
    second = 0
    while size < (1 << 20):
        second += rng.randrange(1, 400)
        lines.append(nb.call_line(rng, second // 86400, second) + "\r\n")
        size += len(lines[-1])
    return "".join(lines).encode("ascii")


def flush_file(path):
    if os.path.exists(path):
        descriptor = os.open(path, os.O_RDONLY)
        try:
            os.fsync(descriptor)
        finally:
            os.close(descriptor)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--netcollect", required=True, help="the built netcollect program")
    parser.add_argument("--before", default=None,
                        help="a netcollect built from the sources before the flush, for comparison")
    parser.add_argument("--size", default="256M", help="size of the daily log (default 256M)")
    parser.add_argument("--repeat", type=int, default=5, help="runs per measurement (default 5)")
    parser.add_argument("--tmpdir", default=None, help="where to put the generated data")
    args = parser.parse_args()

    programs = [("netcollect", os.path.abspath(args.netcollect))]
    if args.before:
        programs.append(("netcollect before the flush", os.path.abspath(args.before)))
    size = nb.parse_size(args.size)
    work = tempfile.mkdtemp(prefix="netcollect-flush-bench-", dir=args.tmpdir)
    log = os.path.join(work, "netdat2.log")
    copy = os.path.join(work, "copy.log")
    netlog = os.path.join(work, "netlog.vtb")
    try:
        for name in ("netdat1.log", "netdat0.log"):
            open(os.path.join(work, name), "wb").close()
        nb.write_log(log, size, calls_chunk())
        flush_file(log)
        nb.timed(["cat", log], work)  # into the page cache

        times = {"cat": [], "cat + sync": []}
        for label, _ in programs:
            times[(label, "all new")] = []
            times[(label, "none new")] = []
        appended = 0
        for _ in range(args.repeat):
            for name in (copy, netlog):
                if os.path.exists(name):
                    os.remove(name)
            times["cat"].append(nb.timed(["sh", "-c", 'cat "$0" > "$1"', log, copy], work))
            os.remove(copy)
            times["cat + sync"].append(
                nb.timed(["sh", "-c", 'cat "$0" > "$1" && sync "$1"', log, copy], work))
            os.remove(copy)
            for label, program in programs:
                if os.path.exists(netlog):
                    os.remove(netlog)
                times[(label, "all new")].append(nb.timed([program], work))
                appended = os.path.getsize(netlog)
                flush_file(netlog)
                os.remove(netlog)
                nb.set_netlog(netlog, nb.NEWEST)
                flush_file(netlog)
                times[(label, "none new")].append(nb.timed([program], work))

        cat_sync = statistics.median(times["cat + sync"])
        print("daily log %s, every line a call; all new appends %s; medians of %d runs" % (
            nb.human(size), nb.human(appended), args.repeat))
        print()
        print("| run | median (s) | against cat + sync |")
        print("|---|---|---|")
        for key in ["cat", "cat + sync"] + [(label, case) for label, _ in programs
                                            for case in ("all new", "none new")]:
            name = key if isinstance(key, str) else "%s, %s" % key
            median = statistics.median(times[key])
            print("| %s | %.3f | %.2f |" % (name, median, median / cat_sync))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
