#!/usr/bin/env python3
"""Checks nethist's page of link health: an archive of a node that calls daily, one that calls
weekly, one silent for months and one late, with a name that is markup, judged at a fixed now;
and an archive of 300 nodes.

  health_page_check.py valid   --nethist P --out DIR
  health_page_check.py browser --nethist P --out DIR [--chromium P]

valid:   each page is well-formed XML (xmllint --noout) and HTML5 without a single parse error
         (html5lib, strict), and it loads nothing from outside and runs no script.
browser: a real browser (chromium, headless) loads the pages; in the DOM as it built them:
         - each node's row shows its state as a word on the state's colour, its silence drawn
           short of its warning limit (OK), between its limits (WARNING) or past its critical
           limit (CRITICAL), and a strip of a cell for each of the window's 90 days in which the
           days it called are marked, and only those; the name that is markup arrives as text;
         - 300 nodes: every node has its row, and in windows 1000 and 700 pixels wide neither the
           page nor the table scrolls sideways, the strip keeping some width.
         Screenshots go to OUT/nethist-health.png, OUT/nethist-health-dark.png (the dark colour
         scheme) and OUT/nethist-health-nodes.png, the page printed to OUT/nethist-health.pdf.

Exits 77 (skipped, with a message) where xmllint, html5lib or chromium is missing.
"""
import argparse
import datetime
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from html_page_check import fail, find_chromium, parse_dom, run_chromium, skip  # noqa: E402

NOW = datetime.datetime(2026, 12, 20, 12, 0)
WINDOW_DAYS = 90
FIRST_DAY = NOW.date() - datetime.timedelta(days=WINDOW_DAYS - 1)
HOSTILE = '<b>&"'


def record(network, node, moment, direction="To"):
    """A 60-byte call record: 304 K sent, 177 K received, a rate of 2400 and 5.8 minutes."""
    text = (f"{network:<15}{node:05d}{moment.strftime('%y/%m/%d%H:%M:%S')}{direction}"
            "   304K   177K2400 5.8")
    assert len(text) == 60, text
    return text.encode("ascii")


def days_back(days, hour=8):
    day = NOW.date() - datetime.timedelta(days=days)
    return datetime.datetime(day.year, day.month, day.day, hour)


# Each node of the fixture: its calls, and what its row must show.
NODES = {
    ("Corvanet", "00417"): {"days": [days_back(d) for d in range(60, 0, -1)], "state": "OK"},
    ("Meshlink", "00731"): {"days": [days_back(d) for d in range(84, 0, -7)], "state": "OK"},
    ("Oldnet", "00001"): {"days": [days_back(200), days_back(230)], "state": "CRITICAL"},
    (HOSTILE, "00002"): {"days": [days_back(d) for d in range(40, 2, -1)], "state": "WARNING"},
}


def fixture_records():
    calls = sorted((moment, network, node) for (network, node), n in NODES.items()
                   for moment in n["days"])
    return b"".join(record(network, int(node), moment) for moment, network, node in calls)


def many_nodes_records():
    """300 nodes of a network with a name of 15 characters, each calling every few days."""
    records = b""
    for day in range(WINDOW_DAYS, 0, -1):
        for i in range(1, 301):
            if day % (1 + i % 9) == 0 and day > i % 13:
                records += record("InterzoneBackbo", i, days_back(day, 1 + i % 20))
    return records


def write_page(nethist, work, name, records):
    folder = work / name
    folder.mkdir()
    (folder / "netlog.vtb").write_bytes(records)
    page = folder / f"{name}.html"
    run = subprocess.run([nethist, "--health", "--html", str(page), "--now",
                          NOW.strftime("%Y-%m-%dT%H:%M")], cwd=folder, capture_output=True,
                         text=True)
    if run.returncode != 0 or run.stdout or run.stderr:
        fail(f"nethist exited {run.returncode}: {run.stdout}{run.stderr}")
    return page


def check_valid(page):
    xmllint = shutil.which("xmllint")
    if not xmllint:
        skip("xmllint not found (Debian: libxml2-utils): page validity not checked")
    try:
        import html5lib
    except ImportError:
        skip(f"html5lib not found for {sys.executable} (Debian: python3-html5lib): "
             "page validity not checked")
    run = subprocess.run([xmllint, "--noout", str(page)], capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"{page.name} is not well-formed XML:\n" + run.stderr)
    data = page.read_bytes()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        parser.parse(data, transport_encoding="utf-8")
    except html5lib.html5parser.ParseError as error:
        fail(f"{page.name} is not clean HTML5: {error}")
    if not data.startswith(b"<!DOCTYPE html>\n"):
        fail(f"{page.name} does not begin with the HTML5 doctype")
    text = data.decode("utf-8")
    for outside in ("<script", "src=", "href=", "url(", "@import", "<link", "@font-face"):
        if outside in text:
            fail(f"{page.name} refers outside itself or runs script: {outside}")
    print(f"{page.name}: well-formed XML and HTML5 without parse errors")


def rows_of(dom):
    tables = list(dom.find_all("table"))
    if len(tables) != 1:
        fail(f"{len(tables)} tables in the page")
    body = next(tables[0].find_all("tbody"))
    return list(body.find_all("tr"))


def classes(node):
    return node.attrs.get("class", "").split()


def check_silence(cells, name, state):
    """The bar's fill ends short of the warning line (OK), between the lines (WARNING) or past
    the critical line (CRITICAL), in the state's colour."""
    bar = next(cells[3].find_all("svg", "bar"))
    spent = next(bar.find_all("rect", "spent"))
    end = float(spent.attrs["width"])
    limits = {next(c for c in classes(line) if c != "limit"): float(line.attrs["x1"])
              for line in bar.find_all("line", "limit")}
    if state.lower() not in classes(spent):
        fail(f"{name}: the silence is drawn in {classes(spent)}, not as {state}")
    expected = {"OK": end <= limits["warning"],
                "WARNING": limits["warning"] < end <= limits["critical"],
                "CRITICAL": end > limits["critical"]}[state]
    if not expected:
        fail(f"{name}: a silence drawn to {end} against the limits {limits} is not {state}")


def check_strip(cells, name, days):
    strip = next(cells[8].find_all("svg", "strip"))
    width = float(strip.attrs["viewbox"].split()[2])  # the parser lowers attribute names
    if width != WINDOW_DAYS:
        fail(f"{name}: a strip of {width} days, not {WINDOW_DAYS}")
    # A square "Mx.1 0h.8v1h-.8z" on each day x with a call.
    marked = sorted(int(float(x)) for path in strip.find_all("path", "call")
                    for x in re.findall(r"M([0-9.]+) 0h", path.attrs["d"]))
    expected = sorted((d.date() - FIRST_DAY).days for d in days if d.date() >= FIRST_DAY)
    if marked != expected:
        fail(f"{name}: the strip marks the days {marked}, not {expected}")
    return len(marked)


def check_nodes(dom):
    rows = rows_of(dom)
    if len(rows) != len(NODES):
        fail(f"{len(rows)} rows for {len(NODES)} nodes")
    states = []
    for row in rows:
        cells = list(row.find_all("td"))
        name = (cells[0].text(), cells[1].text())
        if name not in NODES:
            fail(f"a row of the unknown node {name}")
        node = NODES[name]
        badge = next(cells[2].find_all("span", "state"))
        if badge.text() != node["state"] or node["state"].lower() not in classes(badge):
            fail(f"{name}: the state {badge.text()!r} {classes(badge)}, not {node['state']}")
        check_silence(cells, name, node["state"])
        marked = check_strip(cells, name, node["days"])
        states.append(node["state"])
        print(f"{name[0]} {name[1]}: {node['state']}, {marked} days with a call marked")
    order = {"CRITICAL": 0, "WARNING": 1, "OK": 2}
    if [order[s] for s in states] != sorted(order[s] for s in states):
        fail(f"the rows are not worst first: {states}")
    if list(dom.find_all("b")):
        fail("a network name became markup: the DOM holds a <b> element")


MEASURE = """<script>
const box = document.querySelector(".table-box");
const strip = document.querySelector("svg.strip");
document.body.dataset.pageWidth = document.documentElement.scrollWidth;
document.body.dataset.windowWidth = document.documentElement.clientWidth;
document.body.dataset.boxScrollWidth = box.scrollWidth;
document.body.dataset.boxWidth = box.clientWidth;
document.body.dataset.stripWidth = Math.round(strip.getBoundingClientRect().width);
</script>
"""


def check_widths(chromium, profile, page):
    """Every column in view: the page and the table no wider than the window."""
    measured = page.with_name("measure-" + page.name)
    measured.write_text(page.read_text(encoding="utf-8").replace("</body>", MEASURE + "</body>"),
                        encoding="utf-8")
    for width in (1000, 700):
        dom = parse_dom(run_chromium(chromium, profile / f"width{width}",
                                     ["--dump-dom", f"--window-size={width},900"], measured))
        body = next(dom.find_all("body"))
        sizes = {k: int(body.attrs.get(f"data-{k}", "-1")) for k in
                 ("page-width", "window-width", "box-scroll-width", "box-width", "strip-width")}
        if sizes["window-width"] <= 0 or sizes["page-width"] > sizes["window-width"]:
            fail(f"at {width} pixels the page scrolls sideways: {sizes}")
        if sizes["box-scroll-width"] > sizes["box-width"]:
            fail(f"at {width} pixels the table scrolls in its box: {sizes}")
        if sizes["strip-width"] < 60:
            fail(f"at {width} pixels the strip is {sizes['strip-width']} pixels wide")
        print(f"at {width} pixels: the table {sizes['box-scroll-width']} wide in a window of "
              f"{sizes['window-width']}, the strip {sizes['strip-width']}")


def check_browser(chromium, work, out, page, nodes):
    profile = work / "profiles"
    check_nodes(parse_dom(run_chromium(chromium, profile / "dump", ["--dump-dom"], page)))
    shot, dark, printed, many = (out / name for name in (
        "nethist-health.png", "nethist-health-dark.png", "nethist-health.pdf",
        "nethist-health-nodes.png"))
    for made in (shot, dark, printed, many):
        if made.exists():
            made.unlink()
    run_chromium(chromium, profile / "shot", [f"--screenshot={shot}", "--window-size=1024,500"],
                 page)
    run_chromium(chromium, profile / "dark",
                 ["--force-dark-mode", f"--screenshot={dark}", "--window-size=1024,500"], page)
    run_chromium(chromium, profile / "print",
                 ["--no-pdf-header-footer", f"--print-to-pdf={printed}"], page)
    run_chromium(chromium, profile / "many", [f"--screenshot={many}", "--window-size=1024,1300"],
                 nodes)
    for made, signature in ((shot, b"\x89PNG\r\n\x1a\n"), (dark, b"\x89PNG\r\n\x1a\n"),
                            (printed, b"%PDF-"), (many, b"\x89PNG\r\n\x1a\n")):
        if not made.exists() or not made.read_bytes().startswith(signature):
            fail(f"chromium did not write {made}")
    rows = rows_of(parse_dom(run_chromium(chromium, profile / "nodes", ["--dump-dom"], nodes)))
    if sorted(int(list(row.find_all("td"))[1].text()) for row in rows) != list(range(1, 301)):
        fail(f"the page of 300 nodes has {len(rows)} rows")
    check_widths(chromium, profile, nodes)
    print(f"screenshots {shot}, {dark} and {many}, printed {printed}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("valid", "browser"))
    parser.add_argument("--nethist", required=True)
    parser.add_argument("--out", default=".")
    parser.add_argument("--chromium")
    args = parser.parse_args()
    nethist = str(pathlib.Path(args.nethist).resolve())
    out = pathlib.Path(args.out).resolve()
    out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        work = pathlib.Path(work)
        page = write_page(nethist, work, "nethist-health", fixture_records())
        nodes = write_page(nethist, work, "nethist-health-nodes", many_nodes_records())
        for each in (page, nodes):
            shutil.copy(each, out / each.name)
        if args.mode == "valid":
            check_valid(page)
            check_valid(nodes)
            return
        check_browser(find_chromium(args), work, out, page, nodes)


if __name__ == "__main__":
    main()
