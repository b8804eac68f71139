#!/bin/sh
# Writes tests/editing/data/ekf2_layer_booleans.txt: Clipper's area (libpolyclipping, tile by
# tile) of the intersection, union and difference of what ekf2's l1 and gnd show, with a print
# (FNV-1a) of the layers' Clipper paths, so that LayerBooleans compares the layer Booleans' areas
# with them without running Clipper on the inputs. The test computes and appends the lines when
# QUILLON_WRITE_LAYER_BOOLEAN_AREAS names a file. Run from a built tree when the import or the
# outlines of the layers change (the test then says so).
#   scripts/make_ekf2_layer_booleans_fixture.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$here/../tests/editing/data/ekf2_layer_booleans.txt
lines=$(mktemp)
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$lines" "$tmp"' EXIT
LC_ALL=C.UTF-8 QUILLON_WRITE_LAYER_BOOLEAN_AREAS=$lines "$build/tests/test_editing" \
    --gtest_filter='Ekf2/LayerBooleans.*/RegionClipping:Ekf2/LayerBooleans.*/Or:Ekf2/LayerBooleans.*/Minus' >/dev/null
{
    echo "# operation layers-print clipper-area (square database units; Clipper 6, arcs chorded as the test does)"
    LC_ALL=C sort "$lines"
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
rm -f "$lines"
