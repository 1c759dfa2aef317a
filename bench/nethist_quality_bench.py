#!/usr/bin/env python3
"""What the link quality rules flag, and what judging them costs.

On the archives of nethist_bench.py (about 2450 calls a day from 10000 nodes, from 1985-01-01 on;
in time order, and with their days shuffled), judged the day after their last call, the nodes
that each judgement (silence, slow, failing, calling) makes WARNING or CRITICAL, counted from
`nethist --health --csv`; then the same archive with planted nodes appended: over its last 30
days a line that went slow, sessions that moved nothing, a node that calls ten times a night,
one odd empty call and a node of too few calls. With --before, the health outputs of the two
builds are run in turn (A B A B ...) on the archive in the page cache, and the table gives the
medians and their ratio.

  bench/nethist_quality_bench.py --nethist build-bench/history/nethist --sizes 16M
  bench/nethist_quality_bench.py --nethist build-bench/history/nethist --sizes 1G \\
      --before /tmp/old/build-bench/history/nethist --repeat 5
"""

import argparse
import csv
import datetime
import io
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nethist_bench  # noqa: E402
import nethist_health_bench  # noqa: E402

RULES = ["silence", "slow", "failing", "calling"]


def record(node, day, clock, sent=304, received=177, cps=1900, minutes=5.8):
    name = "Plantnet".ljust(15)
    return (name + node + day.strftime("%y/%m/%d") + clock + "To" + "%6dK" % sent +
            "%6dK" % received + "%4d" % cps + "%4.1f" % minutes).encode()


def planted(last):
    """The planted nodes' calls over the 30 days up to `last`."""
    out = []
    for i in range(30):
        day = last - datetime.timedelta(days=29 - i)
        late = i >= 20
        out.append(record("00001", day, "01:00:00"))  # steady
        out.append(record("00002", day, "02:00:00", cps=300 if late else 1900))  # slow line
        out.append(record("00003", day, "03:00:00", sent=0 if late else 304,
                          received=0 if late else 177, minutes=0.4 if late else 5.8))  # failing
        for k in range(10 if i == 29 else 1):  # ten calls the last night
            out.append(record("00004", day, "04:%02d:00" % (k * 5)))
        if i == 29:
            out.append(record("00005", day, "05:00:00", 0, 0, 0, 0.2))  # one odd call
        else:
            out.append(record("00005", day, "05:00:00"))
        if i >= 26:
            out.append(record("00006", day, "06:00:00", 0, 0, 0, 0.1))  # too few to judge
    return b"".join(out)


def flagged(nethist, path, now):
    """Per judgement, the nodes it makes WARNING and CRITICAL, and the nodes judged."""
    run = subprocess.run([nethist, "--health", "--csv", "--now", now, path],
                         capture_output=True, check=True)
    rows = list(csv.DictReader(io.StringIO(run.stdout.decode("utf-8"))))
    counts = {}
    for rule in RULES:
        states = [row[rule + "_state"] for row in rows]
        counts[rule] = (states.count("WARNING"), states.count("CRITICAL"))
    planted_flags = sorted("%s %s" % (row["node"], row["reason"]) for row in rows
                           if row["network"] == "Plantnet" and row["reason"])
    return len(rows), counts, planted_flags


def print_flags(label, result):
    nodes, counts, planted_flags = result
    cells = " | ".join("%d / %d" % counts[rule] for rule in RULES)
    print("| %s | %d | %s | %s |" % (label, nodes, cells, ", ".join(planted_flags) or "-"))


def timings(before, after, path, now, repeat, work):
    runs = nethist_health_bench.runs(work)[:3]
    times = {}
    for _ in range(repeat):
        for name, options in runs:
            for label, program in (("before", before), ("after", after)):
                times.setdefault((name, label), []).append(
                    nethist_bench.timed([program] + options + ["--now", now], path))
    for name, _ in runs:
        b = statistics.median(times[(name, "before")])
        a = statistics.median(times[(name, "after")])
        print("| `nethist %s` | %.3f | %.3f | %.2f |" % (name, b, a, a / b))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nethist", required=True)
    parser.add_argument("--before", help="a nethist without the quality, for the timings")
    parser.add_argument("--sizes", default="16M")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--tmpdir", default=None)
    args = parser.parse_args()
    nethist = os.path.abspath(args.nethist)
    work = tempfile.mkdtemp(prefix="nethist-quality-bench-", dir=args.tmpdir)
    try:
        for size_text in args.sizes.split(","):
            path = os.path.join(work, "netlog.vtb")
            nethist_bench.make_archive(path, nethist_bench.parse_size(size_text))
            now = nethist_health_bench.day_after(path)
            last = datetime.date.fromisoformat(now) - datetime.timedelta(days=1)
            print("%s archive, judged at %s: nodes flagged WARNING / CRITICAL by each rule\n" %
                  (size_text, now))
            print("| archive | nodes | " + " | ".join(RULES) + " | planted nodes flagged |")
            print("|---|---|---|---|---|---|---|")
            print_flags("in time order", flagged(nethist, path, now))
            shuffled = os.path.join(work, "shuffled.vtb")
            nethist_bench.make_archive(shuffled, nethist_bench.parse_size(size_text), True)
            print_flags("days shuffled", flagged(nethist, shuffled, now))
            os.remove(shuffled)
            with open(path, "rb") as f:
                plain = f.read()
            with open(os.path.join(work, "planted.vtb"), "wb") as f:
                f.write(plain + planted(last))
            del plain
            print_flags("with planted nodes", flagged(nethist, os.path.join(work, "planted.vtb"),
                                                      now))
            os.remove(os.path.join(work, "planted.vtb"))
            if args.before:
                print("\n| %s archive | before (s) | after (s) | after / before |" % size_text)
                print("|---|---|---|---|")
                subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)
                timings(os.path.abspath(args.before), nethist, path, now, args.repeat, work)
            os.remove(path)
            print()
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
