#!/usr/bin/env python3
"""Wall time and peak memory of nethist's link health outputs against `cat FILE > /dev/null`.

The archives are those of nethist_bench.py (about 2450 calls a day from 10000 nodes, from
1985-01-01 on), generated on the fly in a temporary directory that is removed at the end, and
judged the day after their last call. Each repetition runs cat of the archive to /dev/null, then
the health page, the metrics and the health table, one after the other, with the archive in the
page cache, and the summary by month beside them for comparison; the table shows medians and
the ratio to cat. Peak resident memory comes from one more run of each under /usr/bin/time
(Debian's package time), where it is installed. Each thread setting (--threads: a value of
NETHIST_THREADS, or "default" for none) gets rows of its own.

  bench/nethist_health_bench.py --nethist build-bench/history/nethist              # 16M, 1G
  bench/nethist_health_bench.py --nethist build-bench/history/nethist --sizes 16M --repeat 3
"""

import argparse
import datetime
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nethist_bench  # noqa: E402



def runs(work):
    """Each run's name and options; the files go into `work`."""
    return [
        ("--health --html page.html", ["--health", "--html", os.path.join(work, "page.html")]),
        ("--prometheus nethist.prom", ["--prometheus", os.path.join(work, "nethist.prom")]),
        ("--health", ["--health"]),
        ("(the summary by month)", []),
    ]


def day_after(path):
    """The day after the archive's last call, as --now takes it."""
    with open(path, "rb") as archive:
        archive.seek(-nethist_bench.RECORD, os.SEEK_END)
        date = archive.read(nethist_bench.RECORD)[20:28].decode("ascii")
    year, month, day = (int(part) for part in date.split("/"))
    last = datetime.date(year + (1900 if year >= 80 else 2000), month, day)
    return (last + datetime.timedelta(days=1)).isoformat()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nethist", required=True)
    parser.add_argument("--sizes", default="16M,1G")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--tmpdir", default=None)
    parser.add_argument("--threads", default="default,1",
                        help="values of NETHIST_THREADS, comma-separated; default: none set")
    args = parser.parse_args()
    nethist = os.path.abspath(args.nethist)
    work = tempfile.mkdtemp(prefix="nethist-health-bench-", dir=args.tmpdir)
    try:
        print("| archive | threads | run | median (s) | ratio to cat | peak memory (KiB) |")
        print("|---|---|---|---|---|---|")
        for size_text in args.sizes.split(","):
            path = os.path.join(work, "netlog.vtb")
            size = nethist_bench.make_archive(path, nethist_bench.parse_size(size_text))
            now = ["--now", day_after(path)]
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)  # page cache
            settings = args.threads.split(",")
            times = {"cat": []}
            for _ in range(args.repeat):
                times["cat"].append(nethist_bench.timed(["cat"], path))
                for threads in settings:
                    env = nethist_bench.environment(threads)
                    for name, options in runs(work):
                        times.setdefault((threads, name), []).append(
                            nethist_bench.timed([nethist] + options + now, path, env))
            cat = statistics.median(times["cat"])
            label = "%s (%d records)" % (size_text, size // nethist_bench.RECORD)
            print("| %s | - | `cat FILE >/dev/null` | %.3f | 1 | - |" % (label, cat))
            for threads in settings:
                env = nethist_bench.environment(threads)
                for name, options in runs(work):
                    median = statistics.median(times[(threads, name)])
                    kib = nethist_bench.peak_memory([nethist] + options + now, path, work, env)
                    print("| %s | %s | `nethist %s` | %.3f | %.2f | %s |" % (
                        label, threads, name, median, median / cat, "-" if kib is None else kib))
            os.remove(path)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
