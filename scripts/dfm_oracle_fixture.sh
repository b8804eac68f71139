#!/bin/bash
# Writes the committed oracle fixtures of the DFM and contour-check tests on real boards
# (tests/analyses/dfm_real_boards_test.cpp and contour_drc_real_boards_test.cpp, one per layer
# of their tables): the tests dump each layer's merged copper areas with their queries, and
# shapely (python3-shapely, GEOS, through tests/analyses/shapely_dfm_oracle.py) answers them:
# every pair of areas closer than the rule plus the tests' slack (data/dfm_pairs_*,
# data/contour_pairs_*), and each drilled hole's distances from the copper (data/dfm_holes_*).
# Run it once after a change of the boards or rules in those tests, from the source tree with
# a built test tree:
#   bash scripts/dfm_oracle_fixture.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUILLON_DFM_ORACLE_DUMP="$work" "$build/tests/test_analyses" \
    --gtest_filter='Boards/DfmRealBoards.SpacingMarkersMatchGeosDistances/*:Boards/DfmDrillRealBoards.*:Boards/ContourDrcRealBoards.ReportsExactlyThePairsShapelyFindsBelowTheRule/*' \
    > "$work/log.txt" || true
shopt -s nullglob
dumps=("$work"/*.areas)
if [ ${#dumps[@]} -eq 0 ]; then
    cat "$work/log.txt"
    exit 1
fi
version=$(/usr/bin/python3 -c 'import shapely; print(shapely.__version__)')
for dump in "${dumps[@]}"; do
    fixture=$(basename "$dump" .areas)
    out="$here/tests/analyses/data/$fixture"
    answers() {
        /usr/bin/python3 "$here/tests/analyses/shapely_dfm_oracle.py" < "$dump" 2>/dev/null |
            sed '/^END$/d'
    }
    {
        if grep -q '^HOLE ' "$dump"; then
            echo "# shapely $version (GEOS): each hole against the copper: x y r reach, the area holding its centre (-1 none), the disc's distance from that area's boundary and from every other area (limit: the reach)"
            cat "$work/$fixture.head"
            paste -d' ' <(grep '^HOLE ' "$dump" | cut -d' ' -f2-5) <(answers)
        else
            echo "# shapely $version (GEOS): the nearest points and distance of every pair of areas closer than the limit"
            cat "$work/$fixture.head"
            answers
        fi
    } > "$out.tmp"
    mv "$out.tmp" "$out"
    echo "$fixture: $(grep -vc '^#' "$out" || true) lines"
done
