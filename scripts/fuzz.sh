#!/bin/sh
# Runs fuzz targets (libFuzzer) built in build/fuzz with clang.
#   scripts/fuzz.sh TARGET [SECONDS]   one target for SECONDS (default 600)
#   scripts/fuzz.sh --all [SECONDS]    every target in turn (default 5 each)
# A target's corpus lives in build/fuzz/corpus/TARGET and starts from its seed
# folders (orbelle_fuzz SEEDS); findings are written to build/fuzz/findings/.
set -eu
cd "$(dirname "$0")/.."
root=$PWD
build=$root/build/fuzz
shared=${ORBELLE_SHARED_DATA:-$root/../shared/data}

# clang and its fuzzer runtime are needed here only, so the project's build
# and CI do not install them.
install_fuzz_deps() {
    missing=""
    for p in $(sed 's/#.*//' "$root/scripts/fuzz-deps.txt"); do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
    done
    [ -z "$missing" ] && return 0
    sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
}

configure() {
    # A compiler cache where there is one; a fresh machine has none.
    launcher=""
    command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache"
    # shellcheck disable=SC2086
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DORBELLE_FUZZ=ON -DORBELLE_TESTS=OFF -DORBELLE_BENCH=OFF \
        -DORBELLE_SHARED_DATA="$shared" $launcher >/dev/null
}

run() {
    target=$1 seconds=$2
    cmake --build "$build" -j"${FUZZ_JOBS:-2}" --target "$target"
    exe=$(find "$build" -type f -name "$target" -perm -u+x | head -n 1)
    corpus=$build/corpus/$target
    mkdir -p "$corpus" "$build/findings"
    seeds=""
    while IFS= read -r dir; do
        [ -n "$dir" ] || continue
        case $dir in /*) ;; *) dir=$root/$dir ;; esac
        [ -d "$dir" ] && seeds="$seeds $dir"
    done < "$build/fuzz/$target.seeds"
    max_len=16384
    [ -f "$build/fuzz/$target.max_len" ] && max_len=$(cat "$build/fuzz/$target.max_len")
    echo "== $target for $seconds s, inputs up to $max_len bytes"
    # A quarantine of 16 MB instead of 256 MB: freed memory still waits long
    # enough for a use after free to be seen (inputs are at most 16 kB), and
    # the allocator no longer spends most of each run faulting in pages that
    # cycle through the quarantine (several times fewer executions). Ten
    # frames of an allocation's stack still name the code that made it, at a
    # third of the unwinding.
    # shellcheck disable=SC2086
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:quarantine_size_mb=16:malloc_context_size=10 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0" \
        "$exe" -max_total_time="$seconds" -print_final_stats=1 -max_len="$max_len" -timeout=60 -rss_limit_mb=2048 \
        -artifact_prefix="$build/findings/$target-" "$corpus" $seeds
}

install_fuzz_deps
configure
case ${1:-} in
--all)
    seconds=${2:-5}
    for seeds in "$build"/fuzz/*.seeds; do
        run "$(basename "$seeds" .seeds)" "$seconds"
    done ;;
"" | -h | --help) sed -n '2,6p' "$0"; exit 2 ;;
*) run "$1" "${2:-600}" ;;
esac
