#!/usr/bin/env bash
# Makes the sample project (sample.ovb and its site table sample.DBF, .FPT, .OIX)
# from the sample almanac beside this script.
# usage: testdata/sample/make_sample_project.sh <build folder>
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?usage: $0 <build folder>}
cmake --build "$build" --target win_apps_trelvun_project_mksample
"$build/win/apps/trelvun/project/win_apps_trelvun_project_mksample" "$here/sample-gps-glonass.gps" "$here/sample.ovb"
rm -f "$here"/GLOBAL.*
ls -l "$here"/sample.*
