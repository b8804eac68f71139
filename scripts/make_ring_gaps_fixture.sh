#!/bin/sh
# Writes tests/automation/data/ring_gaps.txt: for gerbv's ekf2 l1.grb and l3.grb, the least
# distance between two rings of one merged copper polygon (scripts/ring_gaps.py: shapely's
# union and distances over the objects that the @tracespace/parser npm package reads,
# scripts/gerber_objects.cjs), a reader and a geometry engine apart from the program's. On these
# layers 6-mil traces end inside the 12-mil holes of pads, and their round ends touch or cross the
# holes' rims, leaving pieces of a hole closer together than the thinnest trace. Run once, with
# node, `npm install @tracespace/parser@5.0.0-next.0` (NODE_PATH naming the node_modules folder
# that holds it) and python3-shapely (a few minutes); the output is committed, so the tests need
# neither.
#   scripts/make_ring_gaps_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
out=$here/../tests/automation/data/ring_gaps.txt
objects=$(mktemp)
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -f "$objects" "$tmp"' EXIT
{
    echo "# file least-ring-gap(in) x1 y1 x2 y2 (shapely over @tracespace/parser 5.0.0-next.0)"
    for layer in l1 l3; do
        node "$here/gerber_objects.cjs" "$testdata/gerbv/example/ekf2/$layer.grb" >"$objects"
        /usr/bin/python3 "$here/ring_gaps.py" "$objects" "$layer.grb"
    done
} >"$tmp"
chmod 644 "$tmp"
mv "$tmp" "$out"
