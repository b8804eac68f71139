#!/bin/sh
# Writes tests/automation/data/tracespace_element_counts.txt: the flashes, straight and arc draws
# and region contours of every Gerber file of the tracespace example boards as the
# @tracespace/parser npm package reads them (scripts/element_counts.cjs), a reader apart from the
# program's. Run once, with node and `npm install -g @tracespace/parser@5.0.0-next.0` (or
# NODE_PATH naming a node_modules folder that holds it); the output is committed, so the tests
# never need node.
#   scripts/make_element_counts_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
b=$testdata/tracespace/boards
out=$here/../tests/automation/data/tracespace_element_counts.txt
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
    echo "# file flashes(spots included) straights arcs region-contours (@tracespace/parser 5.0.0-next.0)"
    node "$here/element_counts.cjs" "$b"/arduino-uno/*.cmp "$b"/arduino-uno/*.gko \
        "$b"/arduino-uno/*.plc "$b"/arduino-uno/*.sol "$b"/arduino-uno/*.stc \
        "$b"/arduino-uno/*.sts "$b"/8bit-mixtape/mixtape.g* "$b"/core/core.G* "$b"/core/core.MIL
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
