#!/usr/bin/env python3
"""Checks nethist's pages as a browser lays them out, on the worst archive they can be given:
40 years of a busy network (96 calls a day of 9,999,999 K each way), spread over 300 nodes whose
network names are the widest 14 characters (W, full blocks, wide and combining characters,
control pictures).

  page_layout_check.py --nethist P --modules DIR --out DIR [--chromium P]

The pages by network, by year, by node and of link health (now, and at the widest silence, now
being the last second of 9999) go to page_layout_check.mjs, which loads each in Chromium at
1280x800 and 390x844 with scrollbars as a desktop draws them, and checks: no text of a chart outside its chart, no two level texts of a chart over each
other, no page wider than its window, no date broken across lines, every table within its box at
1280 pixels, the first column in view when a table scrolls, the charts' text on the phone no
smaller than the page's, the health page's state, silence and bar in view on the phone; and
axe-core's WCAG 2.1 A and AA rules and best practices find no violation, nor its check of
contrast in the dark scheme. Screenshots go to OUT.

DIR is the node_modules folder that holds playwright-core and axe-core (`npm install --prefix
build-npm axe-core@4 playwright-core@1`). Exits 77 (skipped, with a message) where chromium,
node or those packages are missing.
"""
import argparse
import datetime
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from html_page_check import fail, find_chromium, skip  # noqa: E402

NODES = 300
CALLS_A_DAY = 96
FIRST_DAY = datetime.date(1980, 1, 1)
LAST_DAY = datetime.date(2019, 12, 31)
NOW = "2020-01-01T12:00"
# Network names of 14 characters as wide as names get: W, code page 437's full block, wide
# characters (in UTF-8: four of them fill the 14 bytes), letters with combining accents, and
# escape characters, shown as their control pictures.
NAMES = [b"W" * 14, b"\xdb" * 14, "\u7db2\u7d61\u7db2\u7d61".encode("utf-8"),
         ("e\u0301" * 4 + "MM").encode("utf-8"), b"\x1b" * 14]


def calls_of(day_number, call):
    """The node of the day's call: the nodes in turn."""
    return (day_number * CALLS_A_DAY + call) % NODES + 1


def archive_bytes():
    """A call every 15 minutes for 40 years, each of the largest amounts, the nodes in turn; a
    node of every fifth falls silent 5 to 34 days before the end, so that every state shows. The
    names go to the nodes in the order of their calls, so that the charts show each kind."""
    days = (LAST_DAY - FIRST_DAY).days + 1
    silent_from = {n: days - 5 - n % 30 for n in range(5, NODES + 1, 5)}
    heard = [[] for _ in range(days)]
    counts = [0] * (NODES + 1)
    for d in range(days):
        for h in range(CALLS_A_DAY):
            n = calls_of(d, h)
            if d <= silent_from.get(n, days):
                heard[d].append((h, n))
                counts[n] += 1
    ranked = sorted(range(1, NODES + 1), key=lambda n: (-counts[n], n))
    names = {n: NAMES[rank % len(NAMES)].ljust(15, b" ") + b"%05d" % n
             for rank, n in enumerate(ranked)}
    times = [b"%02d:%02d:00" % (h // 4, h % 4 * 15) + (b"To" if h % 2 else b"Fr") +
             b"9" * 20 + b".9" for h in range(CALLS_A_DAY)]
    records = []
    for d in range(days):
        date = (FIRST_DAY + datetime.timedelta(days=d)).strftime("%y/%m/%d").encode("ascii")
        records += [names[n] + date + times[h] for h, n in heard[d]]
    assert len(records[0]) == 60
    return b"".join(records)


def write_pages(nethist, work):
    (work / "netlog.vtb").write_bytes(archive_bytes())
    pages = []
    for kind, name, options in (("summary", "network", ["--by", "network"]),
                                ("summary", "year", ["--by", "year"]),
                                ("summary", "node", ["--by", "node"]),
                                ("health", "health", ["--health", "--now", NOW]),
                                # The widest silence: now at the end of the last year there is.
                                ("health", "health-far", ["--health", "--now",
                                                          "9999-12-31T23:59:59", "--forget", "0"])):
        page = work / f"worst-{name}.html"
        run = subprocess.run([nethist, *options, "--html", str(page)], cwd=work,
                             capture_output=True, text=True)
        if run.returncode != 0 or run.stdout or run.stderr:
            fail(f"nethist {' '.join(options)} exited {run.returncode}: {run.stdout}{run.stderr}")
        pages.append(f"{kind}={page}")
    return pages


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--nethist", required=True)
    parser.add_argument("--modules", required=True)
    parser.add_argument("--out", default=".")
    parser.add_argument("--chromium")
    args = parser.parse_args()
    chromium = find_chromium(args)
    node = shutil.which("node")
    if not node:
        skip("node not found (Debian: nodejs): the pages' layout and accessibility not checked")
    modules = pathlib.Path(args.modules).resolve()
    for package in ("playwright-core", "axe-core"):
        if not (modules / package / "package.json").exists():
            skip(f"{package} not found in {modules} (npm install --prefix "
                 f"{modules.parent} axe-core@4 playwright-core@1): the pages' layout and "
                 "accessibility not checked")
    out = pathlib.Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        pages = write_pages(str(pathlib.Path(args.nethist).resolve()), work)
        run = subprocess.run([node, str(pathlib.Path(__file__).with_suffix(".mjs")),
                              "--chromium", chromium, "--modules", str(modules), "--out",
                              str(out), *pages], timeout=600)
        for page in work.glob("*.html"):
            shutil.copy(page, out / page.name)
    if run.returncode != 0:
        fail(f"the pages' layout or accessibility fails (node exited {run.returncode})")
    print(f"screenshots in {out}")


if __name__ == "__main__":
    main()
