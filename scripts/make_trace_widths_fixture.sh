#!/bin/sh
# Writes tests/automation/data/trace_widths.txt: the thinnest trace tool, the smallest flash and
# the region contours of the copper layers of the tracespace example boards and of gerbv's
# numpres and ekf2 examples as the @tracespace/parser npm package reads them
# (scripts/trace_widths.cjs), a reader apart from the program's. Run once, with node and
# `npm install @tracespace/parser@5.0.0-next.0` (NODE_PATH naming the node_modules folder that
# holds it); the output is committed, so the tests never need node.
#   scripts/make_trace_widths_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
b=$testdata/tracespace/boards
g=$testdata/gerbv/example
out=$here/../tests/automation/data/trace_widths.txt
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
{
    echo "# file thinnest-trace(in) its-segments smallest-flash(in) region-contours zero-width-segments (@tracespace/parser 5.0.0-next.0)"
    node "$here/trace_widths.cjs" "$b"/arduino-uno/arduino-uno.cmp "$b"/arduino-uno/arduino-uno.sol \
        "$b"/8bit-mixtape/mixtape.gtl "$b"/8bit-mixtape/mixtape.gbl "$b"/core/core.GTL \
        "$b"/core/core.GBL "$g"/numpres/numpres.pcb.output_group1.grb \
        "$g"/numpres/numpres.pcb.output_group2.grb "$g"/ekf2/l0.grb "$g"/ekf2/l1.grb \
        "$g"/ekf2/l2.grb "$g"/ekf2/l3.grb "$g"/ekf2/l4.grb "$g"/ekf2/l5.grb
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
