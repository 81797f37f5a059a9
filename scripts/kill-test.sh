#!/usr/bin/env bash
# Kill test of the saves (not in the test suite: it takes minutes): a saver
# of the project file, its site table and the settings is killed at random
# moments ROUNDS times (300 by default); every file must afterwards be the
# old or the new one. Uses the sanitizer build of scripts/test.sh.
#   scripts/kill-test.sh [ROUNDS [SEED]]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$top/build/asan}
cmake --build "$build" --target win_apps_trelvun_project_savekill >/dev/null
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
"$build/win/apps/trelvun/project/win_apps_trelvun_project_savekill" "${1:-300}" "$folder/run" ${2:+"$2"}
