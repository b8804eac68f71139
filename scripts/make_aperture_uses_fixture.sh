#!/bin/sh
# Writes tests/app/data/arduino_uno_aperture_uses.txt: the flashes and drawn segments of the
# tracespace arduino-uno board's Gerber files as read by the @tracespace/parser npm package (a
# reader apart from the program's), one line per distinct record with its count in front, as
# `uniq -c` gives it. Run once, with node and `npm install -g @tracespace/parser`; the output is
# committed, so the tests never need node.
#   scripts/make_aperture_uses_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
board=$testdata/tracespace/boards/arduino-uno
out=$here/../tests/app/data/arduino_uno_aperture_uses.txt
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
node "$here/aperture_uses.mjs" \
    "$board/arduino-uno.cmp" "$board/arduino-uno.gko" "$board/arduino-uno.plc" \
    "$board/arduino-uno.sol" "$board/arduino-uno.stc" "$board/arduino-uno.sts" |
    LC_ALL=C sort | uniq -c >"$tmp"
mv "$tmp" "$out"
trap - EXIT
