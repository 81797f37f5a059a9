#!/usr/bin/env bash
# Installs what is missing, builds the suite and starts the main program on its
# bundled sample project.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORBELLE_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
if [ -x "$build/win/apps/trelvun/trelvun/trelvun32" ]; then
  exec "$build/win/apps/trelvun/trelvun/trelvun32" "$top/testdata/sample/sample.ovb"
fi
echo "Built everything in $build. The main program does not exist yet; once it does,"
echo "this command starts it on the bundled sample project testdata/sample/sample.ovb."
