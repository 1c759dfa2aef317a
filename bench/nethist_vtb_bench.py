#!/usr/bin/env python3
"""Wall time and peak memory of `nethist --vtb` against the shell's way of the same job,
`fold -w 60 | sort -s -u -k1.21,1.36 | tr -d '\\n'`.

Four archives of the size given are generated in a temporary directory (removed at the end): in
time order as netcollect writes it (nethist_bench.make_archive), the same with one block of 4096
records in 50 appended twice (the doubles to leave out), with its days shuffled (a few thousand
stretches in order), and with every record shuffled (no order at all). Each is read once into
the page cache; then nethist and the pipeline run in turn, `--repeat` times each, timed by
/usr/bin/time (wall time, and the peak resident memory of the largest process: for the pipeline
that is sort, which spills to temporary files). The table shows medians.

  bench/nethist_vtb_bench.py --nethist build-bench/history/nethist                 # 1G
  bench/nethist_vtb_bench.py --nethist build-bench/history/nethist --size 64M --repeat 3
"""

import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import nethist_bench  # noqa: E402

RECORD = 60
PIPELINE = "fold -w 60 {0} | sort -s -u -k1.21,1.36 | tr -d '\\n' >{1}"


def double_blocks(source, target, seed=1):
    """`source` with one block of 4096 records in 50 appended twice, cut to its size."""
    rng = random.Random(seed)
    size = os.path.getsize(source)
    written = 0
    with open(source, "rb") as src, open(target, "wb") as out:
        while written < size:
            block = src.read(4096 * RECORD)
            if not block:
                break
            for _ in range(2 if rng.randrange(50) == 0 else 1):
                block = block[:size - written]
                out.write(block)
                written += len(block)


def timed(command, work):
    """(seconds, peak KiB) of one run of the shell command."""
    report = os.path.join(work, "time.out")
    subprocess.run(["/usr/bin/time", "-f", "%e %M", "-o", report, "sh", "-c", command],
                   check=True, cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(report) as f:
        seconds, kib = f.read().split()[-2:]
    return float(seconds), int(kib)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nethist", required=True)
    parser.add_argument("--size", default="1G")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--tmpdir", default=None)
    args = parser.parse_args()
    if not os.path.exists("/usr/bin/time"):
        sys.exit("needs /usr/bin/time (Debian's package time)")
    nethist = os.path.abspath(args.nethist)
    work = tempfile.mkdtemp(prefix="nethist-vtb-bench-", dir=args.tmpdir)
    try:
        size = nethist_bench.parse_size(args.size)
        ordered = os.path.join(work, "ordered.vtb")
        nethist_bench.make_archive(ordered, size)
        archives = [("in time order", ordered)]
        doubled = os.path.join(work, "doubled.vtb")
        double_blocks(ordered, doubled)
        archives.append(("blocks appended twice", doubled))
        days = os.path.join(work, "days.vtb")
        nethist_bench.make_archive(days, size, shuffled=True)
        archives.append(("days shuffled", days))
        shuffled = os.path.join(work, "shuffled.vtb")
        nethist_bench.shuffle_records(ordered, shuffled)
        archives.append(("records shuffled", shuffled))
        print("| archive (%s) | nethist --vtb (s) | peak (KiB) | pipeline (s) | peak (KiB) |"
              % args.size)
        print("|---|---|---|---|---|")
        for name, path in archives:
            subprocess.run(["cat", path], check=True, stdout=subprocess.DEVNULL)
            ours, theirs = [], []
            for _ in range(args.repeat):
                ours.append(timed("'%s' --vtb out.vtb '%s'" % (nethist, path), work))
                theirs.append(timed(PIPELINE.format("'%s'" % path, "shell.vtb"), work))
            print("| %s | %.2f | %d | %.2f | %d |" % (
                name, statistics.median(t for t, _ in ours), max(m for _, m in ours),
                statistics.median(t for t, _ in theirs), max(m for _, m in theirs)))
            sys.stdout.flush()
            for left in ("out.vtb", "shell.vtb"):
                os.remove(os.path.join(work, left))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
