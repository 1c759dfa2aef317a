#!/usr/bin/env python3
"""Peak memory and wall time of nethist's HTML page of an archive of many distinct nodes.

An archive netlog.vtb of one call for each of N distinct nodes (100000 node numbers in each of
as many networks as that takes) is generated in a temporary directory, which is removed at the
end; `nethist --by node --html page.html` (and, for comparison, the text table of the same
summary to /dev/null) runs once under /usr/bin/time (Debian's package time), with the archive
in the page cache. Each --nethist gets a line per size: peak resident memory, wall time and the
size of the page.

  bench/nethist_page_bench.py --nethist build-bench/history/nethist --nodes 500000,2000000
  bench/nethist_page_bench.py --nethist old/nethist --nethist build-bench/history/nethist
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile

NUMBERS = 100000  # node numbers in each network


def make_archive(path, nodes):
    with open(path, "wb") as out:
        for start in range(0, nodes, NUMBERS):
            network = ("Net%04d" % (start // NUMBERS)).ljust(15).encode("ascii")
            block = bytearray()
            for number in range(min(NUMBERS, nodes - start)):
                sent = (number * 7919) % 100000
                block += network + b"%05d94/03/1412:00:00To%6dK%6dK2400 1.0" % (
                    number, sent, number % 977)
            out.write(block)


def measured(command, work):
    """Peak resident memory (KiB) and wall time (s) of one run."""
    timer = shutil.which("time", path="/usr/bin")
    if not timer:
        sys.exit("/usr/bin/time not found (Debian: time)")
    run = subprocess.run([timer, "-f", "%M %e"] + command, cwd=work, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit(f"{' '.join(command)} exited {run.returncode}: {run.stderr}")
    kib, seconds = run.stderr.split()[-2:]
    return int(kib), float(seconds)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nethist", action="append", required=True)
    parser.add_argument("--nodes", default="500000,2000000")
    args = parser.parse_args()
    print("| nethist | distinct nodes | `--by node --html` peak memory (KiB) | time (s) | "
          "page (MiB) | `--by node` table peak memory (KiB) |")
    print("|---|---|---|---|---|---|")
    for nodes in (int(n) for n in args.nodes.split(",")):
        with tempfile.TemporaryDirectory() as work:
            make_archive(os.path.join(work, "netlog.vtb"), nodes)
            for nethist in args.nethist:
                nethist = os.path.abspath(nethist)
                page_kib, page_seconds = measured([nethist, "--by", "node", "--html",
                                                   "page.html"], work)
                size = os.path.getsize(os.path.join(work, "page.html")) / (1 << 20)
                table_kib, _ = measured([nethist, "--by", "node"], work)
                print(f"| {nethist} | {nodes} | {page_kib} | {page_seconds:.2f} | {size:.0f} | "
                      f"{table_kib} |", flush=True)


if __name__ == "__main__":
    main()
