#!/bin/bash
# The conversion of each real raw file as a whole process, as a user runs
# it, beside RTKLIB's convbin on the same file, in one run: pairs taken in
# a seeded random order, each run writing outputs of fresh names (a user
# converting a new recording). For each file: wall and CPU seconds (median),
# convbin's median over ours with a bootstrap 95% interval (above 1: ours is
# faster), the peak resident memory of each, and the floor: the same
# measure of a program that does nothing (/bin/true), what starting any
# process costs on this machine, in both programs' figures. Run on an optimised build,
# pinned to the processors given (one processor: both programs see the same):
#   bench/rinex/process_vs_convbin.sh build/rel/bin/kestrova-convert [PAIRS] [CPUS]
set -euo pipefail
ours=$(realpath "${1:?the kestrova-convert program}")
pairs=${2:-21}
cpus=${3:-}
data=${ORBELLE_SHARED_DATA:-$(dirname "$0")/../../../shared/data}
work=$(mktemp -d "${BENCH_WORK:-${TMPDIR:-/tmp}}/rinexbench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# The OEM4-style file repeated to 40 MB, where the fixed start no longer
# counts, and to 105 MB, where memory held for the input would show.
for mb in 40 105; do
    big="$work/oemv_${mb}mb.gps"
    while [ ! -s "$big" ] || [ "$(stat -c %s "$big")" -lt $((mb << 20)) ]; do
        cat "$data/rcvraw/oemv_200911218.gps" >>"$big"
    done
done
# A file changed a moment ago is checked in full by every pass (it may still
# be changing); a recording is older than that.
sleep 3
exec python3 - "$ours" "$pairs" "$cpus" "$data" "$work" <<'EOF'
import os, random, statistics, subprocess, sys, time

ours, pairs, cpus, data, work = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5]
# file, convbin's format, a time in the file's week
files = [
    (f"{data}/rcvraw/oem3_20090410.gps", "oem3", "2009/04/10"),
    (f"{data}/rcvraw/oemv_200911218.gps", "nov", "2009/12/18"),
    (f"{data}/rcvraw/ss2_20080517.log", "ss2", "2008/05/17"),
    (f"{data}/rcvraw/cres_20080526.bin", "hemis", "2008/05/26"),
    (f"{work}/oemv_40mb.gps", "nov", "2009/12/18"),
    (f"{work}/oemv_105mb.gps", "nov", "2009/12/18"),
]
pin = ["taskset", "-c", cpus] if cpus else []
serial = 0

def run(cmd):
    """Wall seconds and CPU seconds (user + system) of one run."""
    start = time.perf_counter()
    child = subprocess.Popen(pin + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"failed: {' '.join(cmd)}")
    return wall, usage.ru_utime + usage.ru_stime

def peak(cmd):
    """Peak resident KB of one run, by time(1): a child forked here starts
    with this interpreter's pages counted."""
    out = f"{work}/peak"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out] + pin + cmd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    with open(out) as f:
        return int(f.read().split()[-1])

def fresh():
    global serial
    serial += 1
    return [f"{work}/out{serial}.{kind}" for kind in ("obs", "nav", "gnav")]

def command(who, path, fmt, week):
    o, n, g = fresh()
    if who == "ours":
        return [ours, path, o, n, g]
    if who == "floor":
        return ["/bin/true"]
    return ["convbin", "-r", fmt, "-tr", week, "00:00:00", "-v", "2.11", "-od", "-os", "-oi",
            "-ot", "-ol", "-o", o, "-n", n, "-g", g, path]

def clean():
    for name in os.listdir(work):
        if name.startswith("out"):
            os.remove(os.path.join(work, name))

def interval(a, b, rng):
    """Bootstrap 95% interval of median(b) / median(a)."""
    ratios = sorted(statistics.median(rng.choices(b, k=len(b))) / statistics.median(rng.choices(a, k=len(a)))
                    for _ in range(2000))
    return ratios[50], ratios[1949]

rng = random.Random(20261218)
print(f"processors: {cpus or 'any'} of {os.cpu_count()}; load average at start {os.getloadavg()}")
print(f"{'file':22} {'pairs':>5} {'ours wall':>10} {'convbin':>10} {'ratio [95%]':>20} "
      f"{'ours CPU':>9} {'convbin':>9} {'ratio [95%]':>20} {'ours KB':>8} {'convbin KB':>10} {'floor wall':>10} {'CPU':>7}")
for path, fmt, week in files:
    got = {"ours": [], "convbin": [], "floor": []}
    for _ in range(pairs):
        order = ["ours", "convbin", "floor"]
        rng.shuffle(order)
        for who in order:
            got[who].append(run(command(who, path, fmt, week)))
            clean()
    line = f"{os.path.basename(path):22} {pairs:5}"
    for k in (0, 1):
        a = [r[k] for r in got["ours"]]
        b = [r[k] for r in got["convbin"]]
        lo, hi = interval(a, b, rng)
        ratio = statistics.median(b) / statistics.median(a)
        line += f" {statistics.median(a):10.4f} {statistics.median(b):10.4f} {ratio:6.2f} [{lo:5.2f}, {hi:5.2f}]"
    line += f" {peak(command('ours', path, fmt, week)):8} {peak(command('convbin', path, fmt, week)):10}"
    line += f" {statistics.median(r[0] for r in got['floor']):10.4f} {statistics.median(r[1] for r in got['floor']):7.4f}"
    clean()
    print(line, flush=True)
print(f"load average at end {os.getloadavg()}")
EOF
