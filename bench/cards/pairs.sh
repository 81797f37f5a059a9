#!/bin/bash
# The card benchmark's operations beside mcopy in one run: repetitions of
# ours and mcopy's taken in random interleaving, pinned to the processors
# given; for each operation mcopy's median time over ours (above 1: ours is
# faster) with a bootstrap 95% interval. On an optimised build:
#   bench/cards/pairs.sh build/rel/bench/cards/bench_cards [REPETITIONS] [CPUS]
set -euo pipefail
bench=${1:?the bench_cards program}
reps=${2:-15}
cpus=${3:-}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
echo "processors: ${cpus:-any} of $(nproc); load average at start: $(cut -d' ' -f1-3 /proc/loadavg)"
${cpus:+taskset -c "$cpus"} "$bench" --benchmark_repetitions="$reps" --benchmark_enable_random_interleaving=true \
    --benchmark_min_time=0.2 --benchmark_format=json >"$out" 2>/dev/null
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
python3 - "$out" <<'PY'
import json, random, statistics, sys
runs = {}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type") == "iteration":
        runs.setdefault(b["run_name"].split("/")[0], []).append(b["real_time"])
rng = random.Random(20261218)
print(f"{'operation':10} {'ours ms':>9} {'mcopy ms':>9} {'mcopy/ours [95%]':>24}")
for op in ("PutOne", "PutMany", "GetOne", "GetMany"):
    a, b = runs[op + "_Ours"], runs[op + "_Mcopy"]
    boot = sorted(statistics.median(rng.choices(b, k=len(b))) / statistics.median(rng.choices(a, k=len(a)))
                  for _ in range(2000))
    print(f"{op:10} {statistics.median(a):9.3f} {statistics.median(b):9.3f} "
          f"{statistics.median(b) / statistics.median(a):8.2f} [{boot[50]:5.2f}, {boot[1949]:5.2f}]  ({len(a)} runs each)")
PY
