#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the main program on a
# copy of its bundled sample project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
build=build/release
# Only the program and what it loads or reads: no tests, benchmarks or tools.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_TESTS=OFF -DORBELLE_BENCH=OFF
cmake --build "$build" -j "$(nproc)" --target win_apps_trelvun_trelvun
# The program saves into the project's folder: work on a copy in the user's
# data folder, made once, so the repository's sample stays as it is.
projects="${XDG_DATA_HOME:-$HOME/.local/share}/orbelle/sample"
if [ ! -e "$projects/sample.ovb" ]; then
  mkdir -p "$projects"
  cp testdata/sample/sample.ovb testdata/sample/sample.DBF testdata/sample/sample.FPT testdata/sample/sample.OIX "$projects/"
fi
exec "$build/bin/trelvun32" "$projects/sample.ovb"
