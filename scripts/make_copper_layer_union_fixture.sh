#!/bin/sh
# Writes tests/polyops/data/copper_layer_unions.txt: shapely's area and boundary length of the
# union of the elements of three tracespace copper layers (tests/polyops/shapely_outline_oracle.py
# "union", apertures read from the Gerber files themselves), with a print (FNV-1a) of the
# element lines the test gave it, so that CopperLayerArea compares the selection's area and
# circumference with them without running shapely. The test computes and appends the lines when
# QUILLON_WRITE_COPPER_UNIONS names a file. Run from a built tree when the import of one of the
# layers changes (the test then says so).
#   scripts/make_copper_layer_union_fixture.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$here/../tests/polyops/data/copper_layer_unions.txt
lines=$(mktemp)
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$lines" "$tmp"' EXIT
LC_ALL=C.UTF-8 QUILLON_WRITE_COPPER_UNIONS=$lines "$build/tests/test_polyops" \
    --gtest_filter='Tracespace/CopperLayerArea.*' >/dev/null
{
    echo "# layer element-lines-print area boundary-length (database units; shapely unary_union)"
    LC_ALL=C sort "$lines"
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
rm -f "$lines"
