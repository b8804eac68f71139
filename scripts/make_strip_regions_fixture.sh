#!/bin/sh
# Writes tests/export/data/strip_regions_tracespace.txt: the strips of the real boards that
# StripRegionsBoards exports (RS-274X with the strips option), read by the @tracespace/parser npm
# package (a reader apart from the program's) through scripts/strip_regions.cjs, one section
# "# <file>" per board. Run once after a change to the strips, with node and
# `npm install --prefix <folder> @tracespace/parser@5.0.0-next.0`; the output is committed, so the
# tests never need node.
#   scripts/make_strip_regions_fixture.sh <build folder> <folder holding node_modules>
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=$1
modules=$2/node_modules
out=$here/../tests/export/data/strip_regions_tracespace.txt
exports=$(mktemp -d)
trap 'rm -rf "$exports"' EXIT
# The test writes its strip exports into the folder; its fixture comparison may fail meanwhile.
QUILLON_KEEP_STRIP_EXPORTS=$exports "$build/tests/test_export" \
    --gtest_filter='PolygonFiles/StripRegionsBoards.*' >/dev/null || true
tmp=$(mktemp "$out.XXXXXX")
for name in gerbv/example/hellboard/hellboard.back.gbr tracespace/boards/arduino-uno/arduino-uno.sol \
    tracespace/boards/8bit-mixtape/mixtape.gtl tracespace/boards/core/core.GBL; do
    echo "# $name" >>"$tmp"
    NODE_PATH=$modules node "$here/strip_regions.cjs" "$exports/$(echo "$name" | tr / _)" >>"$tmp"
done
mv "$tmp" "$out"
