#!/usr/bin/env python3
"""Checks nethist's HTML page on the sample archive, with one hostile network name added.

  html_page_check.py valid   --nethist P --netcollect P --examples DIR --out DIR
  html_page_check.py browser --nethist P --netcollect P --examples DIR --out DIR [--chromium P]

valid:   the page is well-formed XML (xmllint --noout: the SVG and the whole polyglot page) and
         HTML5 without a single parse error (html5lib, strict), and it loads nothing from outside.
browser: a real browser (chromium, headless) loads the page; in the DOM as it built it, each
         chart has one bar per table row with heights in the ratio of the table's figures, and
         the hostile name is text, not markup. Screenshots go to OUT/nethist-page.png and, in
         the dark colour scheme, OUT/nethist-page-dark.png; the page printed to
         OUT/nethist-page.pdf.

Instead of building the page, --page FILE checks a page already written. Exits 77 (skipped,
with a message) where xmllint, html5lib or chromium is missing.
"""
import argparse
import html.parser
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
HOSTILE = '<b>&"'
VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def skip(message):
    print("SKIPPED: " + message)
    sys.exit(SKIP)


def hostile_record():
    """A call of 100 K sent and 50 K received to node 999 of the network <b>&"."""
    record = f"{HOSTILE:<15}00999" "94/03/1512:00:00To" "   100K" "    50K" "2400" " 1.0"
    assert len(record) == 60
    return record.encode("ascii")


def build_page(args, work):
    nethist, netcollect = (str(pathlib.Path(p).resolve()) for p in (args.nethist, args.netcollect))
    for log in ("netdat2.log", "netdat1.log", "netdat0.log"):
        shutil.copy(pathlib.Path(args.examples) / log, work)
    subprocess.run([netcollect], cwd=work, check=True)
    with open(work / "netlog.vtb", "ab") as archive:
        archive.write(hostile_record())
    page = work / "nethist-page.html"
    run = subprocess.run([nethist, "--by", "network", "--html", str(page)], cwd=work,
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"nethist exited {run.returncode}: {run.stderr}")
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    shutil.copy(page, out / page.name)
    return page


class Node:
    def __init__(self, tag, attrs, parent):
        self.tag, self.attrs, self.parent, self.children = tag, dict(attrs), parent, []

    def text(self):
        return "".join(c if isinstance(c, str) else c.text() for c in self.children)

    def find_all(self, tag, cls=None):
        for child in self.children:
            if isinstance(child, Node):
                if child.tag == tag and (cls is None or cls in child.attrs.get("class", "").split()):
                    yield child
                yield from child.find_all(tag, cls)


class TreeBuilder(html.parser.HTMLParser):
    """A DOM from the browser's serialisation (which is HTML: void elements are left open)."""

    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.root = Node("#document", {}, None)
        self.at = self.root

    def handle_starttag(self, tag, attrs):
        node = Node(tag, attrs, self.at)
        self.at.children.append(node)
        if tag not in VOID:
            self.at = node

    def handle_startendtag(self, tag, attrs):
        self.at.children.append(Node(tag, attrs, self.at))

    def handle_endtag(self, tag):
        node = self.at
        while node is not self.root and node.tag != tag:
            node = node.parent
        if node is not self.root:
            self.at = node.parent

    def handle_data(self, data):
        self.at.children.append(data)


def parse_dom(markup):
    builder = TreeBuilder()
    builder.feed(markup)
    builder.close()
    return builder.root


def figure(text):
    return float(text.replace(",", ""))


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
        fail("the page is not well-formed XML:\n" + run.stderr)
    data = page.read_bytes()
    parser = html5lib.HTMLParser(strict=True, namespaceHTMLElements=False)
    try:
        document = parser.parse(data, transport_encoding="utf-8")
    except html5lib.html5parser.ParseError as error:
        fail(f"the page is not clean HTML5: {error}")
    if not data.startswith(b"<!DOCTYPE html>\n"):
        fail("the page does not begin with the HTML5 doctype")
    text = data.decode("utf-8")
    for outside in ("<script", "src=", "href=", "url(", "@import", "<link", "@font-face"):
        if outside in text:
            fail(f"the page refers outside itself or runs script: {outside}")
    if document.find("body") is None or len(document.findall(".//{http://www.w3.org/2000/svg}svg")) != 2:
        fail("the page lacks its body or its two charts")
    print(f"{page}: well-formed XML and HTML5 without parse errors")


def find_chromium(args):
    for candidate in (args.chromium, os.environ.get("NETHIST_CHROMIUM"), "chromium",
                      "chromium-browser"):
        if candidate and shutil.which(candidate):
            return shutil.which(candidate)
    skip("chromium not found (Debian: chromium; or set NETHIST_CHROMIUM): "
         "the page was not checked in a browser")


def run_chromium(chromium, profile, extra, page):
    command = [chromium, "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
               "--disable-background-networking", "--disable-component-update", "--disable-sync",
               "--hide-scrollbars", f"--user-data-dir={profile}"]
    if os.geteuid() == 0:
        # The browser refuses to start as root with its sandbox; only then is it turned off.
        command.append("--no-sandbox")
    command += extra + [page.resolve().as_uri()]
    run = subprocess.run(command, capture_output=True, encoding="utf-8", errors="replace",
                         timeout=120)
    if run.returncode != 0:
        fail(f"chromium exited {run.returncode}: {run.stderr[-2000:]}")
    return run.stdout


def columns(table):
    head = next(table.find_all("thead"))
    headings = [th.text().strip() for th in list(head.find_all("tr"))[-1].find_all("th")]
    index = {}
    for name in ("K-Sent", "K-Recd"):
        if name not in headings:
            fail(f"no column {name} among {headings}")
        index[name] = headings.index(name)
    # The minutes come first under "To" and "From", then the calls.
    index["To"] = len(headings) - 1 - headings[::-1].index("To")
    index["From"] = len(headings) - 1 - headings[::-1].index("From")
    return index


def check_chart(svg, rows, lower, upper, name):
    bars = list(svg.find_all("g", "bar"))
    if len(bars) != len(rows):
        fail(f"{name} chart: {len(bars)} bars for {len(rows)} table rows")
    heights, figures = [], []
    for bar, row in zip(bars, rows):
        rects = list(bar.find_all("rect"))
        titles = list(bar.find_all("title"))
        if len(rects) != 2 or len(titles) != 1:
            fail(f"{name} chart: a bar without its two parts and its title")
        # "Corvanet: K sent 4871, K received 4254": the group, then the two figures.
        title = titles[0].text()
        group, _, parts = title.rpartition(": ")
        shown = [part.rsplit(" ", 1)[-1] for part in parts.split(", ")]
        if not group.startswith(row[0]) or shown != [row[lower], row[upper]]:
            fail(f"{name} chart: bar titled {title!r} for the row {row}")
        for rect, column in zip(rects, (lower, upper)):
            heights.append(float(rect.attrs["height"]))
            figures.append(figure(row[column]))
    largest = max(figures, default=0)
    if largest <= 0:
        fail(f"{name} chart: no figures to compare")
    scale = max(heights) / largest
    for height, value in zip(heights, figures):
        if abs(height - value * scale) > 0.002 + 0.001 * height:
            fail(f"{name} chart: height {height} for {value}, expected {value * scale:.3f}")
    print(f"{name} chart: {len(bars)} bars in the ratio of the table's figures")


def check_browser(args, page):
    chromium = find_chromium(args)
    with tempfile.TemporaryDirectory() as profile:
        dom = parse_dom(run_chromium(chromium, pathlib.Path(profile) / "dump", ["--dump-dom"], page))
        out = pathlib.Path(args.out).resolve()
        out.mkdir(parents=True, exist_ok=True)
        shot, dark, printed = (out / name for name in
                               ("nethist-page.png", "nethist-page-dark.png", "nethist-page.pdf"))
        for made in (shot, dark, printed):
            if made.exists():
                made.unlink()
        run_chromium(chromium, pathlib.Path(profile) / "shot",
                     [f"--screenshot={shot}", "--window-size=1024,1300"], page)
        run_chromium(chromium, pathlib.Path(profile) / "dark",
                     ["--force-dark-mode", f"--screenshot={dark}", "--window-size=1024,1300"], page)
        run_chromium(chromium, pathlib.Path(profile) / "print",
                     ["--no-pdf-header-footer", f"--print-to-pdf={printed}"], page)
    for made, signature in ((shot, b"\x89PNG\r\n\x1a\n"), (dark, b"\x89PNG\r\n\x1a\n"),
                            (printed, b"%PDF-")):
        if not made.exists() or not made.read_bytes().startswith(signature):
            fail(f"chromium did not write {made}")

    tables = list(dom.find_all("table"))
    if len(tables) != 1:
        fail(f"{len(tables)} tables in the page")
    index = columns(tables[0])
    body = next(tables[0].find_all("tbody"))
    rows = [[td.text() for td in tr.find_all("td")] for tr in body.find_all("tr")]
    if not rows:
        fail("the table has no rows")
    charts = {svg.attrs.get("class"): svg for svg in dom.find_all("svg")}
    check_chart(charts["kilobytes"], rows, index["K-Sent"], index["K-Recd"], "kilobytes")
    check_chart(charts["calls"], rows, index["To"], index["From"], "calls")

    if list(dom.find_all("b")):
        fail("a network name became markup: the DOM holds a <b> element")
    if not args.page and not any(row[0] == HOSTILE for row in rows):
        fail(f"the network {HOSTILE} is not a row of the table as text: {[r[0] for r in rows]}")
    if not args.page:
        print(f"the network {HOSTILE} arrives as text")
    print(f"screenshots {shot} and {dark}, printed {printed}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("mode", choices=("valid", "browser"))
    parser.add_argument("--nethist")
    parser.add_argument("--netcollect")
    parser.add_argument("--examples")
    parser.add_argument("--out", default=".")
    parser.add_argument("--chromium")
    parser.add_argument("--page")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        page = pathlib.Path(args.page) if args.page else build_page(args, pathlib.Path(work))
        if args.mode == "valid":
            check_valid(page)
        else:
            check_browser(args, page)


if __name__ == "__main__":
    main()
