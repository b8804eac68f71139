#!/bin/sh
# Writes tests/automation/data/ekf2_l0_centre.png and ekf2_l0_centre.txt: the exact centre-rule
# picture of gerbv's ekf2 l0.grb at 200 dpi (scripts/centre_raster.py: a pixel is dark when its
# centre lies inside a dark object), from the objects that the @tracespace/parser npm package
# reads (scripts/gerber_objects.cjs), a reader apart from the program's. The frame, in pixels, is
# the parse's extent grown by 4 pixels; the .txt holds "dpi x1 y1 x2 y2". Run once, with node,
# `npm install @tracespace/parser@5.0.0-next.0` (NODE_PATH naming the node_modules folder that
# holds it) and python3-numpy; the output is committed, so the tests need neither.
#   scripts/make_centre_raster_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
out=$here/../tests/automation/data
objects=$(mktemp)
png=$(mktemp "$out/ekf2_l0_centre.png.XXXXXX")
txt=$(mktemp "$out/ekf2_l0_centre.txt.XXXXXX")
trap 'rm -f "$objects" "$png" "$txt"' EXIT
node "$here/gerber_objects.cjs" "$testdata/gerbv/example/ekf2/l0.grb" >"$objects"
frame=$(/usr/bin/python3 - "$objects" <<'PY'
import math, sys
tools, xs, ys = {}, [], []
for line in open(sys.argv[1]):
    f = line.split()
    if f[0] == 'T':
        tools[f[1]] = float(f[3]) if f[2] == 'circle' else max(float(f[3]), float(f[4]))
        continue
    r = tools[f[1]] / 2
    for k in range(2, len(f), 2):
        xs += [float(f[k]) - r, float(f[k]) + r]
        ys += [float(f[k + 1]) - r, float(f[k + 1]) + r]
print(200, math.floor(min(xs) * 200 - 4), math.floor(min(ys) * 200 - 4),
      math.ceil(max(xs) * 200 + 4), math.ceil(max(ys) * 200 + 4))
PY
)
# shellcheck disable=SC2086
/usr/bin/python3 "$here/centre_raster.py" "$objects" $frame "$png"
echo "$frame" >"$txt"
chmod 644 "$png" "$txt"
mv "$png" "$out/ekf2_l0_centre.png"
mv "$txt" "$out/ekf2_l0_centre.txt"
trap 'rm -f "$objects"' EXIT
