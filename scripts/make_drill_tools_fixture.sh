#!/bin/sh
# Writes tests/analyses/data/drill_tools.txt: for each real drill program, its path under the test
# data folder, its unit, the smallest drill diameter that has hits and the number of those hits, as
# @tracespace/parser (a reader apart from the program's) reads them. The DFM smallest-drill test
# compares the program's drill rule with these lines. Run once, with node and
# `npm install -g @tracespace/parser@5.0.0-next.0`; the output is committed, so the tests never
# need node.
#   scripts/make_drill_tools_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
out=$here/../tests/analyses/data/drill_tools.txt
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$tmp"' EXIT
for f in gerbv/example/hellboard/hellboard.plated-drill.cnc \
    tracespace/boards/arduino-uno/arduino-uno.drd \
    tracespace/boards/8bit-mixtape/mixtape.txt \
    tracespace/boards/core/core.TXT \
    gerbv/example/ekf2/drill0.exc gerbv/example/ekf2/drill1.exc \
    gerbv/example/ekf2/drill20.exc gerbv/example/ekf2/drill30.exc \
    gerbv/test/inputs/LimeSDR-QPCIe_1v2-RoundHoles.drl; do
    printf '%s %s\n' "$f" "$(node "$here/drill_tools.cjs" "$testdata/$f")" >>"$tmp"
done
mv "$tmp" "$out"
trap - EXIT
