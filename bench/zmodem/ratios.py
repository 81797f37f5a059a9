#!/usr/bin/env python3
"""lrzsz's time over ours for each case, from one or more JSON outputs of
bench_zmodem run with --benchmark_repetitions=N
--benchmark_enable_random_interleaving=true --benchmark_out=<file>
--benchmark_out_format=json.

Each line gives the ratio of the medians (above 1: faster than lrzsz), a 95 %
interval for it from resampling the repetitions, and both medians. Several
files are pooled, repetition by repetition."""
import json
import random
import statistics
import sys

# Our side, and the lrzsz pair it stands in for: sz measured for our
# senders, rz for our receivers.
PAIRS = [
    ("20 MiB: engine sends", "BM_OursToRz/big", "BM_SzToRz/big/0"),
    ("20 MiB: library sends", "BM_LibraryToRz/big", "BM_SzToRz/big/0"),
    ("20 MiB: engine receives", "BM_SzToOurs/big/0", "BM_SzToRz/big/1"),
    ("20 MiB: engine receives sz -8", "BM_SzToOurs/big/1", "BM_SzToRz/big/1"),
    ("20 MiB: library receives", "BM_SzToLibrary/big", "BM_SzToRz/big/1"),
    ("1,000 files: engine sends", "BM_OursToRz/small_files", "BM_SzToRz/small_files/0"),
    ("1,000 files: library sends", "BM_LibraryToRz/small_files", "BM_SzToRz/small_files/0"),
    ("1,000 files: engine receives", "BM_SzToOurs/small_files/0", "BM_SzToRz/small_files/1"),
    ("1,000 files: library receives", "BM_SzToLibrary/small_files", "BM_SzToRz/small_files/1"),
    ("XMODEM-1K: library sends to rx", "BM_LibraryToRx", "BM_SxToRx"),
    ("XMODEM-1K: sx sends to library", "BM_SxToLibrary", "BM_SxToRx"),
]


def load(paths):
    times = {}
    for path in paths:
        with open(path) as f:
            for b in json.load(f)["benchmarks"]:
                if b.get("run_type") == "iteration":
                    # Drop the "/iterations:3/real_time" tail.
                    name = b["run_name"].split("/iterations:")[0]
                    times.setdefault(name, []).append(b["real_time"])
    return times


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: ratios.py <bench_zmodem JSON>...")
    times = load(sys.argv[1:])
    rng = random.Random(1)
    for label, ours, peer in PAIRS:
        if ours not in times or peer not in times:
            continue
        o, p = times[ours], times[peer]
        ratio = statistics.median(p) / statistics.median(o)
        draws = sorted(
            statistics.median(rng.choices(p, k=len(p))) / statistics.median(rng.choices(o, k=len(o)))
            for _ in range(4000))
        low, high = draws[int(0.025 * len(draws))], draws[int(0.975 * len(draws)) - 1]
        print(f"{label:32s} n={len(o):3d}/{len(p):3d}  {ratio:5.2f}  ({low:4.2f}-{high:4.2f})  "
              f"ours {statistics.median(o):7.1f} ms  lrzsz {statistics.median(p):7.1f} ms")


if __name__ == "__main__":
    main()
