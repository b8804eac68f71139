#!/bin/bash
# Writes the committed oracle fixtures of the design-rule engines' agreement test
# (tests/analyses/drc_engines_test.cpp, one per board of its table): the test dumps each
# board's merged copper areas, and shapely (python3-shapely, GEOS) measures every pair of areas
# closer than the rule plus the test's slack. Run it once after a change of the boards or rules
# in that test, from the source tree with a built test tree:
#   bash scripts/drc_oracle_fixture.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUILLON_DRC_ORACLE_DUMP="$work" "$build/tests/test_analyses" \
    --gtest_filter='Boards/DrcEnginesBoards.*' > "$work/log.txt" || true
shopt -s nullglob
dumps=("$work"/*.areas)
if [ ${#dumps[@]} -eq 0 ]; then
    cat "$work/log.txt"
    exit 1
fi
for dump in "${dumps[@]}"; do
    fixture=$(basename "$dump" .areas)
    /usr/bin/python3 "$here/scripts/drc_oracle_pairs.py" < "$dump" \
        > "$here/tests/analyses/data/$fixture"
    echo "$fixture: $(grep -vc '^#' "$here/tests/analyses/data/$fixture" || true) pairs"
done
