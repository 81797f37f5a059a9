#!/bin/bash
# The conversion of each real raw file as a whole process, as a user runs
# it, beside RTKLIB's convbin on the same file: CPU seconds (user + system)
# of each, the median of interleaved runs, and convbin's median over ours
# (above 1: ours is faster). Run on an optimised build:
#   bench/rinex/process_vs_convbin.sh build/release/bin/kestrova-convert [RUNS]
set -euo pipefail
ours=${1:?the kestrova-convert program}
runs=${2:-21}
data=${ORBELLE_SHARED_DATA:-$(dirname "$0")/../../../shared/data}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# file, convbin's format, a time in the file's week
files=(
    "rcvraw/oem3_20090410.gps oem3 2009/04/10"
    "rcvraw/oemv_200911218.gps nov 2009/12/18"
    "rcvraw/ss2_20080517.log ss2 2008/05/17"
    "rcvraw/cres_20080526.bin hemis 2008/05/26"
)
median() { sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
cpu() {  # CPU seconds of the command, its exec included, to the microsecond
    # (bash's `time` rounds to milliseconds, as much as a small file costs)
    python3 -c 'import resource, subprocess, sys
def spent():
    r = resource.getrusage(resource.RUSAGE_CHILDREN)
    return r.ru_utime + r.ru_stime
before = spent()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(spent() - before)' "$@"
}
# The OEM4-style file repeated to 40 MB, where the fixed start no longer counts.
big="$work/oemv_40mb.gps"
while [ ! -s "$big" ] || [ "$(stat -c %s "$big")" -lt $((40 << 20)) ]; do
    cat "$data/rcvraw/oemv_200911218.gps" >>"$big"
done
files+=("$big nov 2009/12/18")
printf '%-28s %10s %10s %8s\n' file ours convbin ratio
for entry in "${files[@]}"; do
    read -r file format week <<<"$entry"
    [[ $file = /* ]] && in=$file || in=$data/$file
    a=() b=()
    for ((i = 0; i < runs; ++i)); do
        a+=("$(cpu "$ours" "$in" "$work/o" "$work/n" "$work/g")")
        b+=("$(cpu convbin -r "$format" -tr "$week" 00:00:00 -v 2.11 -od -os -oi -ot -ol \
            -o "$work/co" -n "$work/cn" -g "$work/cg" "$in")")
    done
    ma=$(printf '%s\n' "${a[@]}" | median)
    mb=$(printf '%s\n' "${b[@]}" | median)
    printf '%-28s %10.5f %10.5f %8.2f\n' "$(basename "$file")" "$ma" "$mb" "$(awk -v a="$ma" -v b="$mb" 'BEGIN{print (a > 0 ? b / a : 0)}')"
done
