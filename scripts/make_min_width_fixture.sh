#!/bin/sh
# Writes tests/analyses/data/min_widths.txt: the narrowest neck of the copper of the arduino-uno
# board's two copper layers as GEOS measures it (scripts/min_width_oracle.py, libgeos_c through
# ctypes), from the copper areas the test itself writes when QUILLON_WRITE_WIDTH_AREAS names a
# folder. Run once from a built tree; the output is committed, so the test runs no oracle.
#   scripts/make_min_width_fixture.sh [build folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
out=$here/../tests/analyses/data/min_widths.txt
areas=$(mktemp -d)
tmp=$(mktemp "$out.XXXXXX")
trap 'rm -rf "$areas" "$tmp"' EXIT
QUILLON_WRITE_WIDTH_AREAS=$areas "$build/tests/test_analyses" \
    --gtest_filter='MinimumWidthBoard.*' >/dev/null
{
    echo "# layer narrowest-neck (database units, 1000 per mil; GEOS erosion, scripts/min_width_oracle.py)"
    for layer in arduino-uno.cmp arduino-uno.sol; do
        echo "$layer $(python3 "$here/min_width_oracle.py" <"$areas/$layer.txt" | cut -d' ' -f1)"
    done
} >"$tmp"
mv "$tmp" "$out"
# Two areas of the top copper with their own narrowest necks, for the quick test: area 653, whose
# neck is the layer's narrowest, and area 835, where GEOS's buffer once left a spike that read as
# a neck of 4.64 mil (the copper there is some 66 mil wide).
areas_out=$here/../tests/analyses/data/min_width_areas.txt
{
    echo "# <narrowest neck> G <rings> <n> x y ...: areas 653 and 835 of the arduino-uno top copper"
    echo "# (database units, 1000 per mil; GEOS erosion, scripts/min_width_oracle.py)"
    for index in 653 835; do
        line=$(grep '^G' "$areas/arduino-uno.cmp.txt" | sed -n "$((index + 1))p")
        echo "$(echo "$line" | python3 "$here/min_width_oracle.py" | cut -d' ' -f1) $line"
    done
} >"$tmp"
mv "$tmp" "$areas_out"
trap - EXIT
rm -rf "$areas"
