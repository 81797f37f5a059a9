#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every test. GUI tests need a display, so the whole run sits under Xvfb.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-deps.sh
build=build/asan
# Batches of sources (ORBELLE_UNITY) cut the compile time of the whole tree;
# developers' own builds stay file by file.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DORBELLE_SANITIZE=ON -DORBELLE_WERROR=ON -DORBELLE_BENCH=OFF -DORBELLE_UNITY=ON
cmake --build "$build" -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS="suppressions=$top/scripts/lsan.supp:print_suppressions=0"
# Programs with windows would otherwise launch a session bus through the
# test display, which outlives the test.
export DBUS_SESSION_BUS_ADDRESS="${DBUS_SESSION_BUS_ADDRESS:-unix:path=/nonexistent/orbelle-test-bus}"
export NO_AT_BRIDGE=1
# Two more tests than processors: the link tests spend most of their time
# waiting out a peer's time-outs, and a small machine would otherwise sit idle.
run=(ctest --test-dir "$build" --output-on-failure -j "$(( $(nproc) + 2 ))" --timeout 900)
on_display() {
  if command -v xvfb-run >/dev/null && [ -z "${DISPLAY:-}" ]; then
    xvfb-run -a -s "-screen 0 1280x1024x24" "$@"
  else
    "$@"
  fi
}
on_display "${run[@]}"

# The tests of the threaded code (the port layer, the transports, the infrared
# worker, the Bluetooth download, the plot band pool) once more under
# ThreadSanitizer, which cannot share a build with the sanitizers above.
tsan=build/tsan
cmake -S . -B "$tsan" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DORBELLE_TSAN=ON -DORBELLE_WERROR=ON -DORBELLE_BENCH=OFF -DORBELLE_UNITY=ON
cmake --build "$tsan" -j "$(nproc)" --target orbelle_thread_tests
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$top/scripts/tsan.supp"
on_display ctest --test-dir "$tsan" --output-on-failure -L threads -j "$(( $(nproc) + 2 ))" --timeout 900
