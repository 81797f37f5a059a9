#!/bin/sh
# The instruments' own block protocols (Z-Bin feature codes both ways,
# Corvale Q, HLQ host mode, QNTVX and QNT2, the DWQ card reader) against
# their simulators through a relay that keeps to the line's speed (2400,
# 9600 and 19200 baud): each row says whether the file arrived whole and
# its efficiency (the file's bytes a second over the line's, from the
# transfer's start, listing included where the copy lists first). Some
# minutes of line time, so it is not part of the test suite; the ZMODEM and
# XMODEM rows are bench/port/linespeed.sh's.
# Usage: bench/port/blockspeed.sh [build folder, default build/dev]
set -eu
build=${1:-build/dev}
status=0
for t in zbin/nerabell_zbin_link_tests corvaleq/nerabell_corvaleq_link_tests hlq/nerabell_hlq_link_tests \
         qnt/nerabell_qnt_link_tests dwq/nerabell_dwq_link_tests; do
    tests="$build/nerabell/$t"
    [ -x "$tests" ] || { echo "build $(basename "$t") in $build first" >&2; exit 1; }
    out=$("$tests" --gtest_also_run_disabled_tests --gtest_filter='*.DISABLED_LineSpeedTable') || status=1
    printf '%s\n' "$out" | grep ' baud ' || status=1
done
exit $status
