#!/usr/bin/env python3
"""The JSON of nethist parsed back and compared with its CSV.

Writes an archive of calls whose network names hold what JSON must escape (quotes, backslashes,
control bytes, bytes that are not UTF-8, UTF-8 letters), then for every grouping, with and
without --rounded, --top and --sort, runs nethist --csv and nethist --json and checks that the
JSON is strictly valid UTF-8 and JSON, of the documented shape, and that each row holds the CSV
row's fields under the CSV's column names, its figures equal as numbers. The calls of --list
--json (JSON Lines) are compared with the calls of --csv in the same way.

Exit status 0 when every check passes, 1 when one fails.
"""

import argparse
import codecs
import csv
import io
import json
import os
import subprocess
import sys
import tempfile

GROUPINGS = ["year", "month", "week", "day", "hour", "weekday", "network", "node"]
TEXT_COLUMNS = {"node", "network", "first_date", "last_date", "date", "time", "direction"} | set(
    g for g in GROUPINGS if g not in ("network", "node"))


def latin1_for_bad_bytes(error):
    """Each byte that is not UTF-8 read as the Latin-1 character of its number, as nethist's
    JSON writes it."""
    bad = error.object[error.start:error.end]
    return "".join(chr(b) for b in bad), error.end


codecs.register_error("latin1_for_bad_bytes", latin1_for_bad_bytes)


def record(network, node, date, time, direction, sent, received, cps, minutes):
    name = network.ljust(15, b" ")[:15]
    fields = [name, node, date, time, direction, sent.rjust(6) + b"K", received.rjust(6) + b"K",
              cps.rjust(4), minutes.rjust(4)]
    data = b"".join(fields)
    assert len(data) == 60, (data, len(data))
    return data


def archive():
    names = [b"Tidewire", b'Say "hi"', b"Back\\slash", b"Comma,net", b"Tab\there",
             b"M\xfcller", b"K\xc3\xb6ln", b"Bell\x07\x1b[2J", b"Cut \xe2\x82", b"", b"C1\xc2\x9b"]
    calls = []
    for i in range(120):
        name = names[i % len(names)]
        node = b"%05d" % (i * 37 % 9 + 1) if i % 5 else b"  %03d" % (i * 37 % 9 + 1)
        year = [94, 99, 0, 20, 20, 21][i % 6]
        month, day = 1 + i % 12, 1 + i * 7 % 28
        if year in (20, 21):
            month, day = (12, 28 + i % 4) if year == 20 else (1, 1 + i % 5)
        date = b"%02d/%02d/%02d" % (year, month, day)
        time = b"%02d:%02d:%02d" % (i % 24, i * 7 % 60, i * 13 % 60)
        direction = b"To" if i % 3 else b"Fr"
        sent, received = b"%d" % (i * 997 % 100000), b"%d" % (i * 7919 % 200000)
        cps = b"%d" % (0 if i % 7 == 0 else 300 + i * 13 % 3000)
        minutes = b"%.1f" % ((i * 17 % 600) / 10)
        calls.append(record(name, node, date, time, direction, sent, received, cps, minutes))
    return b"".join(calls)


def run(nethist, folder, args):
    result = subprocess.run([nethist] + args + ["netlog.vtb"], cwd=folder, capture_output=True,
                            check=False)
    if result.returncode != 0:
        raise AssertionError("nethist %s: exit %d: %r" % (args, result.returncode, result.stderr))
    return result.stdout


def csv_rows(data):
    text = data.decode("utf-8", "latin1_for_bad_bytes")
    return list(csv.reader(io.StringIO(text, newline="")))


def strict_json(data):
    """The document, read only if it is valid UTF-8 and valid JSON (no NaN, no Infinity)."""
    def refuse(name):
        raise AssertionError("not JSON: " + name)
    return json.loads(data.decode("utf-8", "strict"), parse_constant=refuse)


def same_figure(name, csv_text, value, where):
    if name in TEXT_COLUMNS:
        # null stands for the empty field: the key of the others row, the dates of no call
        if value != csv_text and not (value is None and csv_text == ""):
            raise AssertionError("%s: %s is %r in JSON, %r in CSV" % (where, name, value, csv_text))
        return
    if isinstance(value, bool) or not isinstance(value, (int, float)):
        raise AssertionError("%s: %s is not a number: %r" % (where, name, value))
    if float(csv_text) != value:
        raise AssertionError("%s: %s is %r in JSON, %r in CSV" % (where, name, value, csv_text))


def compare_row(heading, csv_row, json_row, where):
    if heading[-1] == "others":
        # With --top the CSV marks the others row in a column of its own; JSON by a null key.
        others = csv_row[-1] == "1"
        if csv_row[-1] not in ("0", "1") or others != (json_row[heading[0]] is None):
            raise AssertionError("%s: others %r in CSV, key %r in JSON"
                                 % (where, csv_row[-1], json_row[heading[0]]))
        heading, csv_row = heading[:-1], csv_row[:-1]
    if list(json_row.keys())[:len(heading)] != heading:
        raise AssertionError("%s: members %s, CSV columns %s" % (where, list(json_row), heading))
    for name, text in zip(heading, csv_row):
        same_figure(name, text, json_row[name], where)


def check_summary(nethist, folder, args):
    where = " ".join(args)
    table = csv_rows(run(nethist, folder, ["--csv"] + args))
    document = strict_json(run(nethist, folder, ["--json"] + args))
    if document.get("format") != "nethist-summary/1":
        raise AssertionError("%s: format %r" % (where, document.get("format")))
    for member in ("file", "by", "rounded", "selection", "rows", "totals"):
        if member not in document:
            raise AssertionError("%s: no %s" % (where, member))
    heading, rows = table[0], table[1:]
    if len(rows) != len(document["rows"]):
        raise AssertionError("%s: %d rows in CSV, %d in JSON" % (where, len(rows),
                                                                  len(document["rows"])))
    for i, (csv_row, json_row) in enumerate(zip(rows, document["rows"])):
        compare_row(heading, csv_row, json_row, "%s, row %d" % (where, i + 1))
    totals = document["totals"]
    for name in ("calls", "k_sent", "k_received", "minutes_to", "minutes_from"):
        added = sum(float(r[heading.index(name)]) for r in rows)
        if abs(added - totals[name]) > 0.05 * max(1, len(rows)):
            raise AssertionError("%s: the rows' %s add up to %r, the totals say %r"
                                 % (where, name, added, totals[name]))
    return len(rows)


def check_calls(nethist, folder, args):
    where = "--list --json " + " ".join(args)
    table = csv_rows(run(nethist, folder, ["--csv"] + args))
    lines = run(nethist, folder, ["--list", "--json"] + args).split(b"\n")
    if lines[-1] != b"":
        raise AssertionError("%s: the last line has no end" % where)
    lines = lines[:-1]
    heading, rows = table[0], table[1:]
    if len(lines) != len(rows):
        raise AssertionError("%s: %d calls in CSV, %d lines" % (where, len(rows), len(lines)))
    for i, (csv_row, line) in enumerate(zip(rows, lines)):
        call = strict_json(line)
        # Every line names its format first, then has the CSV's columns.
        if list(call)[:1] != ["format"] or call.pop("format") != "nethist-call/1":
            raise AssertionError("%s, call %d: no format nethist-call/1 first" % (where, i + 1))
        compare_row(heading, csv_row, call, "%s, call %d" % (where, i + 1))
    return len(rows)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nethist", required=True)
    args = parser.parse_args()
    args.nethist = os.path.abspath(args.nethist)
    with tempfile.TemporaryDirectory() as folder:
        with open(os.path.join(folder, "netlog.vtb"), "wb") as f:
            f.write(archive())
        checked = []
        try:
            for by in GROUPINGS:
                for extra in ([], ["--rounded"], ["--direction", "from", "--from", "2000"]):
                    checked.append(check_summary(args.nethist, folder, ["--by", by] + extra))
            for by in ("network", "node"):
                for extra in (["--top", "3"], ["--top", "2", "--sort", "calls"],
                              ["--sort", "minutes"], ["--top", "99"]):
                    checked.append(check_summary(args.nethist, folder, ["--by", by] + extra))
            for extra in ([], ["--rounded"], ["--network", "k"]):
                checked.append(check_calls(args.nethist, folder, extra))
        except AssertionError as failure:
            print("FAIL:", failure)
            return 1
        print("OK: %d outputs, %d rows and calls compared" % (len(checked), sum(checked)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
