#!/usr/bin/env python3
"""nethist on archives whose names were chosen to collide in its hash tables, against ordinary ones.

An attacker who controls the names in an archive can solve names whose hashes all land in one slot
of a table, when the hash is fixed and invertible: every lookup then walks all the keys before it,
and a run turns quadratic. This writes three archives of the same number of records, each record
a call of a distinct node (the first eight bytes of its network name differ), in time order:

  ordinary  the eight bytes drawn at random
  nodes     the eight bytes solved so that every node key lands in one slot of the node table
            (the table of distinct nodes of the summaries and of link health), at every size of
            the table up to 4 million slots
  records   the eight bytes solved so that every record lands in one slot of the table of
            --verify's search for runs appended twice

The names are solved against the hashes nethist used before its tables were keyed (the functions
below are those hashes, byte for byte); against a keyed hash they are as good as random. Each
repetition runs --verify, --by month, --by node and --health on each archive, one after the
other, with the archives in the page cache; the table shows the medians and each chosen archive's
ratio to the ordinary one. The archives are written in a temporary directory removed at the end.

  bench/nethist_flood_bench.py --nethist build-bench/history/nethist
  bench/nethist_flood_bench.py --nethist OLD/history/nethist --records 200000 --repeat 3
  bench/nethist_flood_bench.py --write-only DIR     # the three archives into DIR, nothing run
"""

import argparse
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

RECORD = 60
MASK = (1 << 64) - 1
CALLS_PER_DAY = 2450
FIRST_DAY = (1994, 3, 1)
NOW = ["--now", "1994-12-31T00:00:00"]
RUNS = [
    ("--verify", ["--verify"]),
    ("--by month", []),
    ("--by node", ["--by", "node"]),
    ("--health", ["--health"] + NOW),
]


def inverse(odd):
    """The multiplicative inverse of an odd number modulo 2**64."""
    return pow(odd, -1, 1 << 64)


def undo_xorshift(value, shift):
    """x from x ^ (x >> shift)."""
    result = value
    step = shift
    while step < 64:
        result = value ^ (result >> shift)
        step += shift
    return result & MASK


def words(record, at):
    return struct.unpack_from("<Q", record, at)[0]


# The record hash of the search for doubled runs: two lanes of multiply and xorshift, lane a over
# the words at 0, 16, 32 and 48, lane b over those at 8, 24, 40 and 52; the table's slot is bits
# 20 and up of it (the table of 4 * 65536 slots takes 18 of them).
A_SEED, B_SEED, PHI = 0x9E3779B97F4A7C15, 0xC2B2AE3D27D4EB4F, 0x9E3779B97F4A7C15
A_MUL, B_MUL = 0xBF58476D1CE4E5B9, 0x94D049BB133111EB


def record_lane_b(record):
    b = B_SEED
    for at in (8, 24, 40, 52):
        b = ((b ^ words(record, at)) * B_MUL) & MASK
        b ^= b >> 29
    return b


def solve_record_name(record, target, rng):
    """Bytes 0-7 of `record` (a bytearray) set so that its hash's bits 20-41 are `target`."""
    b_part = (record_lane_b(record) * PHI) & MASK
    while True:
        hash_value = (target << 20) | rng.getrandbits(20) | (rng.getrandbits(22) << 42)
        a = (hash_value ^ (hash_value >> 32)) ^ b_part  # xorshift 32 undoes itself
        for at in (48, 32, 16):
            a = (undo_xorshift(a, 31) * inverse(A_MUL)) & MASK
            a ^= words(record, at)
        first = (undo_xorshift(a, 31) * inverse(A_MUL)) & MASK ^ A_SEED
        name = struct.pack("<Q", first)
        if all(0x20 <= byte <= 0xFE and byte != 0x7F for byte in name):
            record[0:8] = name
            return


# The node key hash of the table of distinct nodes: the key's bytes 0-7, 8-15 and 16-19 as a, b
# and c; the slot is bits 20 and up of the mixed hash.
N_A, N_B, N_MIX = 0x9E3779B97F4A7C15, 0xC2B2AE3D27D4EB4F, 0xD6E8FEB86659FD93


def solve_node_name(record, target, rng):
    """Bytes 0-7 of `record` set so that its node key's slot bits 20-41 are `target`."""
    b = words(record, 8)
    c = struct.unpack_from("<I", record, 16)[0]
    rest = (((b + c) & MASK) * N_B & MASK) ^ ((c << 7) & 0xFFFFFFFF)
    while True:
        mixed = (target << 20) | rng.getrandbits(20) | (rng.getrandbits(22) << 42)
        h = undo_xorshift((mixed * inverse(N_MIX)) & MASK, 29)
        first = ((h ^ rest) * inverse(N_A)) & MASK
        name = struct.pack("<Q", first)
        if all(0x20 <= byte <= 0xFE and byte != 0x7F for byte in name):
            record[0:8] = name
            return


def base_record(number):
    """The call `number` of the archive, its first eight bytes of name still to be set."""
    import datetime
    day = datetime.date(*FIRST_DAY) + datetime.timedelta(days=number // CALLS_PER_DAY)
    second = number % CALLS_PER_DAY * 86400 // CALLS_PER_DAY
    text = ("XXXXXXXX" + " " * 7 + "00417" + day.strftime("%y/%m/%d") +
            "%02d:%02d:%02d" % (second // 3600, second // 60 % 60, second % 60) + "To" +
            "%6dK" % (number * 7919 % 200000) + "%6dK" % (number * 104729 % 20000) + "2400" +
            "%4.1f" % (number % 998 / 10 + 0.1))
    record = bytearray(text.encode("ascii"))
    assert len(record) == RECORD
    return record


def make_archive(path, count, kind, seed=35):
    """An archive of `count` calls of distinct nodes whose names are `kind` (see above)."""
    rng = random.Random(seed)
    seen = set()
    with open(path, "wb") as out:
        for number in range(count):
            record = base_record(number)
            while True:
                if kind == "nodes":
                    solve_node_name(record, 0x2A5A5A, rng)
                elif kind == "records":
                    solve_record_name(record, 0x2A5A5A, rng)
                else:
                    record[0:8] = bytes(rng.choice(
                        [b for b in range(0x20, 0xFF) if b != 0x7F]) for _ in range(8))
                if bytes(record[0:8]) not in seen:
                    seen.add(bytes(record[0:8]))
                    break
            out.write(record)


def timed(command, path):
    with open(os.devnull, "wb") as null:
        start = time.perf_counter()
        status = subprocess.run(command + [path], stdout=null, stderr=subprocess.DEVNULL).returncode
        elapsed = time.perf_counter() - start
    if status not in (0, 1):  # --verify and --health may say 1 of what they find
        sys.exit("%s failed with status %d" % (" ".join(command), status))
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nethist")
    parser.add_argument("--records", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--tmpdir", default=None)
    parser.add_argument("--write-only", metavar="DIR", default=None)
    args = parser.parse_args()
    kinds = ("ordinary", "nodes", "records")
    if args.write_only:
        for kind in kinds:
            make_archive(os.path.join(args.write_only, kind + ".vtb"), args.records, kind)
        return
    if not args.nethist:
        sys.exit("nethist_flood_bench.py: --nethist is needed")
    nethist = os.path.abspath(args.nethist)
    work = tempfile.mkdtemp(prefix="nethist-flood-bench-", dir=args.tmpdir)
    try:
        paths = {kind: os.path.join(work, kind + ".vtb") for kind in kinds}
        for kind in kinds:
            make_archive(paths[kind], args.records, kind)
            subprocess.run(["cat", paths[kind]], stdout=subprocess.DEVNULL, check=True)
        times = {}
        for _ in range(args.repeat):
            for name, options in RUNS:
                for kind in kinds:
                    times.setdefault((name, kind), []).append(
                        timed([nethist] + options, paths[kind]))
        size = os.path.getsize(paths["ordinary"])
        print("%d records (%d bytes) each, medians of %d" % (args.records, size, args.repeat))
        print("| run | ordinary (s) | nodes (s) | ratio | records (s) | ratio |")
        print("|---|---|---|---|---|---|")
        for name, _ in RUNS:
            ordinary = statistics.median(times[(name, "ordinary")])
            nodes = statistics.median(times[(name, "nodes")])
            records = statistics.median(times[(name, "records")])
            print("| `nethist %s` | %.3f | %.3f | %.2f | %.3f | %.2f |" % (
                name, ordinary, nodes, nodes / ordinary, records, records / ordinary))
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
