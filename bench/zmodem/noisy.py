#!/usr/bin/env python3
"""Every ZMODEM case of bench_zmodem over a line that damages one byte in
RATE each way, once per seed (each direction draws from its own generator,
so a seed damages the same bytes in every run): whether each transfer came
whole and its time, beside sz to rz over the same line.

    noisy.py BENCH_BINARY [--rate 1e-4] [--seeds 8] [--mib 10] [--files 200] [--runs 1]

Where a slow seed's seconds went: run its one case with ZMODEM_BENCH_TRACE
set to a file, which gets what our side read and wrote, with the time, the
headers named and the quiet waits.
"""
import argparse
import json
import os
import subprocess
import sys
import tempfile

CASES = [
    ("engine sends", "BM_OursToRz"),
    ("library sends", "BM_LibraryToRz"),
    ("engine receives", "BM_SzToOurs/{kind}/0"),
    ("library receives", "BM_SzToLibrary"),
    ("sz to rz", "BM_SzToRz/{kind}/0"),
]


def run(binary, seed, args):
    env = dict(os.environ, ZMODEM_BENCH_NOISE=str(args.rate), ZMODEM_BENCH_SEED=str(seed),
               ZMODEM_BENCH_MIB=str(args.mib), ZMODEM_BENCH_FILES=str(args.files),
               ZMODEM_BENCH_ITERATIONS=str(args.runs))
    with tempfile.NamedTemporaryFile(suffix=".json") as out:
        subprocess.run([binary, "--benchmark_filter=^BM_(OursToRz|LibraryToRz|SzToOurs|SzToLibrary|SzToRz)/"
                        "(big|small_files)(/0)?/iterations", "--benchmark_out=" + out.name,
                        "--benchmark_out_format=json"], env=env, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        return json.load(open(out.name))["benchmarks"]


def main():
    p = argparse.ArgumentParser()
    p.add_argument("binary")
    p.add_argument("--rate", type=float, default=1e-4)
    p.add_argument("--seeds", type=int, default=8)
    p.add_argument("--mib", type=int, default=10)
    p.add_argument("--files", type=int, default=200)
    p.add_argument("--runs", type=int, default=1)
    args = p.parse_args()
    rows = {}
    for seed in range(1, args.seeds + 1):
        for b in run(args.binary, seed, args):
            name = b["name"].split("/iterations")[0]
            cell = "FAIL" if b.get("error_occurred") else "%.1f" % (b["real_time"] / 1000)
            rows.setdefault(name, []).append(cell)
        # As each seed ends, so that a long run shows what it has.
        print("seed %d: %s" % (seed, " ".join("%s=%s" % (n, c[-1]) for n, c in sorted(rows.items()))), flush=True)
    print("seconds per seed (FAIL: not whole), 1 in %d damaged each way" % round(1 / args.rate))
    for kind, label in (("big", "%d MiB" % args.mib), ("small_files", "%d files" % args.files)):
        for what, pattern in CASES:
            name = pattern.format(kind=kind)
            if "{kind}" not in pattern:
                name += "/" + kind
            print("%-10s %-17s %s" % (label, what, " ".join("%7s" % c for c in rows.get(name, []))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
