#!/bin/sh
# Writes tests/app/data/arduino_uno_cmp_flashes.txt: the flash positions and the places of draws
# that do not move (the program reads those as pads), in inches, of the
# arduino-uno top copper as the @tracespace/parser npm package reads them, for the centroid
# command's test. Run once, with node and `npm install -g @tracespace/parser@5.0.0-next.0` (or
# NODE_PATH naming a folder that holds it); the output is committed, so the tests never need
# node.
#   scripts/make_centroid_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
out=$here/../tests/app/data/arduino_uno_cmp_flashes.txt
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
node "$here/flash_centres.cjs" "$testdata/tracespace/boards/arduino-uno/arduino-uno.cmp" >"$tmp"
mv "$tmp" "$out"
trap - EXIT
