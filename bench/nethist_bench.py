#!/usr/bin/env python3
"""Wall time and peak memory of nethist against `cat FILE > /dev/null`.

For every size an archive netlog.vtb of that size is generated on the fly (60-byte records in time
order, as netcollect appends them: about 2450 calls a day from 10000 nodes of five networks, a
fifth of them calls from the remote node, some without a rate) in a temporary directory, which
is removed at the end; then the same records with their days shuffled and with every record
shuffled, for a last table of the month, day, week and node summaries of the three side by side. Each repetition runs cat of the archive to /dev/null and every nethist
output to /dev/null one after the other, with the archive in the page cache; the tables show
medians and the ratio to cat. Peak resident memory is measured in one more run of each with
/usr/bin/time (Debian's package time), where it is installed. Each thread setting (--threads: a
value of NETHIST_THREADS, or "default" for none) gets a table of its own.

  bench/nethist_bench.py --nethist build-bench/history/nethist                 # 16M, 1G
  bench/nethist_bench.py --nethist build-bench/history/nethist --sizes 16M --repeat 3
  bench/nethist_bench.py --nethist build-bench/history/nethist --threads default,1,2,4
"""

import argparse
import array
import datetime
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

RECORD = 60
NETWORKS = ["Corvanet", "Meshlink", "Tidewire", "Grid", "InterzoneBackb"]
CALLS_PER_DAY = 2450
RUNS = [
    ("--by month (the default)", []),
    ("--by day", ["--by", "day"]),
    ("--by hour", ["--by", "hour"]),
    ("--by node", ["--by", "node"]),
    ("--by month --network corv --direction to", ["--network", "corv", "--direction", "to"]),
    ("--by week", ["--by", "week"]),
    ("--by node --top 10", ["--by", "node", "--top", "10"]),
    ("--by network", ["--by", "network"]),
    ("--json --by node", ["--json", "--by", "node"]),
    ("--json (the summary by month)", ["--json"]),
    ("--csv", ["--csv"]),
    ("--list --json", ["--list", "--json"]),
    ("--list", ["--list"]),
    ("--net-log", ["--net-log"]),
    ("--verify", ["--verify"]),
]


def parse_size(text):
    units = {"K": 1 << 10, "M": 1 << 20, "G": 1 << 30}
    text = text.strip().upper()
    if text and text[-1] in units:
        return int(float(text[:-1]) * units[text[-1]])
    return int(text)


def day_template(rng):
    """The records of one day, in time order, with YY/MM/DD where the date goes."""
    records = []
    for i in range(CALLS_PER_DAY):
        second = i * 86400 // CALLS_PER_DAY
        clock = "%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60)
        network = rng.choice(NETWORKS)
        node = "%05d" % rng.randrange(1, 2001)
        direction = "To" if rng.random() < 0.8 else "Fr"
        sent = "%6dK" % rng.randrange(0, 200000)
        recd = "%6dK" % rng.randrange(0, 20000)
        cps = "%4d" % rng.choice([0, 960, 1200, 1420, 1650, 2400])
        minutes = "%4.1f" % (rng.randrange(1, 999) / 10)
        records.append(network.ljust(15) + node + "YY/MM/DD" + clock + direction + sent + recd +
                       cps + minutes)
    text = "".join(records).encode()
    assert len(text) == CALLS_PER_DAY * RECORD
    return text


def make_archive(path, size, shuffled=False):
    """An archive of about `size` bytes; with `shuffled` the same records with their days in
    another order (as days restored from a backup leave them), each day's calls kept together."""
    rng = random.Random(1994)
    templates = [day_template(rng) for _ in range(7)]
    day = datetime.date(1985, 1, 1)
    days = []  # (day, records of it)
    planned = 0
    while planned < size // RECORD * RECORD:
        records = min(CALLS_PER_DAY, (size - planned) // RECORD)
        days.append((day, records))
        planned += records * RECORD
        day += datetime.timedelta(days=1)
    if shuffled:
        random.Random(21).shuffle(days)
    written = 0
    with open(path, "wb") as out:
        for day, records in days:
            date = day.strftime("%y/%m/%d").encode()
            block = templates[day.toordinal() % 7].replace(b"YY/MM/DD", date)[:records * RECORD]
            out.write(block)
            written += len(block)
    return written


def shuffle_records(source, target, seed=29):
    """The records of `source` written to `target` in a random order (no day's calls together any
    more, as in an archive pieced together record by record): a Fisher-Yates shuffle of their
    numbers, 4 bytes each, then the records copied in that order."""
    with open(source, "rb") as f:
        data = f.read()
    count = len(data) // RECORD
    order = array.array("I", range(count))
    rng = random.Random(seed)
    for i in range(count - 1, 0, -1):
        j = rng.randrange(i + 1)
        order[i], order[j] = order[j], order[i]
    view = memoryview(data)
    with open(target, "wb") as out:
        for start in range(0, count, 65536):
            out.write(b"".join(view[n * RECORD:(n + 1) * RECORD]
                               for n in order[start:start + 65536]))


def environment(threads):
    """The environment of a nethist run with NETHIST_THREADS as `threads` says."""
    env = dict(os.environ)
    env.pop("NETHIST_THREADS", None)
    if threads != "default":
        env["NETHIST_THREADS"] = threads
    return env


def timed(command, path, env=None):
    """Seconds of one run with stdout to /dev/null."""
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        status = subprocess.run(command + [path], stdout=null, stderr=subprocess.DEVNULL,
                                env=env).returncode
        elapsed = time.perf_counter() - start
    # --verify says 1 when it finds damage (a shuffled archive is out of time order).
    if status != 0 and not (status == 1 and "--verify" in command):
        sys.exit("%s failed with status %d" % (" ".join(command), status))
    return elapsed


def peak_memory(command, path, work, env=None):
    """Peak resident memory (KiB) of one run, or None without /usr/bin/time."""
    if not os.path.exists("/usr/bin/time"):
        return None
    report = os.path.join(work, "time.out")
    with open(os.devnull, "wb") as null:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + command + [path],
                       stdout=null, stderr=subprocess.DEVNULL, env=env)
    with open(report) as f:
        return int(f.read().split()[-1])


ORDER_RUNS = [RUNS[0], RUNS[1], RUNS[5], RUNS[3]]  # month, day, week, node


def compare_orders(nethist, path, size, work, repeat, threads):
    """The summaries of the archive in time order, with its days shuffled and with every record
    shuffled, side by side, each run after a cat of the same file."""
    days = path + ".days"
    make_archive(days, size, shuffled=True)
    shuffled = path + ".shuffled"
    shuffle_records(path, shuffled)
    files = (("in order", path), ("days shuffled", days), ("shuffled", shuffled))
    for _, file in files:
        subprocess.run(["cat", file], stdout=subprocess.DEVNULL, check=True)
    for setting in threads:
        env = environment(setting)
        times = {}
        for _ in range(repeat):
            for name, options in ORDER_RUNS:
                for kind, file in files:
                    times.setdefault(("cat", kind), []).append(timed(["cat"], file))
                    times.setdefault((name, kind), []).append(
                        timed([nethist] + options, file, env))
        print("\nIn time order, with the days shuffled and with every record shuffled "
              "(NETHIST_THREADS: %s)" % ("not set" if setting == "default" else setting))
        print("| run |" + "".join(" %s (s) | ratio to cat | peak memory (KiB) |" % kind
                                  for kind, _ in files) + " shuffled / in order |")
        print("|---|" + "---|---|---|" * len(files) + "---|")
        for name, options in ORDER_RUNS:
            row = "| `nethist %s` |" % name
            for kind, file in files:
                median = statistics.median(times[(name, kind)])
                cat = statistics.median(times[("cat", kind)])
                kib = peak_memory([nethist] + options, file, work, env)
                row += " %.3f | %.2f | %s |" % (median, median / cat, "-" if kib is None else kib)
            ratio = statistics.median(times[(name, "shuffled")]) / statistics.median(
                times[(name, "in order")])
            print(row + " %.2f |" % ratio)
    os.remove(days)
    os.remove(shuffled)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nethist", required=True)
    parser.add_argument("--sizes", default="16M,1G")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--tmpdir", default=None)
    parser.add_argument("--threads", default="default,1",
                        help="values of NETHIST_THREADS, comma-separated; default: none set")
    parser.add_argument("--runs", default=None,
                        help="only the runs of these names (as the tables show them after nethist), "
                        "comma-separated")
    args = parser.parse_args()
    nethist = os.path.abspath(args.nethist)
    if args.runs:
        wanted = args.runs.split(",")
        RUNS[:] = [run for run in RUNS if any(text == run[0] for text in wanted)]

    work = tempfile.mkdtemp(prefix="nethist-bench-", dir=args.tmpdir)
    try:
        for size_text in args.sizes.split(","):
            path = os.path.join(work, "netlog.vtb")
            size = make_archive(path, parse_size(size_text))
            print("\n%s archive: %d bytes, %d records" % (size_text, size, size // RECORD))
            subprocess.run(["cat", path], stdout=subprocess.DEVNULL, check=True)  # page cache
            settings = args.threads.split(",")
            times = {"cat": []}
            for _ in range(args.repeat):
                times["cat"].append(timed(["cat"], path))
                for threads in settings:
                    env = environment(threads)
                    for name, options in RUNS:
                        times.setdefault((threads, name), []).append(
                            timed([nethist] + options, path, env))
            cat = statistics.median(times["cat"])
            for threads in settings:
                env = environment(threads)
                memory = {name: peak_memory([nethist] + options, path, work, env)
                          for name, options in RUNS}
                print("\nNETHIST_THREADS: %s" % ("not set" if threads == "default" else threads))
                print("| run | median (s) | ratio to cat | peak memory (KiB) |")
                print("|---|---|---|---|")
                print("| `cat FILE >/dev/null` | %.3f | 1 | - |" % cat)
                for name, _ in RUNS:
                    median = statistics.median(times[(threads, name)])
                    kib = "-" if memory[name] is None else str(memory[name])
                    print("| `nethist %s` | %.3f | %.2f | %s |" % (name, median, median / cat, kib))
            compare_orders(nethist, path, parse_size(size_text), work, args.repeat, settings)
            os.remove(path)
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
