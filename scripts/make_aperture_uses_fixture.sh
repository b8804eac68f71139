#!/bin/sh
# Writes the fixtures of the boards' aperture uses: the flashes, drawn segments and arcs of
# each board's Gerber files as read by the @tracespace/parser npm package (a reader apart from
# the program's), one line per distinct record with its count in front, as `uniq -c` gives it:
#   tests/app/data/arduino_uno_aperture_uses.txt
#   tests/export/data/mixtape_aperture_uses.txt, tests/export/data/core_aperture_uses.txt
#   tests/app/data/protel_pnp_aperture_uses.txt (gerbv's protel-pnp example: its copper and
#   drill drawing layers, which draw arcs)
# Run once, with node and `npm install -g @tracespace/parser@5.0.0-next.0`; the output is
# committed, so the tests never need node.
#   scripts/make_aperture_uses_fixture.sh [testdata folder]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
testdata=${1:-$here/../../shared/testdata}
boards=$testdata/tracespace/boards

# fixture <output> <file>...
fixture() {
    out=$1
    shift
    tmp=$(mktemp "$out.XXXXXX")
    trap 'rm -f "$tmp"' EXIT
    node "$here/aperture_uses.mjs" "$@" | LC_ALL=C sort | uniq -c >"$tmp"
    mv "$tmp" "$out"
    trap - EXIT
}

b=$boards/arduino-uno
fixture "$here/../tests/app/data/arduino_uno_aperture_uses.txt" \
    "$b/arduino-uno.cmp" "$b/arduino-uno.gko" "$b/arduino-uno.plc" \
    "$b/arduino-uno.sol" "$b/arduino-uno.stc" "$b/arduino-uno.sts"
b=$boards/8bit-mixtape
fixture "$here/../tests/export/data/mixtape_aperture_uses.txt" \
    "$b/mixtape.gbl" "$b/mixtape.gbo" "$b/mixtape.gbp" "$b/mixtape.gbs" "$b/mixtape.gml" \
    "$b/mixtape.gtl" "$b/mixtape.gto" "$b/mixtape.gtp" "$b/mixtape.gts"
b=$boards/core
fixture "$here/../tests/export/data/core_aperture_uses.txt" \
    "$b/core.GBL" "$b/core.GBO" "$b/core.GBP" "$b/core.GBS" "$b/core.GTL" "$b/core.GTO" \
    "$b/core.GTP" "$b/core.GTS" "$b/core.MIL"
b=$testdata/gerbv/example/protel-pnp
fixture "$here/../tests/app/data/protel_pnp_aperture_uses.txt" \
    "$b/SE_SG_IF_V2.GTL" "$b/SE_SG_IF_V2.GBL" "$b/SE_SG_IF_V2.GD1"
