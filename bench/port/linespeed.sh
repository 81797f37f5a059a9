#!/bin/sh
# ZMODEM and XMODEM (128 and 1024-byte blocks) against lrzsz through a relay
# that keeps to the port's speed (2400, 9600 and 19200 baud), both ways: the
# library's classes, then the program's own ZMODEM engine with its own
# settings. Each row says whether the file arrived whole and its efficiency
# (the file's bytes a second over the line's). About three quarters of an
# hour of line time, so it is not part of the test suite.
# Usage: bench/port/linespeed.sh [build folder, default build/dev]
set -eu
build=${1:-build/dev}
for tests in "$build/nerabell/port/nerabell_port_zmodem_tests" "$build/indep/zmodem/indep_zmodem_tests"; do
    [ -x "$tests" ] || { echo "build $(basename "$tests") in $build first" >&2; exit 1; }
done
"$build/nerabell/port/nerabell_port_zmodem_tests" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_LineSpeedTable'
exec "$build/indep/zmodem/indep_zmodem_tests" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_LineSpeedTable'
