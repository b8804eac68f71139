#!/bin/sh
# Writes tests/view/data/covered_elements.txt: shapely's answers (tests/view/covered_oracle.py)
# to which elements of two real copper layers another element of their sublayer covers, with a
# print (FNV-1a) of the element outlines the test gave it, so that CoveredShapelyTest compares
# Covered Elements with them without running shapely. The test computes and appends the lines
# when QUILLON_WRITE_COVERED_ANSWERS names a file. Run from a built tree when the import or the
# outlines of one of the layers change (the test then says so).
#   scripts/make_covered_elements_fixture.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$here/../tests/view/data/covered_elements.txt
lines=$(mktemp)
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$lines" "$tmp"' EXIT
LC_ALL=C.UTF-8 QUILLON_WRITE_COVERED_ANSWERS=$lines "$build/tests/test_view" \
    --gtest_filter='Shared/CoveredShapelyTest.*' >/dev/null
{
    echo "# board input-print elements, then <answer><id> for every answer but 0 (1 covered,"
    echo "# ? not judged; -<id> none) (shapely, tests/view/covered_oracle.py)"
    LC_ALL=C sort "$lines"
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
rm -f "$lines"
