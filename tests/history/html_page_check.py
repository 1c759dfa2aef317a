#!/usr/bin/env python3
"""Checks nethist's HTML pages: the sample archive with one hostile network name added, an
archive of 300 nodes, one of a call a day for 200 days, and one of names in code pages.

  html_page_check.py valid   --nethist P --netcollect P --examples DIR --out DIR
  html_page_check.py browser --nethist P --netcollect P --examples DIR --out DIR [--chromium P]

valid:   each page is well-formed XML (xmllint --noout: the SVG and the whole polyglot page) and
         HTML5 without a single parse error (html5lib, strict), and it loads nothing from outside.
browser: a real browser (chromium, headless) loads the pages; in the DOM as it built them:
         - the sample: each chart has one bar per table row with heights in the ratio of the
           table's figures, and the hostile name is text, not markup;
         - 300 nodes: each chart has at most 25 groups, the 24 of most kilobytes in the table's
           order and "others" with the sums of the rest, heights in the ratio of those figures
           (the others, which do not set the scale, may be cut at the top, showing their total);
           the table has every node; labels under the charts are cut to 20 characters with an
           ellipsis while the table keeps the names whole; in windows 1000 and 700 pixels wide
           the page is no wider than the window, the table scrolling in its own box;
         - 200 days: each chart is drawn as two areas, not bars, with a point titled with the
           table's figures for every day;
         - names in code page 437, UTF-8 and code page 866 and one of escape sequences: the
           table and the bars' titles hold the decoded names, the controls as their pictures.
         Screenshots go to OUT/nethist-page.png and, in the dark colour scheme,
         OUT/nethist-page-dark.png, OUT/nethist-nodes.png and OUT/nethist-days.png; the sample
         page printed to OUT/nethist-page.pdf.

Instead of building the pages, --page FILE checks a page already written as the sample is
checked. Exits 77 (skipped, with a message) where xmllint, html5lib or chromium is missing.
"""
import argparse
import datetime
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


LONG_NETWORK = "InterzoneBackbo"  # the whole 15 characters of the field
ELLIPSIS = "\u2026"
CHART_LIMIT = 25
AREA_DAYS = 200


def record(network, node, date, direction, sent, received):
    """A 60-byte call record at 12:00 of date (yy/mm/dd) with a rate of 2400 and 1.0 minutes."""
    text = f"{network:<15}{node:05d}{date}12:00:00{direction}{sent:6d}K{received:6d}K" "2400 1.0"
    assert len(text) == 60, text
    return text.encode("ascii")


def hostile_record():
    """A call of 100 K sent and 50 K received to node 999 of the network <b>&"."""
    return record(HOSTILE, 999, "94/03/15", "To", 100, 50)


def many_nodes_records():
    """300 nodes, half of them in a network with a name of 15 characters; some kilobytes equal."""
    records = b""
    for i in range(1, 301):
        network = LONG_NETWORK if i % 2 else "Corvanet"
        sent = 50 if i % 10 == 0 else (i * 7919) % 1000
        records += record(network, i, "94/03/14", "Fr" if i % 3 == 0 else "To", sent, i % 17)
    return records


def many_days_records():
    """A call a day from 1994-01-01 on."""
    records = b""
    day = datetime.date(1994, 1, 1)
    for i in range(AREA_DAYS):
        records += record("Corvanet", 417, day.strftime("%y/%m/%d"), "To", (i * 37) % 500, 40)
        day += datetime.timedelta(days=1)
    return records


def run_nethist(nethist, work, by, page):
    run = subprocess.run([nethist, "--by", by, "--html", str(page)], cwd=work,
                         capture_output=True, text=True)
    if run.returncode != 0:
        fail(f"nethist exited {run.returncode}: {run.stderr}")


def build_archive_page(args, work, name, records, by):
    """The page of an archive of `records` by `by`, in its own directory; a copy in OUT."""
    folder = work / name
    folder.mkdir()
    (folder / "netlog.vtb").write_bytes(records)
    page = folder / f"{name}.html"
    run_nethist(str(pathlib.Path(args.nethist).resolve()), folder, by, page)
    out = pathlib.Path(args.out)
    out.mkdir(parents=True, exist_ok=True)
    shutil.copy(page, out / page.name)
    return page


# The names of the archive in code pages and what the page shows for them by default (auto) and
# with --encoding cp866.
CODED_NAMES = [
    (b"Z\x81rich\x8eNet", "Z\u00fcrich\u00c4Net", "Z\u0411rich\u041eNet"),
    ("Z\u00fcrich".encode("utf-8"), "Z\u00fcrich", "Z\u251c\u255drich"),
    ("\u041c\u043e\u0441\u043a\u0432\u0430".encode("cp866"), "\u00ee\u00ab\u00df\u00ac\u00f3\u00e1",
     "\u041c\u043e\u0441\u043a\u0432\u0430"),
    (b"\x1b]0;X\x07\x1b[31mRed", "\u241b]0;X\u2407\u241b[31mRed", "\u241b]0;X\u2407\u241b[31mRed"),
]


def coded_names_records():
    """A call of each of CODED_NAMES, the name's bytes as they are."""
    records = b""
    for i, (name, _, _) in enumerate(CODED_NAMES):
        rest = f"{i + 1:05d}94/03/1412:00:00To{100 * (i + 1):6d}K{50:6d}K2400 1.0".encode("ascii")
        records += name.ljust(15, b" ") + rest
    assert len(records) == 60 * len(CODED_NAMES)
    return records


def build_coded_names_pages(args, work):
    """The network pages of the coded names, by default and read as code page 866."""
    folder = work / "nethist-names"
    folder.mkdir()
    (folder / "netlog.vtb").write_bytes(coded_names_records())
    nethist = str(pathlib.Path(args.nethist).resolve())
    pages = []
    for encoding in ("auto", "cp866"):
        page = folder / f"nethist-names-{encoding}.html"
        run = subprocess.run([nethist, "--by", "network", "--encoding", encoding, "--html",
                              str(page)], cwd=folder, capture_output=True, text=True)
        if run.returncode != 0:
            fail(f"nethist --encoding {encoding} exited {run.returncode}: {run.stderr}")
        pages.append(page)
    return pages


def check_coded_names(chromium, profile, pages):
    for page, column in zip(pages, (1, 2)):
        dom = parse_dom(run_chromium(chromium, profile / page.stem, ["--dump-dom"], page))
        index, rows, charts = table_of(dom)
        expected = sorted(names[column] for names in CODED_NAMES)
        shown = sorted(row[0] for row in rows)
        if shown != expected:
            fail(f"{page.name}: the table shows the names {shown}, not {expected}")
        titles = [title_parts(title.text())[0] for bar in charts["kilobytes"].find_all("g", "bar")
                  for title in bar.find_all("title")]
        if sorted(titles) != expected:
            fail(f"{page.name}: the bars are titled {titles}, not {expected}")
        if any(ch in page.read_text(encoding="utf-8") for ch in "\x1b\x07\ufffd"):
            fail(f"{page.name}: a control character or U+FFFD reached the page")
        print(f"{page.name}: the names decoded in the table and the charts: {', '.join(shown)}")


# Labels of letters wider than most: fourteen W, and fourteen full blocks (code page 437's 0xDB).
WIDE_NAMES = [b"W" * 14, b"\xdb" * 14]


def build_wide_labels_page(args, work):
    """The page by node of names of wide letters, whose labels are turned under the bars."""
    folder = work / "nethist-wide"
    folder.mkdir()
    records = b""
    for i, name in enumerate(WIDE_NAMES * 12):
        rest = f"{i + 1:05d}94/03/1412:00:00To{100 + i:6d}K{50:6d}K2400 1.0".encode("ascii")
        records += name.ljust(15, b" ") + rest
    (folder / "netlog.vtb").write_bytes(records)
    page = folder / "nethist-wide.html"
    run_nethist(str(pathlib.Path(args.nethist).resolve()), folder, "node", page)
    return page


def check_wide_labels(chromium, profile, page):
    """Every label of the charts stays inside its chart, at the widths the page is read at."""
    measured = page.with_name("measure-" + page.name)
    measured.write_text(page.read_text(encoding="utf-8").replace("</body>",
                                                                 LABELS_INSIDE + "</body>"),
                        encoding="utf-8")
    for width in (1280, 700):
        dom = parse_dom(run_chromium(chromium, profile / f"wide{width}",
                                     ["--dump-dom", f"--window-size={width},900"], measured))
        outside = next(dom.find_all("body")).attrs.get("data-outside")
        if outside is None:
            fail("the labels of the wide names were not measured")
        if outside:
            fail(f"at {width} pixels labels stick out of their chart: {outside}")
    print("labels of wide letters: each inside its chart")


def build_page(args, work):
    nethist, netcollect = (str(pathlib.Path(p).resolve()) for p in (args.nethist, args.netcollect))
    for log in ("netdat2.log", "netdat1.log", "netdat0.log"):
        shutil.copy(pathlib.Path(args.examples) / log, work)
    subprocess.run([netcollect], cwd=work, check=True)
    with open(work / "netlog.vtb", "ab") as archive:
        archive.write(hostile_record())
    page = work / "nethist-page.html"
    run_nethist(nethist, work, "network", page)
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
    # Two charts, each drawn at a wide and a narrow size.
    if document.find("body") is None or len(document.findall(".//{http://www.w3.org/2000/svg}svg")) != 4:
        fail("the page lacks its body or its two charts at their two sizes")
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


def row_groups(rows, lower, upper):
    """What the chart of the columns lower and upper shows of each row: its name, its figures."""
    return [(row[0], row[lower], row[upper]) for row in rows]


def folded_groups(rows, index, lower, upper):
    """The 24 rows of most kilobytes (of equal ones the first) in the table's order, then
    "others" with the sums of the rest."""
    kilobytes = [figure(row[index["K-Sent"]]) + figure(row[index["K-Recd"]]) for row in rows]
    largest = sorted(range(len(rows)), key=lambda i: (-kilobytes[i], i))[:CHART_LIMIT - 1]
    kept = set(largest)
    rest = [row for i, row in enumerate(rows) if i not in kept]
    others = ("others", "%.0f" % sum(figure(r[lower]) for r in rest),
              "%.0f" % sum(figure(r[upper]) for r in rest))
    return [g for i, g in enumerate(row_groups(rows, lower, upper)) if i in kept] + [others]


def title_parts(title):
    """"Corvanet: K sent 4871, K received 4254": the group, then the two figures."""
    group, _, parts = title.rpartition(": ")
    return group, [part.rsplit(" ", 1)[-1] for part in parts.split(", ")]


def check_chart(svg, groups, name):
    bars = list(svg.find_all("g", "bar"))
    if len(bars) != len(groups):
        fail(f"{name} chart: {len(bars)} bars for {len(groups)} groups")
    heights, figures, cut = [], [], []
    for bar, (label, lower, upper) in zip(bars, groups):
        rects = list(bar.find_all("rect"))
        titles = list(bar.find_all("title"))
        if len(rects) != 2 or len(titles) != 1:
            fail(f"{name} chart: a bar without its two parts and its title")
        group, shown = title_parts(titles[0].text())
        if not group.startswith(label) or shown != [lower, upper]:
            fail(f"{name} chart: bar titled {titles[0].text()!r} for {(label, lower, upper)}")
        parts = [(float(rect.attrs["height"]), figure(value))
                 for rect, value in zip(rects, (lower, upper))]
        if "cut" in bar.attrs.get("class", "").split():
            # Cut at the top of the plot, with its total over it.
            total = sum(value for _, value in parts)
            if f"{round(total):,} " not in bar.text():
                fail(f"{name} chart: the cut bar of {group} does not show its total {total}")
            cut.append((sum(height for height, _ in parts), total))
            continue
        heights += [height for height, _ in parts]
        figures += [value for _, value in parts]
    largest = max(figures, default=0)
    if largest <= 0:
        fail(f"{name} chart: no figures to compare")
    scale = max(heights) / largest
    for height, value in zip(heights, figures):
        if abs(height - value * scale) > 0.002 + 0.001 * height:
            fail(f"{name} chart: height {height} for {value}, expected {value * scale:.3f}")
    for height, total in cut:
        if height >= total * scale or height < max(heights):
            fail(f"{name} chart: a cut bar {height} high for {total}, the scale {scale}")
    print(f"{name} chart: {len(bars)} bars in the ratio of the figures"
          + (f", {len(cut)} cut at the top" if cut else ""))


def check_areas(svg, groups, name):
    if list(svg.find_all("g", "bar")):
        fail(f"{name} chart: bars where areas were due")
    areas = [path for path in svg.find_all("path") if "area" in path.attrs.get("class", "")]
    if len(areas) != 2:
        fail(f"{name} chart: {len(areas)} areas instead of 2")
    points = list(svg.find_all("g", "point"))
    if len(points) != len(groups):
        fail(f"{name} chart: {len(points)} points for {len(groups)} groups")
    for point, (label, lower, upper) in zip(points, groups):
        group, shown = title_parts(next(point.find_all("title")).text())
        if group != label or shown != [lower, upper]:
            fail(f"{name} chart: point of {group} {shown} for {(label, lower, upper)}")
    print(f"{name} chart: two areas, a point for each of {len(points)} days")


def chart_labels(svg):
    """The group labels under the plot: level ones centred, turned ones with a transform."""
    return [t.text() for t in svg.find_all("text") if t.attrs.get("class") != "cut" and
            (t.attrs.get("text-anchor") == "middle" or "transform" in t.attrs)]


def table_of(dom):
    tables = list(dom.find_all("table"))
    if len(tables) != 1:
        fail(f"{len(tables)} tables in the page")
    index = columns(tables[0])
    body = next(tables[0].find_all("tbody"))
    rows = [[td.text() for td in tr.find_all("td")] for tr in body.find_all("tr")]
    if not rows:
        fail("the table has no rows")
    # The charts at their wide size ("kilobytes wide"); the narrow ones draw the same bars.
    charts = {svg.attrs["class"].split()[0]: svg for svg in dom.find_all("svg")
              if "wide" in svg.attrs.get("class", "").split()}
    return index, rows, charts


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

    index, rows, charts = table_of(dom)
    check_chart(charts["kilobytes"], row_groups(rows, index["K-Sent"], index["K-Recd"]),
                "kilobytes")
    check_chart(charts["calls"], row_groups(rows, index["To"], index["From"]), "calls")

    if list(dom.find_all("b")):
        fail("a network name became markup: the DOM holds a <b> element")
    if not args.page and not any(row[0] == HOSTILE for row in rows):
        fail(f"the network {HOSTILE} is not a row of the table as text: {[r[0] for r in rows]}")
    if not args.page:
        print(f"the network {HOSTILE} arrives as text")
    print(f"screenshots {shot} and {dark}, printed {printed}")


MEASURE = """<script>
const box = document.querySelector(".table-box");
document.body.dataset.pageWidth = document.documentElement.scrollWidth;
document.body.dataset.windowWidth = document.documentElement.clientWidth;
document.body.dataset.windowHeight = window.innerHeight;
document.body.dataset.boxScrollWidth = box.scrollWidth;
document.body.dataset.boxWidth = box.clientWidth;
document.body.dataset.boxHeight = Math.ceil(box.getBoundingClientRect().height);
</script>
"""

# Every label of the charts inside its chart: the labels that stick out of their chart, as
# "label: how far".
LABELS_INSIDE = """<script>
const out = [];
for (const svg of document.querySelectorAll("svg")) {
  const box = svg.getBoundingClientRect();
  for (const text of svg.querySelectorAll("text")) {
    const r = text.getBoundingClientRect();
    const past = Math.max(box.left - r.left, r.right - box.right, box.top - r.top,
                          r.bottom - box.bottom);
    if (past > 0.5) out.push(text.textContent + ": " + past.toFixed(1));
  }
}
document.body.dataset.outside = out.join(" | ");
</script>
"""


def check_widths(chromium, profile, page, rows):
    """At 1280 pixels the table of nodes fits; in narrower windows the page stays as wide as the
    window and the table scrolls in its box, which is never taller than the window, so that its
    last columns are reached without scrolling to the table's end."""
    measured = page.with_name("measure-" + page.name)
    measured.write_text(page.read_text(encoding="utf-8").replace("</body>", MEASURE + "</body>"),
                        encoding="utf-8")
    for width in (1280, 1000, 700):
        dom = parse_dom(run_chromium(chromium, profile / f"width{width}",
                                     ["--dump-dom", f"--window-size={width},900"], measured))
        body = next(dom.find_all("body"))
        sizes = {k: int(body.attrs.get(f"data-{k}", "-1"))
                 for k in ("page-width", "window-width", "window-height", "box-scroll-width",
                           "box-width", "box-height")}
        if sizes["window-width"] <= 0 or sizes["page-width"] > sizes["window-width"]:
            fail(f"at {width} pixels the page scrolls sideways: {sizes}")
        if width == 700 and sizes["box-scroll-width"] <= sizes["box-width"]:
            fail(f"at {width} pixels the table of {rows} rows does not overflow its box: {sizes}")
        if width == 1280 and sizes["box-scroll-width"] > sizes["box-width"]:
            fail(f"at {width} pixels the table of {rows} rows is wider than its box: {sizes}")
        if sizes["box-height"] > sizes["window-height"]:
            fail(f"at {width} pixels the table's box is taller than the window: {sizes}")
        print(f"at {width} pixels: page {sizes['page-width']} wide in a window of "
              f"{sizes['window-width']}, the table {sizes['box-scroll-width']} in its box of "
              f"{sizes['box-width']}")


def check_many_nodes(chromium, profile, page, out):
    dom = parse_dom(run_chromium(chromium, profile / "nodes", ["--dump-dom"], page))
    index, rows, charts = table_of(dom)
    if len(rows) != 300 or sorted(int(r[0]) for r in rows) != list(range(1, 301)):
        fail(f"the table of 300 nodes has {len(rows)} rows")
    if sum(1 for r in rows if r[1] == LONG_NETWORK) != 150:
        fail(f"the table does not keep the name {LONG_NETWORK} whole")
    check_chart(charts["kilobytes"], folded_groups(rows, index, index["K-Sent"], index["K-Recd"]),
                "300 nodes, kilobytes")
    check_chart(charts["calls"], folded_groups(rows, index, index["To"], index["From"]),
                "300 nodes, calls")
    for name, svg in charts.items():
        labels = chart_labels(svg)
        if len(labels) > CHART_LIMIT or any(len(label) > 20 for label in labels):
            fail(f"{name} chart: labels past 20 characters or past {CHART_LIMIT}: {labels}")
        cut = [label for label in labels if label.endswith(ELLIPSIS)]
        if not cut or any(not label.endswith(LONG_NETWORK[:13] + ELLIPSIS) for label in cut):
            fail(f"{name} chart: the long names are not cut with an ellipsis: {labels}")
    print(f"300 nodes: every node in the table, {CHART_LIMIT} groups charted, long names cut")
    run_chromium(chromium, profile / "nodes-shot",
                 [f"--screenshot={out / 'nethist-nodes.png'}", "--window-size=1024,1300"], page)
    check_widths(chromium, profile, page, len(rows))


def check_many_days(chromium, profile, page, out):
    dom = parse_dom(run_chromium(chromium, profile / "days", ["--dump-dom"], page))
    index, rows, charts = table_of(dom)
    if len(rows) != AREA_DAYS:
        fail(f"the table of {AREA_DAYS} days has {len(rows)} rows")
    check_areas(charts["kilobytes"], row_groups(rows, index["K-Sent"], index["K-Recd"]),
                f"{AREA_DAYS} days, kilobytes")
    check_areas(charts["calls"], row_groups(rows, index["To"], index["From"]),
                f"{AREA_DAYS} days, calls")
    run_chromium(chromium, profile / "days-shot",
                 [f"--screenshot={out / 'nethist-days.png'}", "--window-size=1024,1300"], page)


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
        work = pathlib.Path(work)
        page = pathlib.Path(args.page) if args.page else build_page(args, work)
        nodes = days = None
        coded = []
        wide = None
        if not args.page:
            nodes = build_archive_page(args, work, "nethist-nodes", many_nodes_records(), "node")
            days = build_archive_page(args, work, "nethist-days", many_days_records(), "day")
            coded = build_coded_names_pages(args, work)
            wide = build_wide_labels_page(args, work)
        if args.mode == "valid":
            for each in (page, nodes, days, *coded, wide):
                if each:
                    check_valid(each)
            return
        check_browser(args, page)
        if nodes:
            chromium = find_chromium(args)
            out = pathlib.Path(args.out).resolve()
            profile = work / "profiles"
            check_many_nodes(chromium, profile, nodes, out)
            check_many_days(chromium, profile, days, out)
            check_coded_names(chromium, profile, coded)
            check_wide_labels(chromium, profile, wide)


if __name__ == "__main__":
    main()
