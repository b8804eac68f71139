#!/bin/bash
# Writes the committed oracle answers of the quote form's least-spacing test
# (tests/automation/quote_boards_test.cpp): the test writes each board's two copper layers,
# merged, as our polygons files, and shapely (python3-shapely, GEOS, through
# tests/automation/quote_verbs_oracle.py) measures the least spacing of each. Run it once after a
# change of the boards in that test, from the source tree with a built test tree:
#   bash scripts/quote_spacing_fixture.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
QUILLON_QUOTE_ORACLE_DUMP="$work" "$build/tests/test_automation" \
    --gtest_filter='Tracespace/QuoteBoards.LeastSpacingEqualsGeos/*' > "$work/log.txt" || true
shopt -s nullglob
dumps=("$work"/*.pol)
if [ ${#dumps[@]} -eq 0 ]; then
    cat "$work/log.txt"
    exit 1
fi
out="$here/tests/automation/data/quote_least_spacing.txt"
{
    echo "# shapely $(/usr/bin/python3 -c 'import shapely; print(shapely.__version__)') (GEOS): the least spacing of each board's copper layers, merged by us"
    echo "# <board folder> <layer> <board layer> <distance, database units>"
    for dump in "${dumps[@]}"; do
        name=$(basename "$dump" .pol)
        /usr/bin/python3 "$here/tests/automation/quote_verbs_oracle.py" spacing "$dump" 2>/dev/null |
            sed "s/^/$name /"
    done
} > "$out.tmp"
mv "$out.tmp" "$out"
cat "$out"
