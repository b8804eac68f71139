#!/usr/bin/env bash
# Writes tests/ctest_costs.txt, the timings scripts/test.sh gives a fresh build folder so that
# ctest starts the long tests first: every test of the last run in build/ that took a second or
# more, as ctest's own cost lines ("name runs seconds"), longest first.
#
#   bash scripts/test_costs.sh              # writes tests/ctest_costs.txt from build/
#   bash scripts/test_costs.sh --seed DIR   # gives the build folder DIR the committed timings,
#                                           # unless it has timings of its own
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if [ "${1:-}" = --seed ]; then
    seeded="${2:?usage: $0 --seed BUILD_DIR}/Testing/Temporary/CTestCostData.txt"
    if [ ! -s "$seeded" ] && [ -f "$root/tests/ctest_costs.txt" ]; then
        mkdir -p "$(dirname "$seeded")"
        { cat "$root/tests/ctest_costs.txt"; echo "---"; } > "$seeded"
    fi
    exit 0
fi
costs="$root/build/Testing/Temporary/CTestCostData.txt"
[ -s "$costs" ] || { echo "no test timings in $costs: run the tests first" >&2; exit 1; }
# Only the tests the build has now (the timings file keeps names of tests that are gone).
# ctest's cost file keeps a running average over every run of the build folder, so that a test
# made cheaper keeps most of its old cost: to renew the timings, remove
# build/Testing/Temporary/CTestCostData.txt, run the whole suite once, then run this.
names=$(mktemp)
trap 'rm -f "$names"' EXIT
(cd "$root/build" && ctest -N) | sed -n 's/^ *Test *#[0-9]*: //p' > "$names"
awk 'FILENAME == ARGV[1] { known[$0] = 1; next }
     $0 == "---" { exit }
     NF == 3 && $3 >= 1.0 && ($1 in known) { printf "%s 1 %.2f\n", $1, $3 }' "$names" "$costs" |
    sort -k3,3 -rn > "$root/tests/ctest_costs.txt.tmp"
mv "$root/tests/ctest_costs.txt.tmp" "$root/tests/ctest_costs.txt"
wc -l < "$root/tests/ctest_costs.txt"
