#!/bin/bash
# Writes the committed oracle fixtures of the DFM spacing tests on real boards
# (tests/analyses/dfm_real_boards_test.cpp, one per layer of its table): the test dumps each
# layer's merged copper areas, and shapely (python3-shapely, GEOS, through
# tests/analyses/shapely_dfm_oracle.py) measures every pair of areas closer than the spacing
# rule plus the test's slack. Run it once after a change of the boards or rules in that test,
# from the source tree with a built test tree:
#   bash scripts/dfm_oracle_fixture.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUILLON_DFM_ORACLE_DUMP="$work" "$build/tests/test_analyses" \
    --gtest_filter='Boards/DfmRealBoards.SpacingMarkersMatchGeosDistances/*' > "$work/log.txt" || true
shopt -s nullglob
dumps=("$work"/*.areas)
if [ ${#dumps[@]} -eq 0 ]; then
    cat "$work/log.txt"
    exit 1
fi
for dump in "${dumps[@]}"; do
    fixture=$(basename "$dump" .areas)
    out="$here/tests/analyses/data/$fixture"
    {
        echo "# shapely $(/usr/bin/python3 -c 'import shapely; print(shapely.__version__)') (GEOS): the nearest points and distance of every pair of areas closer than the limit"
        cat "$work/$fixture.head"
        /usr/bin/python3 "$here/tests/analyses/shapely_dfm_oracle.py" < "$dump" 2>/dev/null | sed '/^END$/d'
    } > "$out.tmp"
    mv "$out.tmp" "$out"
    echo "$fixture: $(grep -vc '^#' "$out" || true) pairs"
done
