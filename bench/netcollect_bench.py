#!/usr/bin/env python3
"""Wall time and peak memory of netcollect against `cat FILE > /dev/null`.

For every size a daily log netdat2.log of that size is generated (CR LF lines, mostly call record
lines, a few session notes), with empty netdat1.log and netdat0.log beside it. Each repetition runs
cat of the log to /dev/null and netcollect side by side, and the medians and their ratio are
reported for two cases:

  none new   netlog.vtb holds one record whose key is newer than every call of the log
  all new    netlog.vtb is empty, so every call is appended (it is emptied again before each run)

Then the same all-new run is timed next to an empty netlog.vtb and next to a sparse netlog.vtb of
10 GiB, to show that the size of the cumulative log does not matter, and peak resident memory is
measured with /usr/bin/time (or, without it, with getrusage, which also counts the memory of the
forked Python process and so only gives an upper bound).

All generated data lives in a temporary directory that is removed at the end.

  bench/netcollect_bench.py --netcollect build/collector/netcollect            # 1M, 64M, 1G
  bench/netcollect_bench.py --netcollect build/collector/netcollect --sizes 1M,16M --repeat 3
"""

import argparse
import os
import random
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RECORD = 60
NETWORKS = ["Corvanet", "Meshlink", "Tidewire", "Grid", "InterzoneBackbone"]


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    text = text.strip().upper()
    if text and text[-1] in units:
        return int(float(text[:-1]) * units[text[-1]])
    return int(text)


def call_line(rng, day, second):
    date = "%02d/%02d/94" % (1 + day // 28 % 12, 1 + day % 28)
    clock = "%02d:%02d:%02d" % (second // 3600 % 24, second // 60 % 60, second % 60)
    direction = rng.choice(["To", "To", "Fr"])
    node = "%05d" % rng.randrange(1, 5000)
    sent = "  %4dK" % rng.randrange(0, 9999)
    recd = "  %4dK" % rng.randrange(0, 9999)
    cps = "%4d" % rng.choice([960, 1200, 1420, 1650, 2400])
    minutes = "%4.1f" % (rng.randrange(4, 999) / 10)
    return ("=" + date + " " + clock + " " + direction + " " + node + "  " + sent + "  " + recd +
            "  " + cps + " cps " + minutes + " min  " + rng.choice(NETWORKS))


def make_chunk():
    """About 1 MiB of daily-log text; the log repeats it."""
    rng = random.Random(1994)
    lines = []
    size = 0
    second = 0
    while size < (1 << 20):
        second += rng.randrange(1, 400)
        if rng.random() < 0.05:
            line = "  %02d:%02d dialing %05d: line busy, no carrier" % (
                second // 3600 % 24, second // 60 % 60, rng.randrange(1, 5000))
        else:
            line = call_line(rng, second // 86400, second)
        lines.append(line + "\r\n")
        size += len(lines[-1])
    return "".join(lines).encode("ascii")


def write_log(path, size, chunk):
    with open(path, "wb") as out:
        written = 0
        while written + len(chunk) <= size:
            out.write(chunk)
            written += len(chunk)
        # End on a whole line.
        rest = chunk[:size - written]
        out.write(rest[:rest.rfind(b"\n") + 1])


def record_with_key(key):
    record = b"Corvanet       00417" + key + b"To   304K   177K2400 5.8"
    assert len(record) == RECORD
    return record


NEWEST = record_with_key(b"79/12/3123:59:59")  # 2079: newer than every call of the 1990s
OLDEST = record_with_key(b"80/01/0100:00:00")  # 1980: older than every call of the 1990s


def set_netlog(path, contents=b"", sparse_size=None):
    with open(path, "wb") as out:
        if sparse_size is not None:
            out.truncate(sparse_size - len(contents))
            out.seek(0, os.SEEK_END)
        out.write(contents)


def timed(argv, cwd):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        status = subprocess.run(argv, cwd=cwd, stdout=null, stderr=subprocess.PIPE).returncode
        elapsed = time.perf_counter() - start
    if status != 0:
        sys.exit("%s failed with status %d" % (" ".join(argv), status))
    return elapsed


def side_by_side(netcollect, work, repeat, prepare):
    """Median seconds of cat and of netcollect, run alternately."""
    log = os.path.join(work, "netdat2.log")
    cat_times, run_times = [], []
    for _ in range(repeat):
        cat_times.append(timed(["cat", log], work))
        prepare()
        run_times.append(timed([netcollect], work))
    return statistics.median(cat_times), statistics.median(run_times)


def write_floor(work, size, repeat):
    """Median seconds that dd takes to write `size` bytes to a new file in batches of 1024
    records: what the appending alone costs on this file system."""
    if not shutil.which("dd"):
        return None
    target = os.path.join(work, "write-floor")
    batch = 1024 * RECORD
    times = []
    for _ in range(repeat):
        if os.path.exists(target):
            os.remove(target)
        times.append(timed(["dd", "if=/dev/zero", "of=" + target, "bs=%d" % batch,
                            "count=%d" % -(-size // batch), "status=none"], work))
    os.remove(target)
    return statistics.median(times)


def peak_rss_kib(netcollect, work):
    gnu_time = shutil.which("time", path="/usr/bin:/bin")
    if gnu_time:
        result = subprocess.run([gnu_time, "-f", "%M", netcollect], cwd=work,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        return int(result.stderr.strip().splitlines()[-1]), "/usr/bin/time"
    subprocess.run([netcollect], cwd=work, stdout=subprocess.DEVNULL)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss, "getrusage (upper bound)"


def human(size):
    for unit, factor in (("GiB", 1 << 30), ("MiB", 1 << 20), ("KiB", 1 << 10)):
        if size >= factor:
            return "%g %s" % (round(size / factor, 1), unit)
    return "%d B" % size


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--netcollect", required=True, help="the built netcollect program")
    parser.add_argument("--sizes", default="1M,64M,1G", help="daily log sizes (default 1M,64M,1G)")
    parser.add_argument("--repeat", type=int, default=5, help="runs per measurement (default 5)")
    parser.add_argument("--sparse", default="10G", help="size of the sparse netlog.vtb (10G)")
    parser.add_argument("--tmpdir", default=None, help="where to put the generated data")
    args = parser.parse_args()

    netcollect = os.path.abspath(args.netcollect)
    sizes = [parse_size(s) for s in args.sizes.split(",")]
    sparse = parse_size(args.sparse) // RECORD * RECORD
    chunk = make_chunk()
    work = tempfile.mkdtemp(prefix="netcollect-bench-", dir=args.tmpdir)
    netlog = os.path.join(work, "netlog.vtb")
    try:
        for name in ("netdat1.log", "netdat0.log"):
            open(os.path.join(work, name), "wb").close()
        print("| daily log | case | cat (s) | netcollect (s) | ratio | appended | dd of the appended bytes (s) |")
        print("|---|---|---|---|---|---|---|")
        rss = []
        for size in sizes:
            write_log(os.path.join(work, "netdat2.log"), size, chunk)
            timed(["cat", os.path.join(work, "netdat2.log")], work)  # into the page cache
            cases = [
                ("none new", lambda: set_netlog(netlog, NEWEST)),
                ("all new", lambda: set_netlog(netlog)),
            ]
            for label, prepare in cases:
                cat_s, run_s = side_by_side(netcollect, work, args.repeat, prepare)
                appended = os.path.getsize(netlog) // RECORD - (1 if label == "none new" else 0)
                floor = write_floor(work, appended * RECORD, args.repeat) if appended else None
                print("| %s | %s | %.3f | %.3f | %.2f | %d | %s |" % (
                    human(size), label, cat_s, run_s, run_s / cat_s, appended,
                    "-" if floor is None else "%.3f" % floor))
                prepare()
                rss.append((human(size), label) + peak_rss_kib(netcollect, work))

        # The size of netlog.vtb must not matter: the same all-new run next to an empty file and
        # next to a sparse one whose last record is older than every call, and the same none-new
        # run next to one record and next to a sparse file that ends in that record.
        size = min(sizes, key=lambda s: abs(s - (64 << 20)))
        write_log(os.path.join(work, "netdat2.log"), size, chunk)
        timed(["cat", os.path.join(work, "netdat2.log")], work)
        print()
        print("| daily log | case | netlog.vtb before the run | netcollect (s) |")
        print("|---|---|---|---|")
        for case, label, prepare in (
                ("all new", "empty", lambda: set_netlog(netlog)),
                ("all new", "%s, sparse" % args.sparse, lambda: set_netlog(netlog, OLDEST, sparse)),
                ("none new", "one record", lambda: set_netlog(netlog, NEWEST)),
                ("none new", "%s, sparse" % args.sparse,
                 lambda: set_netlog(netlog, NEWEST, sparse))):
            _, run_s = side_by_side(netcollect, work, args.repeat, prepare)
            print("| %s | %s | %s | %.3f |" % (human(size), case, label, run_s))
        set_netlog(netlog)

        print()
        print("| daily log | case | peak resident memory (KiB) | measured with |")
        print("|---|---|---|---|")
        for log_size, label, kib, how in rss:
            print("| %s | %s | %d | %s |" % (log_size, label, kib, how))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
